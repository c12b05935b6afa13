// Stand-ins for the keyboard and the graphics kit, for tests that drive the
// programs' code in-process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "terminal/keyboard.h"

// Keys from a script. Each key is read in turn; after the last one the
// keyboard has ended (KEY_NONE). With tests_before_key set, key_waiting
// answers false that many times before the next key is seen as waiting: a
// key that arrives in the middle of a drawing.
struct ScriptedKeys final : KeySource {
    std::string keys;
    std::size_t next = 0;
    long tests_before_key = 0;
    long tests = 0;  // how often key_waiting was asked
    long reads = 0;  // how many keys were read, KEY_NONE included
    std::string echoed;

    explicit ScriptedKeys(std::string script, long tests_before = 0)
        : keys(std::move(script)), tests_before_key(tests_before) {}

    int read(bool echo) override;
    bool waiting() override;
    void put_char(char c) override;  // onto standard output
};

// Records every kit operation as a line of text, for instance
// "set_colour 7" or "set_pixel 20 10"; check answers check_result.
struct RecordingKit final : KitBackend {
    std::vector<std::string> calls;
    int16_t check_result = 0;

    int16_t check(int16_t argument) override;
    void set_display(int16_t mode) override;
    void get_record(KitRecord* record) override;
    void set_record(const KitRecord* record) override;
    void set_palette(int16_t first, int16_t last, const uint16_t* values) override;
    void set_colour(int16_t index) override;
    void set_pixel(int16_t x, int16_t y) override;
    void finish() override;
};

// Keeps the screen, so that a test can look at what was drawn, and lists
// every other operation: "check 560", "set_display 256", "set_palette" (its
// values left out), "finish". check answers check_result.
struct PaintKit final : KitBackend {
    static constexpr uint8_t UNDRAWN = 0xFF;  // no colour index is this
    static constexpr uint32_t UNDRAWN_CELL = 0xFFFFFFFF;

    uint8_t screen[KIT_SCREEN_WIDTH][KIT_SCREEN_HEIGHT];
    int16_t check_result = 0;
    int16_t colour = 0;
    long pixels = 0;                  // pixels set, off the screen too
    std::vector<std::string> others;  // every call but colour and pixel

    PaintKit();

    int16_t check(int16_t argument) override;
    void set_display(int16_t mode) override;
    void get_record(KitRecord* record) override;
    void set_record(const KitRecord* record) override;
    void set_palette(int16_t first, int16_t last, const uint16_t* values) override;
    void set_colour(int16_t index) override;
    void set_pixel(int16_t x, int16_t y) override;
    void finish() override;

    // The four colour indices of the cell of image pixel (x, y): kit pixels
    // (2x, 2y), (2x + 1, 2y), (2x, 2y + 1) and (2x + 1, 2y + 1), from the
    // highest byte down, as one number for comparisons.
    uint32_t cell(int x, int y) const;
};

// Installs a stand-in for the life of a scope.
struct ScopedKeys {
    KeySource* previous;
    explicit ScopedKeys(KeySource& keys) : previous(key_source_install(&keys)) {}
    ~ScopedKeys() { key_source_install(previous); }
    ScopedKeys(const ScopedKeys&) = delete;
    ScopedKeys& operator=(const ScopedKeys&) = delete;
};

struct ScopedKit {
    KitBackend* previous;
    explicit ScopedKit(KitBackend& kit) : previous(kit_backend_install(&kit)) {}
    ~ScopedKit() { kit_backend_install(previous); }
    ScopedKit(const ScopedKit&) = delete;
    ScopedKit& operator=(const ScopedKit&) = delete;
};

// Stand-ins for the keyboard and the graphics kit, for tests that drive the
// programs' code in-process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "terminal/keyboard.h"

// Keys from a script. Each key is read in turn; after the last one the
// keyboard has ended (KEY_NONE). Key i is seen as waiting only once
// key_waiting has been asked tests_before_keys[i] times since the key
// before it was read (since the start, for the first): a key that arrives in
// the middle of a drawing. A key read takes the next key whether or not it
// was seen as waiting. at_read, if set, is called before every read.
struct ScriptedKeys final : KeySource {
    std::string keys;
    std::vector<long> tests_before_keys;
    std::size_t next = 0;
    long tests = 0;  // how often key_waiting was asked
    long reads = 0;  // how many keys were read, KEY_NONE included
    std::string echoed;
    std::function<void()> at_read;

    explicit ScriptedKeys(std::string script, long tests_before_first = 0)
        : keys(std::move(script)), tests_before_keys{tests_before_first} {}

    int read(bool echo) override;
    bool waiting() override;
    void put_char(char c) override;  // onto standard output

  private:
    long tests_since_read = 0;
};

// Installs a keyboard stand-in for the life of a scope.
struct ScopedKeys {
    KeySource* previous;
    explicit ScopedKeys(KeySource& keys) : previous(key_source_install(&keys)) {}
    ~ScopedKeys() { key_source_install(previous); }
    ScopedKeys(const ScopedKeys&) = delete;
    ScopedKeys& operator=(const ScopedKeys&) = delete;
};

// A kit for tests: the code under test draws with `kit`, and every
// operation comes here. It keeps the screen it is drawn on, in kit.frame
// (every pixel UNDRAWN until one is set; entering graphics mode clears
// nothing), counts the pixels set (off the screen too), and lists the
// operations as lines of text: "check 560", "set_display 256",
// "get_record", "set_record" ("set_record changed" for a record other than
// the one get_record gave), "set_palette 0 15 0 1 2 ..." (first, last and
// the values), "finish", and, when every_call is set, "set_colour 7" and
// "set_pixel 20 10" too. check answers check_result.
struct TestKit final : KitBackend {
    static constexpr uint8_t UNDRAWN = 0xFF;  // no colour index is this
    static constexpr uint32_t UNDRAWN_CELL = 0xFFFFFFFF;

    FrameKit kit{*this};
    int16_t check_result = 0;
    bool every_call = false;
    int16_t colour = 0;
    int16_t display = DISPLAY_TEXT;  // the last mode set
    long pixels = 0;                 // pixels set, off the screen too
    std::vector<std::string> calls;
    std::function<void(int16_t x, int16_t y)> on_pixel;  // before each pixel is set
    std::function<void(int16_t mode)> on_display;        // after each change of mode

    TestKit();

    int16_t check(int16_t argument) override;
    void set_display(int16_t mode) override;
    void get_record(KitRecord* record) override;
    void set_record(const KitRecord* record) override;
    void set_palette(int16_t first, int16_t last, const uint16_t* values) override;
    void set_colour(int16_t index) override;
    void set_pixel(int16_t x, int16_t y) override;
    void finish() override;

    // The colour index of kit pixel (x, y), or UNDRAWN.
    uint8_t at(int x, int y) const;
    // The four colour indices of the cell of image pixel (x, y): kit pixels
    // (2x, 2y), (2x + 1, 2y), (2x, 2y + 1) and (2x + 1, 2y + 1), from the
    // highest byte down, as one number for comparisons.
    uint32_t cell(int x, int y) const;
};

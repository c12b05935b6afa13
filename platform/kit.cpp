/*
 * Keeps the frame in memory and sends kit calls to whichever backend is installed. The out-of-line
 * operations go through the backend pointer, but the inline colour and pixel ones look only at
 * stand_in, so the two have to change together. Pixel and palette writes raise the frame's
 * generation, and the new count is passed to the screen.
 */
#include "platform/kit.h"

#include <cstring>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace kit_detail {
KitFrame frame;
KitBackend* stand_in = nullptr;
}  // namespace kit_detail

namespace {

using kit_detail::frame;

// The kit's own implementation: the frame in memory, shown by the screen.
struct FrameKit final : KitBackend {
    int16_t check(int16_t argument) override {
        if (argument != KIT_CHECK_ARGUMENT) return -1;
        return terminal_fd() >= 0 ? 0 : -1;
    }

    void set_display(int16_t mode) override {
        if (mode == DISPLAY_GRAPHICS) {
            // Every entry starts from colour index 0, even when graphics mode is already on; the
            // palette and current colour are kept.
            std::memset(frame.pixels, 0, sizeof frame.pixels);
            frame.display = DISPLAY_GRAPHICS;
            ++frame.generation;
            screen_enter();
        } else if (mode == DISPLAY_TEXT) {
            frame.display = DISPLAY_TEXT;
            screen_leave();
        }
    }

    void get_record(KitRecord* record) override {
        // The text is exactly eight characters, so it fills the record and no terminating null is
        // copied.
        std::memcpy(record->bytes, "iskalkit", sizeof record->bytes);
    }

    void set_record(const KitRecord*) override {}

    void set_palette(int16_t first, int16_t last, const uint16_t* values) override {
        // A bad range drops the whole call. Otherwise values[0] belongs to first: for 4 to 6,
        // values[0] to values[2] are read.
        if (first < 0 || last >= KIT_PALETTE_SIZE || first > last) return;
        for (int i = first; i <= last; ++i) {
            frame.palette[i] = static_cast<uint16_t>(values[i - first] & 0x3F);
        }
        screen_frame_changed(++frame.generation);
    }

    // Reached only through the inline operations in kit.h.
    void set_colour(int16_t index) override { kit_set_colour(index); }
    void set_pixel(int16_t x, int16_t y) override { kit_set_pixel(x, y); }

    void finish() override {}
};

FrameKit frame_kit;
KitBackend* backend = &frame_kit;

}  // namespace

int16_t kit_check(int16_t argument) { return backend->check(argument); }
void kit_set_display(int16_t mode) { backend->set_display(mode); }
void kit_get_record(KitRecord* record) { backend->get_record(record); }
void kit_set_record(const KitRecord* record) { backend->set_record(record); }
void kit_set_palette(int16_t first, int16_t last, const uint16_t* values) {
    backend->set_palette(first, last, values);
}
void kit_finish() { backend->finish(); }

const KitFrame& kit_frame() { return frame; }

uint8_t kit_frame_pixel(int x, int y) {
    if (x < 0 || x >= KIT_SCREEN_WIDTH || y < 0 || y >= KIT_SCREEN_HEIGHT) return 0;
    return frame.pixels[KIT_SCREEN_HEIGHT - 1 - y][x];
}

KitBackend* kit_backend_install(KitBackend* next) {
    KitBackend* previous = backend;
    backend = next != nullptr ? next : &frame_kit;
    // Stays null for the kit's own backend, so the inline operations write the frame directly.
    kit_detail::stand_in = next;
    return previous == &frame_kit ? nullptr : previous;
}

#include "kit/kit.h"

#include <cstring>

#include "kit/screen.h"

namespace {

// The programs' own kit: its frame is shown on the terminal.
FrameKit& programs_kit() {
    static FrameKit kit(&terminal_screen());
    return kit;
}

bool on_screen(int16_t x, int16_t y) {
    return x >= 0 && x < KIT_SCREEN_WIDTH && y >= 0 && y < KIT_SCREEN_HEIGHT;
}

}  // namespace

namespace kit_detail {
FrameKit* frame_kit = &programs_kit();
KitBackend* backend = frame_kit;

void tell_screen(FrameKit& kit) {
    if (kit.screen != nullptr) kit.screen->look(kit.frame);
}

bool frame_lent = false;

void take_back(FrameKit& kit) {
    if (kit.screen != nullptr) kit.screen->take_back();
    frame_lent = false;
}
}  // namespace kit_detail

int16_t FrameKit::check(int16_t argument) {
    if (argument != KIT_CHECK_ARGUMENT) return -1;
    return screen == nullptr || screen->available() ? 0 : -1;
}

void FrameKit::set_display(int16_t mode) {
    if (kit_detail::frame_lent) kit_detail::take_back(*this);
    if (mode == DISPLAY_GRAPHICS) {
        std::memset(frame.pixels, 0, sizeof frame.pixels);
        frame.display = DISPLAY_GRAPHICS;
        ++frame.generation;
        if (screen != nullptr) screen->enter(frame);
    } else if (mode == DISPLAY_TEXT) {
        frame.display = DISPLAY_TEXT;
        if (screen != nullptr) screen->leave();
    }
}

void FrameKit::get_record(KitRecord* record) {
    std::memcpy(record->bytes, "iskalkit", sizeof record->bytes);
}

void FrameKit::set_record(const KitRecord*) {}

void FrameKit::set_palette(int16_t first, int16_t last, const uint16_t* values) {
    if (first < 0 || last >= KIT_PALETTE_SIZE || first > last) return;
    if (kit_detail::frame_lent) kit_detail::take_back(*this);
    for (int i = first; i <= last; ++i) {
        frame.palette[i] = static_cast<uint16_t>(values[i - first] & 0x3F);
    }
    if ((++frame.generation & (KIT_CHANGES_PER_LOOK - 1)) == 0) kit_detail::tell_screen(*this);
}

void FrameKit::set_colour(int16_t index) {
    if (kit_detail::frame_lent) kit_detail::take_back(*this);
    frame.colour = static_cast<int16_t>(index & 0x0F);
}

void FrameKit::set_pixel(int16_t x, int16_t y) {
    if (!on_screen(x, y)) return;
    if (kit_detail::frame_lent) kit_detail::take_back(*this);
    frame.pixels[KIT_SCREEN_HEIGHT - 1 - y][x] = static_cast<uint8_t>(frame.colour);
    if ((++frame.generation & (KIT_CHANGES_PER_LOOK - 1)) == 0) kit_detail::tell_screen(*this);
}

void FrameKit::finish() {}

int16_t kit_check(int16_t argument) { return kit_detail::backend->check(argument); }
void kit_set_display(int16_t mode) { kit_detail::backend->set_display(mode); }
void kit_get_record(KitRecord* record) { kit_detail::backend->get_record(record); }
void kit_set_record(const KitRecord* record) { kit_detail::backend->set_record(record); }
void kit_set_palette(int16_t first, int16_t last, const uint16_t* values) {
    kit_detail::backend->set_palette(first, last, values);
}
void kit_finish() { kit_detail::backend->finish(); }

KitBackend* kit_backend_install(KitBackend* next) {
    KitBackend* previous = kit_detail::backend;
    FrameKit& own = programs_kit();
    kit_detail::backend = next != nullptr ? next : &own;
    kit_detail::frame_kit = dynamic_cast<FrameKit*>(kit_detail::backend);
    return previous == &own ? nullptr : previous;
}

Rgb8 ega_colour(uint16_t value) {
    auto channel = [value](int two_thirds_bit, int third_bit) {
        return static_cast<uint8_t>(((value >> two_thirds_bit) & 1) * 0xAA +
                                    ((value >> third_bit) & 1) * 0x55);
    };
    return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

void frame_rgb(const KitFrame& frame, int channels, uint8_t* out) {
    uint8_t colours[KIT_PALETTE_SIZE][4];
    for (int i = 0; i < KIT_PALETTE_SIZE; ++i) {
        const Rgb8 c = ega_colour(frame.palette[i]);
        colours[i][0] = c.red;
        colours[i][1] = c.green;
        colours[i][2] = c.blue;
        colours[i][3] = 255;
    }
    for (const auto& row : frame.pixels) {
        for (uint8_t index : row) {
            const uint8_t* c = colours[index & 0x0F];
            for (int k = 0; k < channels; ++k) *out++ = c[k];
        }
    }
}

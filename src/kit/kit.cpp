#include "kit/kit.h"

#include <cstring>

namespace kit_detail {

void tell_screen(FrameKit& kit) {
    if (kit.screen != nullptr) kit.screen->look(kit.frame);
}

void take_back(FrameKit& kit) {
    if (kit.screen != nullptr) kit.screen->take_back();
    kit.lent = false;
}

}  // namespace kit_detail

namespace {

// A change of the frame other than a pixel's: the frame is the drawing's
// own again first.
void before_change(FrameKit& kit) {
    if (kit.lent) kit_detail::take_back(kit);
}

}  // namespace

int16_t kit_check(FrameKit& kit, int16_t argument) {
    if (kit.stand_in != nullptr) return kit.stand_in->check(argument);
    if (argument != KIT_CHECK_ARGUMENT) return -1;
    return kit.screen == nullptr || kit.screen->available() ? 0 : -1;
}

void kit_set_display(FrameKit& kit, int16_t mode) {
    if (kit.stand_in != nullptr) {
        kit.stand_in->set_display(mode);
        return;
    }
    before_change(kit);
    KitFrame& frame = kit.frame;
    if (mode == DISPLAY_GRAPHICS) {
        // Only the pixels are cleared: palette and drawing colour carry over from before.
        std::memset(frame.pixels, 0, sizeof frame.pixels);
        frame.display = DISPLAY_GRAPHICS;
        ++frame.generation;
        if (kit.screen != nullptr) kit.screen->enter(frame);
    } else if (mode == DISPLAY_TEXT) {
        frame.display = DISPLAY_TEXT;
        if (kit.screen != nullptr) kit.screen->leave();
    }
}

void kit_get_record(FrameKit& kit, KitRecord* record) {
    if (kit.stand_in != nullptr) {
        kit.stand_in->get_record(record);
        return;
    }
    // The eight letters fill the record exactly, so no terminating null is stored.
    std::memcpy(record->bytes, "iskalkit", sizeof record->bytes);
}

void kit_set_record(FrameKit& kit, const KitRecord* record) {
    if (kit.stand_in != nullptr) kit.stand_in->set_record(record);
}

void kit_set_palette(FrameKit& kit, int16_t first, int16_t last, const uint16_t* values) {
    if (kit.stand_in != nullptr) {
        kit.stand_in->set_palette(first, last, values);
        return;
    }
    // A bad range drops the whole load, with no clipping, and leaves a loan standing.
    if (first < 0 || last >= KIT_PALETTE_SIZE || first > last) return;
    before_change(kit);
    KitFrame& frame = kit.frame;
    for (int i = first; i <= last; ++i) {
        frame.palette[i] = static_cast<uint16_t>(values[i - first] & 0x3F);
    }
    // A load counts as one change however many entries it sets. The mask is 255, so generations
    // 256, 512 and so on reach the screen.
    if ((++frame.generation & (KIT_CHANGES_PER_LOOK - 1)) == 0) kit_detail::tell_screen(kit);
}

void kit_finish(FrameKit& kit) {
    if (kit.stand_in != nullptr) kit.stand_in->finish();
}

void kit_pause(FrameKit& kit) {
    if (kit.screen == nullptr || kit.stand_in != nullptr) return;
    // A false answer leaves the flag as it was, so an earlier loan still gets taken back.
    if (kit.screen->pause(kit.frame)) kit.lent = true;
}

void kit_show(FrameKit& kit) {
    if (kit.screen == nullptr || kit.stand_in != nullptr) return;
    kit.screen->show(kit.frame);
}

Rgb8 ega_colour(uint16_t value) {
    // Value 20 has bits 2 and 4 set: red gets 0xAA, green 0x55, blue 0.
    auto channel = [value](int two_thirds_bit, int third_bit) {
        return static_cast<uint8_t>(((value >> two_thirds_bit) & 1) * 0xAA +
                                    ((value >> third_bit) & 1) * 0x55);
    };
    return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

void frame_rgb(const KitFrame& frame, int channels, uint8_t* out) {
    // Sixteen conversions here spare one for each of the 224000 pixels.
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
            // The table holds four bytes a colour, so channels may not exceed 4; out needs 224000
            // x channels bytes.
            for (int k = 0; k < channels; ++k) *out++ = c[k];
        }
    }
}

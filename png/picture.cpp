/*
 * Turns an image file into RGB rows, top row first, in two ways. One converts the file's samples
 * directly; the other lets the viewer's drawing code run against an in-memory kit and then
 * translates the recorded colour indices through the recorded palette. The second way swaps the
 * program-wide kit and key source while it draws, so nothing else may use either during that time.
 */
#include "png/picture.h"

#include <cstring>
#include <memory>

#include "display/display.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "viewer/viewer.h"

namespace {

// The kit as the viewer would drive it, drawing into memory only.
struct ScreenRecorder final : KitBackend {
    uint8_t pixels[KIT_SCREEN_HEIGHT][KIT_SCREEN_WIDTH] = {};  // top row first
    uint16_t palette[KIT_PALETTE_SIZE] = {};
    int16_t colour = 0;

    int16_t check(int16_t) override { return 0; }
    // Only entering graphics clears the pixels; a switch to text keeps them, so they can still be
    // read after leave_graphics.
    void set_display(int16_t mode) override {
        // The graphics screen starts black, as the terminal's does.
        if (mode == DISPLAY_GRAPHICS) std::memset(pixels, 0, sizeof pixels);
    }
    void get_record(KitRecord* record) override { std::memset(record, 0, sizeof *record); }
    void set_record(const KitRecord*) override {}
    // values[0] belongs to index first; a range that reaches outside the palette is ignored whole.
    void set_palette(int16_t first, int16_t last, const uint16_t* values) override {
        if (first < 0 || last >= KIT_PALETTE_SIZE || first > last) return;
        for (int i = first; i <= last; ++i) palette[i] = values[i - first];
    }
    // The mask keeps each stored pixel within 0 to 15, so it can index the palette unchecked.
    void set_colour(int16_t index) override { colour = static_cast<int16_t>(index & 0x0F); }
    void set_pixel(int16_t x, int16_t y) override {
        if (x < 0 || x >= KIT_SCREEN_WIDTH || y < 0 || y >= KIT_SCREEN_HEIGHT) return;
        pixels[KIT_SCREEN_HEIGHT - 1 - y][x] = static_cast<uint8_t>(colour);
    }
    void finish() override {}
};

// No key is ever pressed: the drawing runs to its end.
struct NoKeys final : KeySource {
    int read(bool) override { return KEY_NONE; }
    bool waiting() override { return false; }
    void put_char(char) override {}
};

// Without the clamp, the -1 of a missing sample would turn into 255, full brightness.
uint8_t sample_byte(int16_t sample) { return static_cast<uint8_t>(sample < 0 ? 0 : sample); }

}  // namespace

// Each channel adds 0xAA and 0x55, so both bits give 0xFF. Value 20 (bits 2 and 4) gives red 0xAA,
// green 0x55, blue 0.
Rgb8 ega_colour(uint16_t value) {
    auto channel = [value](int two_thirds_bit, int third_bit) {
        return static_cast<uint8_t>(((value >> two_thirds_bit) & 1) * 0xAA +
                                    ((value >> third_bit) & 1) * 0x55);
    };
    return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

PictureStatus picture_from_samples(ImageFile* file, Picture* picture) {
    const int width = image_file_width(file);
    const int height = image_file_height(file);
    if (width <= 0 || height <= 0) return PICTURE_NO_PIXELS;
    // Widened before multiplying, as the product of two large header values could overflow an int.
    if (static_cast<long>(width) * height > PICTURE_MAX_PIXELS) return PICTURE_TOO_LARGE;
    picture->width = width;
    picture->height = height;
    picture->rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    for (int row = 0; row < height; ++row) {
        // Row 0 of the image is the bottom row of the picture.
        uint8_t* line =
            picture->rgb.data() + static_cast<std::size_t>(height - 1 - row) * width * 3;
        for (int column = 0; column < width; ++column) {
            // Each call takes the next sample, so the loops must follow the file's order: row by
            // row, left to right.
            const ImageSample s = image_file_read_pixel(file);
            line[3 * column] = sample_byte(s.red);
            line[3 * column + 1] = sample_byte(s.green);
            line[3 * column + 2] = sample_byte(s.blue);
        }
    }
    return PICTURE_OK;
}

Picture picture_from_screen(ImageFile* file) {
    auto screen = std::make_unique<ScreenRecorder>();  // 224 kB: kept off the stack
    NoKeys keys;
    KitBackend* previous_kit = kit_backend_install(screen.get());
    KeySource* previous_keys = key_source_install(&keys);
    enter_graphics();
    draw_image_rows(file, IMAGE_WIDTH, IMAGE_HEIGHT);
    leave_graphics();
    // Both are put back before the local recorder and keys go out of scope, else the globals would
    // point to dead objects.
    key_source_install(previous_keys);
    kit_backend_install(previous_kit);

    Picture picture;
    picture.width = KIT_SCREEN_WIDTH;
    picture.height = KIT_SCREEN_HEIGHT;
    picture.rgb.resize(static_cast<std::size_t>(KIT_SCREEN_WIDTH) * KIT_SCREEN_HEIGHT * 3);
    uint8_t* out = picture.rgb.data();
    for (const auto& line : screen->pixels) {
        for (uint8_t index : line) {
            const Rgb8 c = ega_colour(screen->palette[index]);
            *out++ = c.red;
            *out++ = c.green;
            *out++ = c.blue;
        }
    }
    return picture;
}

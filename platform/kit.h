// The graphics kit: the eight operations through which the display draws.
//
// The kit's screen is a frame of 640 x 350 colour indices in memory, with a
// palette of 16 EGA colour values; the terminal screen shows it. Pixel
// (0, 0) is the bottom-left corner, so that y grows upwards on the screen.
#pragma once

#include <cstdint>

#include "platform/screen.h"

inline constexpr int16_t KIT_CHECK_ARGUMENT = 560;
inline constexpr int16_t DISPLAY_TEXT = 0;
inline constexpr int16_t DISPLAY_GRAPHICS = 256;
inline constexpr int KIT_SCREEN_WIDTH = 640;
inline constexpr int KIT_SCREEN_HEIGHT = 350;
inline constexpr int KIT_PALETTE_SIZE = 16;

// The kit's own state of a drawing, handed out and taken back unchanged.
struct KitRecord {
    uint8_t bytes[8];
};

// 0 when there is a screen to draw on, any other value when there is none.
int16_t kit_check(int16_t argument);
// DISPLAY_GRAPHICS shows the graphics screen, DISPLAY_TEXT the text screen.
void kit_set_display(int16_t mode);
void kit_get_record(KitRecord* record);
void kit_set_record(const KitRecord* record);
// Loads EGA colour values (six bits: 2/3 blue, green, red in bits 0 to 2,
// 1/3 blue, green, red in bits 3 to 5) into colour indices first to last.
void kit_set_palette(int16_t first, int16_t last, const uint16_t* values);
// The colour index (0 to 15) of later pixels.
inline void kit_set_colour(int16_t index);
// Pixel (x, y), x 0 to 639, y 0 to 349, takes the current colour; pixels
// off the screen are ignored.
inline void kit_set_pixel(int16_t x, int16_t y);
void kit_finish();

// The screen as the kit holds it. Rows are stored top row first, as the
// terminal shows them: kit pixel (x, y) is pixels[349 - y][x].
struct KitFrame {
    uint8_t pixels[KIT_SCREEN_HEIGHT][KIT_SCREEN_WIDTH];
    uint16_t palette[KIT_PALETTE_SIZE];
    int16_t display = DISPLAY_TEXT;
    int16_t colour = 0;
    uint64_t generation = 0;  // counts changes of pixels and palette
};

const KitFrame& kit_frame();
// The colour index at kit pixel (x, y).
uint8_t kit_frame_pixel(int x, int y);

// Where the eight operations go: the kit's own frame and screen, or a
// stand-in in tests.
struct KitBackend {
    virtual int16_t check(int16_t argument) = 0;
    virtual void set_display(int16_t mode) = 0;
    virtual void get_record(KitRecord* record) = 0;
    virtual void set_record(const KitRecord* record) = 0;
    virtual void set_palette(int16_t first, int16_t last, const uint16_t* values) = 0;
    virtual void set_colour(int16_t index) = 0;
    virtual void set_pixel(int16_t x, int16_t y) = 0;
    virtual void finish() = 0;

  protected:
    ~KitBackend() = default;
};

// Makes backend the kit from now on and returns the one it replaces;
// nullptr puts the kit's own back.
KitBackend* kit_backend_install(KitBackend* backend);

// The two operations of every cell are inline: a drawing makes four of
// each for every image pixel, and a function call and a virtual call for
// each would cost a simple field's drawing several per cent.
namespace kit_detail {
extern KitFrame frame;
extern KitBackend* stand_in;  // the backend installed instead of the kit's own, or nullptr
}  // namespace kit_detail

inline void kit_set_colour(int16_t index) {
    if (kit_detail::stand_in != nullptr) [[unlikely]] {
        kit_detail::stand_in->set_colour(index);
        return;
    }
    kit_detail::frame.colour = static_cast<int16_t>(index & 0x0F);
}

inline void kit_set_pixel(int16_t x, int16_t y) {
    if (kit_detail::stand_in != nullptr) [[unlikely]] {
        kit_detail::stand_in->set_pixel(x, y);
        return;
    }
    if (x < 0 || x >= KIT_SCREEN_WIDTH || y < 0 || y >= KIT_SCREEN_HEIGHT) return;
    kit_detail::frame.pixels[KIT_SCREEN_HEIGHT - 1 - y][x] =
        static_cast<uint8_t>(kit_detail::frame.colour);
    screen_frame_changed(++kit_detail::frame.generation);
}

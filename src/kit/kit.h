// The graphics kit: the eight operations through which the display draws.
//
// A kit draws into a frame of 640 x 350 colour indices in memory, with a
// palette of 16 EGA colour values. The frame is the kit's own, a value of
// whoever made the kit; a screen given to the kit shows it (the programs'
// terminal screen, screen/screen.h), and a kit without one draws in memory
// only. Pixel (0, 0) is the bottom-left corner, so that y grows upwards on
// the screen.
#pragma once

#include <cstdint>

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

// The screen as a kit holds it. Rows are stored top row first, as the
// terminal shows them: kit pixel (x, y) is pixels[349 - y][x].
struct KitFrame {
    uint8_t pixels[KIT_SCREEN_HEIGHT][KIT_SCREEN_WIDTH];
    uint16_t palette[KIT_PALETTE_SIZE];
    int16_t display = DISPLAY_TEXT;
    int16_t colour = 0;
    uint64_t generation = 0;  // counts changes of pixels and palette
};

// The colour that an EGA colour value shows: bits 0, 1 and 2 give blue,
// green and red at two thirds (0xAA), bits 3, 4 and 5 add a third (0x55).
struct Rgb8 {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
Rgb8 ega_colour(uint16_t value);

// The frame's 640 x 350 pixels in their palette's colours, rows top first,
// three bytes (RGB) or four (RGBA, opaque) a pixel.
void frame_rgb(const KitFrame& frame, int channels, uint8_t* out);

// What shows a kit's frame somewhere: the terminal screen. Every call comes
// from the thread that draws.
struct FrameScreen {
    // Whether there is somewhere to show it (the kit's check).
    virtual bool available() = 0;
    // Graphics mode begins, with the frame cleared, and ends.
    virtual void enter(const KitFrame& frame) = 0;
    virtual void leave() = 0;
    // The frame has changed: once every KIT_CHANGES_PER_LOOK changes.
    virtual void look(const KitFrame& frame) = 0;
    // The drawing is between two of its steps, and a step may take long: a
    // moment to show what it has drawn. True when the screen lends itself
    // the frame until the next change (another thread may read it
    // meanwhile); the kit then calls take_back before that change.
    virtual bool pause(const KitFrame& frame) = 0;
    virtual void take_back() = 0;
    // The drawing waits for a key: the frame is to be shown as it is now.
    virtual void show(const KitFrame& frame) = 0;

  protected:
    ~FrameScreen() = default;
};

// Where a kit's operations go instead of its frame: a stand-in in tests
// that records them.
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

// How often a kit tells its screen of changes: the screen's look is out of
// line, and rarely worth it.
inline constexpr uint64_t KIT_CHANGES_PER_LOOK = 256;  // a power of two

// A kit: its frame, the screen that shows it if any, or a stand-in that
// takes every operation instead. A kit without a screen finds a screen to
// draw on always. 224 kB: made on the heap or as a static by most callers.
struct FrameKit {
    KitFrame frame{};
    FrameScreen* screen = nullptr;
    KitBackend* stand_in = nullptr;
    bool lent = false;  // the screen holds the frame until the next change

    FrameKit() = default;
    explicit FrameKit(FrameScreen* shown_on) : screen(shown_on) {}
    explicit FrameKit(KitBackend& operations) : stand_in(&operations) {}
    FrameKit(const FrameKit&) = delete;
    FrameKit& operator=(const FrameKit&) = delete;
};

// 0 when there is a screen to draw on, any other value when there is none.
int16_t kit_check(FrameKit& kit, int16_t argument);
// DISPLAY_GRAPHICS shows the graphics screen, DISPLAY_TEXT the text screen.
void kit_set_display(FrameKit& kit, int16_t mode);
void kit_get_record(FrameKit& kit, KitRecord* record);
void kit_set_record(FrameKit& kit, const KitRecord* record);
// Loads EGA colour values (six bits: 2/3 blue, green, red in bits 0 to 2,
// 1/3 blue, green, red in bits 3 to 5) into colour indices first to last.
void kit_set_palette(FrameKit& kit, int16_t first, int16_t last, const uint16_t* values);
// The colour index (0 to 15) of later pixels.
inline void kit_set_colour(FrameKit& kit, int16_t index);
// Pixel (x, y), x 0 to 639, y 0 to 349, takes the current colour; pixels
// off the screen are ignored.
inline void kit_set_pixel(FrameKit& kit, int16_t x, int16_t y);
void kit_finish(FrameKit& kit);

// Not operations of the kit but of the drawing that uses it: between two
// steps of a drawing (a moment for the screen to show what was drawn), and
// before the drawing waits for a key (the frame is shown as it is).
void kit_pause(FrameKit& kit);
void kit_show(FrameKit& kit);

// The two operations of every cell are inline: a drawing makes four of
// each for every image pixel, and a function call and a virtual call for
// each would cost a simple field's drawing several per cent.
namespace kit_detail {
void tell_screen(FrameKit& kit);
void take_back(FrameKit& kit);
}  // namespace kit_detail

inline void kit_set_colour(FrameKit& kit, int16_t index) {
    if (kit.stand_in != nullptr) [[unlikely]] {
        kit.stand_in->set_colour(index);
        return;
    }
    if (kit.lent) [[unlikely]]
        kit_detail::take_back(kit);
    kit.frame.colour = static_cast<int16_t>(index & 0x0F);
}

inline void kit_set_pixel(FrameKit& kit, int16_t x, int16_t y) {
    if (kit.stand_in != nullptr) [[unlikely]] {
        kit.stand_in->set_pixel(x, y);
        return;
    }
    if (x < 0 || x >= KIT_SCREEN_WIDTH || y < 0 || y >= KIT_SCREEN_HEIGHT) return;
    if (kit.lent) [[unlikely]]
        kit_detail::take_back(kit);
    KitFrame& frame = kit.frame;
    frame.pixels[KIT_SCREEN_HEIGHT - 1 - y][x] = static_cast<uint8_t>(frame.colour);
    if ((++frame.generation & (KIT_CHANGES_PER_LOOK - 1)) == 0) kit_detail::tell_screen(kit);
}

// The graphics kit: the eight operations through which the display draws.
//
// The kit's screen is a frame of 640 x 350 colour indices in memory, with a
// palette of 16 EGA colour values. In the programs the terminal screen
// (kit/screen.h) shows it; a kit without a screen draws in memory only.
// Pixel (0, 0) is the bottom-left corner, so that y grows upwards on the
// screen.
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

// Where the eight operations go: a frame kit, or a stand-in in tests.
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

// What shows a frame kit's frame somewhere: the terminal screen.
struct FrameScreen {
    // Whether there is somewhere to show it (the kit's check).
    virtual bool available() = 0;
    // Graphics mode begins, with frame cleared, and ends.
    virtual void enter(const KitFrame& frame) = 0;
    virtual void leave() = 0;
    // The frame has changed: once every KIT_CHANGES_PER_LOOK changes.
    virtual void look(const KitFrame& frame) = 0;
    // The frame was lent (kit_detail::frame_lent) and is about to change:
    // it is the drawing's own again when this returns.
    virtual void take_back() = 0;

  protected:
    ~FrameScreen() = default;
};

// How often a frame kit tells its screen of changes: the screen's look is
// out of line, and rarely worth it.
inline constexpr uint64_t KIT_CHANGES_PER_LOOK = 256;  // a power of two

// A kit that draws into its own frame and, when it has one, tells a screen
// that shows it. The programs' own kit shows its frame on the terminal; a
// kit without a screen draws in memory only (the pictures of iskal2png,
// tests), and finds a screen to draw on always.
struct FrameKit final : KitBackend {
    KitFrame frame{};
    FrameScreen* screen = nullptr;

    explicit FrameKit(FrameScreen* shown_on = nullptr) : screen(shown_on) {}

    int16_t check(int16_t argument) override;
    void set_display(int16_t mode) override;
    void get_record(KitRecord* record) override;
    void set_record(const KitRecord* record) override;
    void set_palette(int16_t first, int16_t last, const uint16_t* values) override;
    void set_colour(int16_t index) override;
    void set_pixel(int16_t x, int16_t y) override;
    void finish() override;
};

// Makes backend the kit from now on and returns the one it replaces;
// nullptr stands for the programs' own kit, which shows its frame on the
// terminal.
KitBackend* kit_backend_install(KitBackend* backend);

// The two operations of every cell are inline: a drawing makes four of
// each for every image pixel, and a function call and a virtual call for
// each would cost a simple field's drawing several per cent.
namespace kit_detail {
extern FrameKit* frame_kit;  // the installed kit when it is a frame kit, else nullptr
extern KitBackend* backend;  // the installed kit
void tell_screen(FrameKit& kit);
// Set by the screen while another thread may read the frame (between two
// steps of a drawing, which may take long): the next change takes it back
// first.
extern bool frame_lent;
void take_back(FrameKit& kit);
}  // namespace kit_detail

inline void kit_set_colour(int16_t index) {
    FrameKit* kit = kit_detail::frame_kit;
    if (kit == nullptr) [[unlikely]] {
        kit_detail::backend->set_colour(index);
        return;
    }
    if (kit_detail::frame_lent) [[unlikely]]
        kit_detail::take_back(*kit);
    kit->frame.colour = static_cast<int16_t>(index & 0x0F);
}

inline void kit_set_pixel(int16_t x, int16_t y) {
    FrameKit* kit = kit_detail::frame_kit;
    if (kit == nullptr) [[unlikely]] {
        kit_detail::backend->set_pixel(x, y);
        return;
    }
    if (x < 0 || x >= KIT_SCREEN_WIDTH || y < 0 || y >= KIT_SCREEN_HEIGHT) return;
    if (kit_detail::frame_lent) [[unlikely]]
        kit_detail::take_back(*kit);
    KitFrame& frame = kit->frame;
    frame.pixels[KIT_SCREEN_HEIGHT - 1 - y][x] = static_cast<uint8_t>(frame.colour);
    if ((++frame.generation & (KIT_CHANGES_PER_LOOK - 1)) == 0) kit_detail::tell_screen(*kit);
}

#include "screen/frame_encoder.h"

#include <chafa.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screen/kitty_image.h"

struct FrameEncoder {
    Encoding encoding;
    ColourDepth depth;
    std::vector<uint8_t> pixels;  // the frame in RGB or RGBA, at its size or scaled
    ChafaTermInfo* term_info = nullptr;
    ChafaSymbolMap* symbols = nullptr;
    ChafaCanvas* canvas = nullptr;
    Placement canvas_placement;  // what the canvas was made for
};

namespace {

constexpr int FRAME_WIDTH = KIT_SCREEN_WIDTH;
constexpr int FRAME_HEIGHT = KIT_SCREEN_HEIGHT;

// The cell of the image chafa makes for a placement, in pixels. iTerm2
// scales an image to its cells itself: one larger than the frame only
// costs bytes. (Sixel images have a size of their own, sixel_size.)
CellSize image_cell(Encoding encoding, const Placement& p) {
    CellSize cell{p.pixel_width / p.columns, p.pixel_height / p.rows};
    if (encoding == Encoding::ITERM2 && p.columns * cell.width > FRAME_WIDTH) {
        int width = std::max(1, FRAME_WIDTH / p.columns);
        cell = {width, std::max(1, cell.height * width / cell.width)};
    }
    return cell;
}

void append_cursor_move(std::string& out, int row, int column) {
    char move[32];
    std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
    out += move;
}

bool same_size(const Placement& a, const Placement& b) {
    return a.columns == b.columns && a.rows == b.rows && a.pixel_width == b.pixel_width &&
           a.pixel_height == b.pixel_height;
}

// The terminal's sixteen colours as chafa knows them, in the terminal's
// order (black, red, green, yellow, blue, magenta, cyan, white, then the
// bright ones). A pixel handed to chafa in one of these is matched to that
// colour and no other.
constexpr uint8_t TERMINAL_COLOURS[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x70, 0x00}, {0x70, 0x70, 0x00},
    {0x00, 0x00, 0x70}, {0x70, 0x00, 0x70}, {0x00, 0x70, 0x70}, {0xC0, 0xC0, 0xC0},
    {0x40, 0x40, 0x40}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};

bool sixteen_colours(ColourDepth depth) {
    return depth == ColourDepth::INDEXED_16 || depth == ColourDepth::CONSOLE;
}

// The frame's pixels as RGBA in the terminal's colour of each palette
// colour's name.
void frame_terminal_colours(const KitFrame& frame, uint8_t* out) {
    uint8_t colours[KIT_PALETTE_SIZE][4];
    for (int i = 0; i < KIT_PALETTE_SIZE; ++i) {
        const uint8_t* c = TERMINAL_COLOURS[ega_colour_name(frame.palette[i])];
        colours[i][0] = c[0];
        colours[i][1] = c[1];
        colours[i][2] = c[2];
        colours[i][3] = 255;
    }
    for (const auto& row : frame.pixels) {
        for (uint8_t index : row) {
            std::memcpy(out, colours[index & 0x0F], 4);
            out += 4;
        }
    }
}

ChafaCanvasMode canvas_mode(const FrameEncoder* e) {
    if (e->encoding != Encoding::SYMBOLS) return CHAFA_CANVAS_MODE_TRUECOLOR;
    switch (e->depth) {
        case ColourDepth::DIRECT:
            return CHAFA_CANVAS_MODE_TRUECOLOR;
        case ColourDepth::INDEXED_256:
            return CHAFA_CANVAS_MODE_INDEXED_256;
        case ColourDepth::INDEXED_16:
            return CHAFA_CANVAS_MODE_INDEXED_16;
        case ColourDepth::CONSOLE:
            return CHAFA_CANVAS_MODE_INDEXED_16_8;
        case ColourDepth::MONOCHROME:
            return CHAFA_CANVAS_MODE_FGBG_BGFG;
    }
    return CHAFA_CANVAS_MODE_TRUECOLOR;
}

// The symbols that the Linux console's fonts have of the block elements:
// the full block and the four half blocks.
constexpr gunichar CONSOLE_BLOCKS[] = {0x2588, 0x2580, 0x2584, 0x258C, 0x2590};

ChafaSymbolMap* make_symbols(ColourDepth depth) {
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    if (depth == ColourDepth::CONSOLE) {
        chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_SPACE);
        for (gunichar c : CONSOLE_BLOCKS) chafa_symbol_map_add_by_range(symbols, c, c);
        return symbols;
    }
    chafa_symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    // One column per symbol.
    chafa_symbol_map_remove_by_tags(
        symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
    return symbols;
}

ChafaCanvas* make_canvas(FrameEncoder* e, const Placement& p) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    if (e->encoding == Encoding::SIXELS) {
        // A sixel image is as large as its canvas: one cell of the image's
        // size, which need not be a whole number of the terminal's cells.
        SixelSize size = sixel_size(p);
        chafa_canvas_config_set_geometry(config, 1, 1);
        chafa_canvas_config_set_cell_geometry(config, size.width, size.height);
    } else {
        chafa_canvas_config_set_geometry(config, p.columns, p.rows);
        CellSize cell = image_cell(e->encoding, p);
        chafa_canvas_config_set_cell_geometry(config, cell.width, cell.height);
    }
    chafa_canvas_config_set_canvas_mode(config, canvas_mode(e));
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    // The colours are the palette's own; nothing is to be boosted.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    if (e->encoding == Encoding::SYMBOLS) {
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        chafa_canvas_config_set_symbol_map(config, e->symbols);
    } else {
        chafa_canvas_config_set_pixel_mode(config, e->encoding == Encoding::SIXELS
                                                       ? CHAFA_PIXEL_MODE_SIXELS
                                                       : CHAFA_PIXEL_MODE_ITERM2);
    }
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
}

void draw_with_chafa(FrameEncoder* e, const KitFrame& frame, const Placement& p, std::string& out) {
    if (e->canvas == nullptr || !same_size(e->canvas_placement, p)) {
        if (e->canvas != nullptr) chafa_canvas_unref(e->canvas);
        e->canvas = make_canvas(e, p);
        e->canvas_placement = p;
    }
    int width = FRAME_WIDTH, height = FRAME_HEIGHT;
    if (e->encoding == Encoding::SYMBOLS && sixteen_colours(e->depth)) {
        frame_terminal_colours(frame, e->pixels.data());
    } else if (e->encoding == Encoding::SYMBOLS) {
        frame_rgb(frame, 4, e->pixels.data());
    } else {
        // Pixel images get the frame at their own size, scaled to the
        // nearest pixel: sharp, in the palette's colours only, and (as
        // sixels) a sixth of the bytes that chafa's smooth scaling makes.
        if (e->encoding == Encoding::SIXELS) {
            SixelSize size = sixel_size(p);
            width = size.width;
            height = size.height;
        } else {
            CellSize cell = image_cell(e->encoding, p);
            width = p.columns * cell.width;
            height = p.rows * cell.height;
        }
        e->pixels.resize(static_cast<std::size_t>(width) * height * 4);
        frame_scale_rgba(frame, width, height, e->pixels.data());
    }
    chafa_canvas_draw_all_pixels(e->canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, e->pixels.data(), width,
                                 height, width * 4);
    GString* text = chafa_canvas_print(e->canvas, e->term_info);
    if (e->encoding != Encoding::SYMBOLS) {
        append_cursor_move(out, p.row, p.column);
        out.append(text->str, text->len);
    } else {
        // Rows end in a bare line feed; each row goes to its own place
        // instead, so that the picture need not start in the first column.
        std::size_t at = 0;
        for (int row = 0; row < p.rows && at <= text->len; ++row) {
            std::size_t end = at;
            while (end < text->len && text->str[end] != '\n') ++end;
            append_cursor_move(out, p.row + row, p.column);
            out.append(text->str + at, end - at);
            at = end + 1;
        }
    }
    g_string_free(text, TRUE);
}

}  // namespace

void frame_scale_rgba(const KitFrame& frame, int width, int height, uint8_t* out) {
    uint32_t colours[KIT_PALETTE_SIZE];
    for (int i = 0; i < KIT_PALETTE_SIZE; ++i) {
        const Rgb8 rgb = ega_colour(frame.palette[i]);
        const uint8_t c[4] = {rgb.red, rgb.green, rgb.blue, 255};
        std::memcpy(&colours[i], c, 4);
    }
    std::vector<int> column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) column[x] = x * FRAME_WIDTH / width;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = frame.pixels[y * FRAME_HEIGHT / height];
        for (int x = 0; x < width; ++x, out += 4) {
            std::memcpy(out, &colours[row[column[x]] & 0x0F], 4);
        }
    }
}

bool frame_is_black(const KitFrame& frame) {
    bool black[KIT_PALETTE_SIZE];
    for (int i = 0; i < KIT_PALETTE_SIZE; ++i) black[i] = (frame.palette[i] & 0x3F) == 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            if (!black[frame.pixels[y][x] & 0x0F]) return false;
        }
    }
    return true;
}

int ega_colour_name(uint16_t value) {
    value &= 0x3F;
    // The screen's sixteen colours, and the EGA's brown: the colours of
    // the three low bits (blue 1, green 2, red 4) are the terminal's with
    // blue and red swapped; 56 and up add the bright bit.
    int low = -1;
    if (value < 8) low = value;
    if (value >= 56) low = value - 56;
    if (value == 20) return 3;
    if (low >= 0) {
        const int name = (low & 2) | ((low & 1) << 2) | ((low & 4) >> 2);
        return value >= 56 ? name + 8 : name;
    }
    // Any other value: the standard colour nearest to it, the first in
    // EGA order of those as near.
    const Rgb8 c = ega_colour(value);
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        const Rgb8 s = ega_colour(static_cast<uint16_t>(i < 8 ? i : i + 48));
        const long dr = c.red - s.red, dg = c.green - s.green, db = c.blue - s.blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return ega_colour_name(static_cast<uint16_t>(best < 8 ? best : best + 48));
}

SixelSize sixel_size(const Placement& p) {
    // 4:3 within the placement: the height that the width allows, if the
    // placement is higher than that.
    long height = p.pixel_height;
    if (4L * height > 3L * p.pixel_width) height = 3L * p.pixel_width / 4;
    if (height >= 6) height -= height % 6;
    long width = (4L * height + 1) / 3;  // 4/3 of the height, to the nearest pixel
    if (width > p.pixel_width) width = p.pixel_width;
    return {static_cast<int>(width), static_cast<int>(height)};
}

const char* black_background(ColourDepth depth) {
    switch (depth) {
        case ColourDepth::DIRECT:
            return "\x1b[48;2;0;0;0m";
        case ColourDepth::INDEXED_256:
            return "\x1b[48;5;16m";
        case ColourDepth::INDEXED_16:
        case ColourDepth::CONSOLE:
            return "\x1b[40m";
        case ColourDepth::MONOCHROME:
            return "";
    }
    return "";
}

FrameEncoder* frame_encoder_create(Encoding encoding, ColourDepth depth) {
    FrameEncoder* e = new FrameEncoder{encoding, depth, {}};
    int channels = encoding == Encoding::KITTY ? 3 : 4;
    e->pixels.resize(static_cast<std::size_t>(FRAME_WIDTH) * FRAME_HEIGHT * channels);
    if (encoding != Encoding::KITTY) {
        // The fallback term info has every sequence chafa can emit; what
        // the terminal supports was found out by asking it.
        e->term_info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
        e->symbols = make_symbols(encoding == Encoding::SYMBOLS ? depth : ColourDepth::DIRECT);
    }
    return e;
}

void frame_encoder_destroy(FrameEncoder* e) {
    if (e == nullptr) return;
    if (e->canvas != nullptr) chafa_canvas_unref(e->canvas);
    if (e->symbols != nullptr) chafa_symbol_map_unref(e->symbols);
    if (e->term_info != nullptr) chafa_term_info_unref(e->term_info);
    delete e;
}

void frame_encoder_draw(FrameEncoder* e, const KitFrame& frame, const Placement& p,
                        std::string& out) {
    if (p.columns < 1 || p.rows < 1) return;
    if (e->encoding != Encoding::KITTY) return draw_with_chafa(e, frame, p, out);
    // The terminal scales the frame to the placement's cells itself.
    frame_rgb(frame, 3, e->pixels.data());
    append_cursor_move(out, p.row, p.column);
    kitty_image_append(out, e->pixels.data(), FRAME_WIDTH, FRAME_HEIGHT, p.columns, p.rows);
}

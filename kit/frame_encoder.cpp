#include "kit/frame_encoder.h"

#include <chafa.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/kitty_image.h"

struct FrameEncoder {
    Encoding encoding;
    std::vector<uint8_t> pixels;  // the frame in RGB or RGBA, at its size or scaled
    ChafaTermInfo* term_info = nullptr;
    ChafaSymbolMap* symbols = nullptr;
    ChafaCanvas* canvas = nullptr;
    Placement canvas_placement;  // what the canvas was made for
};

namespace {

constexpr int FRAME_WIDTH = KIT_SCREEN_WIDTH;
constexpr int FRAME_HEIGHT = KIT_SCREEN_HEIGHT;

// The size of the image chafa makes for a placement, in pixels. Sixels
// come in bands of six rows, and chafa drops a band that is not full.
// iTerm2 scales an image to its cells itself: one larger than the frame
// only costs bytes.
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

ChafaCanvas* make_canvas(FrameEncoder* e, const Placement& p) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, p.columns, p.rows);
    CellSize cell = image_cell(e->encoding, p);
    chafa_canvas_config_set_cell_geometry(config, cell.width, cell.height);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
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
    if (e->encoding == Encoding::SYMBOLS) {
        frame_rgb(frame, 4, e->pixels.data());
    } else {
        // Pixel images get the frame at their own size, scaled to the
        // nearest pixel: sharp, in the palette's colours only, and (as
        // sixels) a sixth of the bytes that chafa's smooth scaling makes.
        CellSize cell = image_cell(e->encoding, p);
        width = p.columns * cell.width;
        height = p.rows * cell.height;
        if (e->encoding == Encoding::SIXELS && height >= 6) height -= height % 6;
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

FrameEncoder* frame_encoder_create(Encoding encoding) {
    FrameEncoder* e = new FrameEncoder{encoding, {}};
    int channels = encoding == Encoding::KITTY ? 3 : 4;
    e->pixels.resize(static_cast<std::size_t>(FRAME_WIDTH) * FRAME_HEIGHT * channels);
    if (encoding != Encoding::KITTY) {
        // The fallback term info has every sequence chafa can emit; what
        // the terminal supports was found out by asking it.
        e->term_info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
        e->symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(
            e->symbols,
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        // One column per symbol.
        chafa_symbol_map_remove_by_tags(
            e->symbols,
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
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

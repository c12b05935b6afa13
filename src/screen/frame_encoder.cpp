#include "screen/frame_encoder.h"

#include <chafa.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screen/cell_symbols.h"
#include "screen/kitty_image.h"

struct FrameEncoder {
    Encoding encoding;
    ColourDepth depth;
    SymbolSet symbol_set;
    std::vector<CellSymbol> cell_symbols;  // the set's symbols
    std::vector<uint8_t> pixels;           // the frame in RGB or RGBA, at its size or scaled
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

bool sixteen_colours(ColourDepth depth) {
    return depth == ColourDepth::INDEXED_16 || depth == ColourDepth::CONSOLE;
}

ChafaCanvasMode canvas_mode(const FrameEncoder* e) {
    if (e->encoding != Encoding::SYMBOLS) return CHAFA_CANVAS_MODE_TRUECOLOR;
    switch (e->depth) {
        case ColourDepth::DIRECT:
            return CHAFA_CANVAS_MODE_TRUECOLOR;
        case ColourDepth::INDEXED_256:
            return CHAFA_CANVAS_MODE_INDEXED_256;
        case ColourDepth::INDEXED_16:  // drawn by draw_sixteen, not by chafa
        case ColourDepth::CONSOLE:
            return CHAFA_CANVAS_MODE_INDEXED_16;
        case ColourDepth::MONOCHROME:
            return CHAFA_CANVAS_MODE_FGBG_BGFG;
    }
    return CHAFA_CANVAS_MODE_TRUECOLOR;
}

ChafaSymbolMap* make_symbols(const std::vector<CellSymbol>& cell_symbols) {
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    for (const CellSymbol& s : cell_symbols) {
        chafa_symbol_map_add_by_range(symbols, s.code, s.code);
    }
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

// The canvas for a placement, made again when its size changed.
void fit_canvas(FrameEncoder* e, const Placement& p) {
    if (e->canvas == nullptr || !same_size(e->canvas_placement, p)) {
        if (e->canvas != nullptr) chafa_canvas_unref(e->canvas);
        e->canvas = make_canvas(e, p);
        e->canvas_placement = p;
    }
}

void print_canvas(FrameEncoder* e, const Placement& p, int width, int height, std::string& out);

// A picture of RGB, width x height, scaled to out_width x out_height of
// RGBA, each pixel taking the colour of the picture pixel it falls on.
void rgb_scale_rgba(const uint8_t* rgb, int width, int height, int out_width, int out_height,
                    uint8_t* out) {
    for (int y = 0; y < out_height; ++y) {
        const uint8_t* row = rgb + static_cast<std::size_t>(y * height / out_height) * width * 3;
        for (int x = 0; x < out_width; ++x, out += 4) {
            const uint8_t* pixel = row + static_cast<std::size_t>(x * width / out_width) * 3;
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
            out[3] = 255;
        }
    }
}

void draw_with_chafa(FrameEncoder* e, const KitFrame& frame, const Placement& p, std::string& out) {
    fit_canvas(e, p);
    int width = FRAME_WIDTH, height = FRAME_HEIGHT;
    if (e->encoding == Encoding::SYMBOLS) {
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
    print_canvas(e, p, width, height, out);
}

// Draws e->pixels, width x height of RGBA, on the canvas and appends it.
void print_canvas(FrameEncoder* e, const Placement& p, int width, int height, std::string& out) {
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

// The sixteen colours drawn by the screen itself: each cell in the symbol
// and the two colours, out of those of the frame pixels under it, that
// draw it best. Chafa's choice, the nearest of the sixteen to a mix of
// colours, shows a red and grey dither in brown, a colour that no pixel
// has.

// How much the cell's mean colour counts beside its pixels: without it a
// dither of two colours would be drawn in the one of more pixels, cell
// by cell, in blotches.
constexpr long TONE_WEIGHT = 1;

// The EGA colour value of a terminal colour name (ega_colour_name's
// inverse for the sixteen): the three low bits with red and blue swapped.
uint16_t ega_value_of_name(int name) {
    const int low = ((name & 1) << 2) | (name & 2) | ((name & 4) >> 2);
    return static_cast<uint16_t>(name >= 8 ? low + 56 : low);
}

struct NameColours {
    int rgb[16][3];
    long distance[16][16];  // squared, between two names' colours
};

const NameColours& name_colours() {
    static const NameColours colours = [] {
        NameColours c{};
        for (int i = 0; i < 16; ++i) {
            const Rgb8 rgb = ega_colour(ega_value_of_name(i));
            c.rgb[i][0] = rgb.red;
            c.rgb[i][1] = rgb.green;
            c.rgb[i][2] = rgb.blue;
        }
        for (int i = 0; i < 16; ++i) {
            for (int k = 0; k < 16; ++k) {
                long d = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const long diff = c.rgb[i][ch] - c.rgb[k][ch];
                    d += diff * diff;
                }
                c.distance[i][k] = d;
            }
        }
        return c;
    }();
    return colours;
}

struct CellChoice {
    int symbol = 0;  // index in the set
    int fg = -1;     // names; -1 where the symbol shows no foreground
    int bg = -1;     // ... or no background
};

// The best symbol and colours for the cell whose pixels' names are names
// (width x height, rows top first). On the console the background is one
// of the eight dark colours: a cell of bright colours alone is drawn in
// full blocks, or with spaces alone in the dark colour of the same name.
CellChoice choose_cell(const std::vector<CellSymbol>& symbols, const uint8_t* names, int width,
                       int height, bool console) {
    const NameColours& nc = name_colours();
    const int n = width * height;
    long total[16] = {};
    long sum[3] = {};
    for (int i = 0; i < n; ++i) {
        ++total[names[i]];
        for (int ch = 0; ch < 3; ++ch) sum[ch] += nc.rgb[names[i]][ch];
    }
    int present[16], count = 0;
    int dark[16], dark_count = 0;
    for (int c = 0; c < 16; ++c) {
        if (total[c] == 0) continue;
        present[count++] = c;
        if (!console || c < 8) dark[dark_count++] = c;
    }
    // All bright on the console: full blocks, or where there are spaces
    // alone, the dark name of the most pixels' colour.
    const bool foreground_only = dark_count == 0 && symbols.size() > 1;
    if (dark_count == 0) {
        int most = present[0];
        for (int k = 0; k < count; ++k) {
            if (total[present[k]] > total[most]) most = present[k];
        }
        dark[dark_count++] = most - 8;
    }
    CellChoice best;
    long best_cost = -1;
    for (std::size_t s = 0; s < symbols.size(); ++s) {
        long covered[16] = {}, uncovered[16] = {};
        long covered_count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t name = names[y * width + x];
                if (symbol_covers(symbols[s], x, y, width, height)) {
                    ++covered[name];
                    ++covered_count;
                } else {
                    ++uncovered[name];
                }
            }
        }
        const long uncovered_count = n - covered_count;
        if (foreground_only && uncovered_count > 0) continue;
        // Each part's cost in each candidate colour.
        long fg_cost[16] = {}, bg_cost[16] = {};
        for (int k = 0; k < count; ++k) {
            for (int c = 0; c < count; ++c) {
                fg_cost[k] += covered[present[c]] * nc.distance[present[c]][present[k]];
            }
        }
        for (int k = 0; k < dark_count; ++k) {
            for (int c = 0; c < count; ++c) {
                bg_cost[k] += uncovered[present[c]] * nc.distance[present[c]][dark[k]];
            }
        }
        const int fg_choices = covered_count > 0 ? count : 1;
        const int bg_choices = uncovered_count > 0 ? dark_count : 1;
        for (int f = 0; f < fg_choices; ++f) {
            for (int b = 0; b < bg_choices; ++b) {
                long cost =
                    (covered_count > 0 ? fg_cost[f] : 0) + (uncovered_count > 0 ? bg_cost[b] : 0);
                long tone = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    long drawn = 0;
                    if (covered_count > 0) drawn += covered_count * nc.rgb[present[f]][ch];
                    if (uncovered_count > 0) drawn += uncovered_count * nc.rgb[dark[b]][ch];
                    const long diff = sum[ch] - drawn;
                    tone += diff * diff;
                }
                cost += TONE_WEIGHT * tone / n;
                if (best_cost < 0 || cost < best_cost) {
                    best_cost = cost;
                    best.symbol = static_cast<int>(s);
                    best.fg = covered_count > 0 ? present[f] : -1;
                    best.bg = uncovered_count > 0 ? dark[b] : -1;
                }
            }
        }
    }
    return best;
}

// The renditions a cell needs, as separate sequences (the console reads
// bold as a bright foreground); state holds what the terminal has.
struct Rendition {
    int fg = -1;  // -1: not known
    int bg = -1;
    int bold = -1;
};

void append_rendition(std::string& out, Rendition& state, const CellChoice& cell, bool console) {
    char text[16];
    if (cell.bg >= 0 && cell.bg != state.bg) {
        std::snprintf(text, sizeof text, "\x1b[%dm", cell.bg < 8 ? 40 + cell.bg : 92 + cell.bg);
        out += text;
        state.bg = cell.bg;
    }
    if (cell.fg >= 0 && cell.fg != state.fg) {
        if (console) {
            const int bold = cell.fg >= 8 ? 1 : 0;
            if (bold != state.bold) out += bold ? "\x1b[1m" : "\x1b[22m";
            state.bold = bold;
            std::snprintf(text, sizeof text, "\x1b[%dm", 30 + cell.fg % 8);
        } else {
            std::snprintf(text, sizeof text, "\x1b[%dm", cell.fg < 8 ? 30 + cell.fg : 82 + cell.fg);
        }
        out += text;
        state.fg = cell.fg;
    }
}

void draw_sixteen(FrameEncoder* e, const KitFrame& frame, const Placement& p, std::string& out) {
    const bool console = e->depth == ColourDepth::CONSOLE;
    uint8_t palette_names[KIT_PALETTE_SIZE];
    for (int i = 0; i < KIT_PALETTE_SIZE; ++i) {
        palette_names[i] = static_cast<uint8_t>(ega_colour_name(frame.palette[i]));
    }
    std::vector<uint8_t>& names = e->pixels;
    Rendition state;
    for (int row = 0; row < p.rows; ++row) {
        const int y0 = row * FRAME_HEIGHT / p.rows, y1 = (row + 1) * FRAME_HEIGHT / p.rows;
        append_cursor_move(out, p.row + row, p.column);
        for (int column = 0; column < p.columns; ++column) {
            const int x0 = column * FRAME_WIDTH / p.columns;
            const int x1 = (column + 1) * FRAME_WIDTH / p.columns;
            // A cell of more cells than the frame has pixels takes the
            // pixel it falls on.
            const int width = std::max(1, x1 - x0), height = std::max(1, y1 - y0);
            names.resize(static_cast<std::size_t>(width) * height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    names[y * width + x] = palette_names[frame.pixels[y0 + y][x0 + x] & 0x0F];
                }
            }
            const CellChoice cell =
                choose_cell(e->cell_symbols, names.data(), width, height, console);
            append_rendition(out, state, cell, console);
            append_utf8(out, e->cell_symbols[cell.symbol].code);
        }
    }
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

SymbolSet best_symbol_set(ColourDepth depth, bool utf8) {
    if (!utf8) return SymbolSet::SPACE;
    switch (depth) {
        case ColourDepth::CONSOLE:
            return SymbolSet::HALVES;  // all that its fonts have
        case ColourDepth::INDEXED_16:
            // The one-eighth blocks measure better, but stripe the balls
            // with slivers of a second colour.
            return SymbolSet::QUADRANTS;
        default:
            return SymbolSet::EIGHTHS;
    }
}

FrameEncoder* frame_encoder_create(Encoding encoding, ColourDepth depth, SymbolSet symbol_set) {
    if (depth == ColourDepth::CONSOLE && symbol_set > SymbolSet::HALVES) {
        symbol_set = SymbolSet::HALVES;
    }
    FrameEncoder* e = new FrameEncoder{encoding, depth, symbol_set, symbol_set_symbols(symbol_set)};
    int channels = encoding == Encoding::KITTY ? 3 : 4;
    e->pixels.resize(static_cast<std::size_t>(FRAME_WIDTH) * FRAME_HEIGHT * channels);
    if (encoding != Encoding::KITTY) {
        // The fallback term info has every sequence chafa can emit; what
        // the terminal supports was found out by asking it.
        e->term_info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
        e->symbols = make_symbols(e->cell_symbols);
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

bool frame_encoder_takes_rgb(Encoding encoding, ColourDepth depth) {
    return encoding != Encoding::SYMBOLS || depth == ColourDepth::DIRECT;
}

void frame_encoder_draw_rgb(FrameEncoder* e, const uint8_t* rgb, int width, int height,
                            const Placement& p, std::string& out) {
    if (p.columns < 1 || p.rows < 1 || !frame_encoder_takes_rgb(e->encoding, e->depth)) return;
    if (e->encoding == Encoding::KITTY) {
        append_cursor_move(out, p.row, p.column);
        kitty_image_append(out, rgb, width, height, p.columns, p.rows);
        return;
    }
    fit_canvas(e, p);
    int out_width = width, out_height = height;
    if (e->encoding == Encoding::SIXELS) {
        const SixelSize size = sixel_size(p);
        out_width = size.width;
        out_height = size.height;
    } else if (e->encoding == Encoding::ITERM2) {
        const CellSize cell = image_cell(e->encoding, p);
        out_width = p.columns * cell.width;
        out_height = p.rows * cell.height;
    }
    e->pixels.resize(static_cast<std::size_t>(out_width) * out_height * 4);
    rgb_scale_rgba(rgb, width, height, out_width, out_height, e->pixels.data());
    print_canvas(e, p, out_width, out_height, out);
}

void frame_encoder_draw(FrameEncoder* e, const KitFrame& frame, const Placement& p,
                        std::string& out) {
    if (p.columns < 1 || p.rows < 1) return;
    if (e->encoding == Encoding::SYMBOLS && sixteen_colours(e->depth)) {
        return draw_sixteen(e, frame, p, out);
    }
    if (e->encoding != Encoding::KITTY) return draw_with_chafa(e, frame, p, out);
    // The terminal scales the frame to the placement's cells itself.
    frame_rgb(frame, 3, e->pixels.data());
    append_cursor_move(out, p.row, p.column);
    kitty_image_append(out, e->pixels.data(), FRAME_WIDTH, FRAME_HEIGHT, p.columns, p.rows);
}

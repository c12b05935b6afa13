/*
 * Acts as a small terminal for tests: it replays escape sequences and UTF-8 symbols into a grid of
 * cells, paints that grid as RGB pixels, and turns such a picture into a palette frame.
 * read_symbol_cells keeps a cursor and a pen; apply_rendition changes the pen, and each symbol
 * copies the pen's colours into the cell under the cursor. symbol_cells_rgb then asks
 * symbol_covers, pixel by pixel, which of the two colours shows. Trouble in the stream does not
 * stop the reading: the latest problem stays in error, so a caller has to look there.
 */
#include "testing/symbol_cells.h"

#include <cstdlib>
#include <map>

#include "screen/cell_symbols.h"

namespace {

// The xterm palette's colour of entry 16 to 255: the 6 x 6 x 6 cube, then
// 24 greys.
void xterm_colour(int n, int rgb[3]) {
    // The greys run from 8 at entry 232 to 238 at entry 255.
    if (n >= 232) {
        rgb[0] = rgb[1] = rgb[2] = 8 + 10 * (n - 232);
        return;
    }
    const int levels[6] = {0, 95, 135, 175, 215, 255};
    // Entry 110 becomes 94, whose base-six digits 2, 3 and 4 pick the levels 135, 175 and 215.
    n -= 16;
    rgb[0] = levels[n / 36];
    rgb[1] = levels[n / 6 % 6];
    rgb[2] = levels[n % 6];
}

// The EGA colour of a terminal colour name: red and blue swapped in the
// three low bits, 56 and up bright.
void name_colour(int name, int rgb[3]) {
    // Name 1 has its bit 0 moved to bit 2 and becomes EGA 4; name 9 has the same low bits and
    // becomes 4 + 56 = 60.
    const int low = ((name & 1) << 2) | (name & 2) | ((name & 4) >> 2);
    const Rgb8 c = ega_colour(static_cast<uint16_t>(name >= 8 ? low + 56 : low));
    rgb[0] = c.red;
    rgb[1] = c.green;
    rgb[2] = c.blue;
}

// The rendition in force between symbols; -1 stands for a colour not set. Bold and inverse are
// kept as flags and worked into the colours only when a symbol is drawn, so it does not matter
// whether they come before or after the colour in the stream.
struct Pen {
    int fg[3] = {-1, -1, -1};
    int bg[3] = {-1, -1, -1};
    int fg_name = -1, bg_name = -1;
    int dim_fg = -1;  // the foreground's name when set as one of the first eight
    bool bold = false;
    bool inverse = false;
};

void set_rgb(int to[3], const int from[3]) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

void set_name(int rgb[3], int& name, int value) {
    name = value;
    name_colour(value, rgb);
}

// Applies one SGR sequence's parameters; false for one not understood.
bool apply_rendition(Pen& pen, const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
        const int p = n[k];
        if (p == 0) {
            pen = Pen{};
        } else if (p == 1) {
            pen.bold = true;
        } else if (p == 22) {
            pen.bold = false;
        } else if (p == 7) {
            pen.inverse = true;
        } else if (p == 27) {
            pen.inverse = false;
        } else if (p == 39) {
            pen.fg[0] = pen.fg[1] = pen.fg[2] = pen.fg_name = pen.dim_fg = -1;
        } else if (p == 49) {
            pen.bg[0] = pen.bg[1] = pen.bg[2] = pen.bg_name = -1;
        } else if (p >= 30 && p <= 37) {
            // Remembered apart from fg_name so that bold can brighten it later. The bright names,
            // the RGB and indexed colours and the default all clear dim_fg, and bold then leaves
            // them as they are.
            pen.dim_fg = p - 30;
            set_name(pen.fg, pen.fg_name, p - 30);
        } else if (p >= 90 && p <= 97) {
            pen.dim_fg = -1;
            set_name(pen.fg, pen.fg_name, p - 90 + 8);
        } else if (p >= 40 && p <= 47) {
            set_name(pen.bg, pen.bg_name, p - 40);
        } else if (p >= 100 && p <= 107) {
            set_name(pen.bg, pen.bg_name, p - 100 + 8);
        } else if ((p == 38 || p == 48) && k + 4 < n.size() && n[k + 1] == 2) {
            int rgb[3] = {n[k + 2], n[k + 3], n[k + 4]};
            set_rgb(p == 38 ? pen.fg : pen.bg, rgb);
            (p == 38 ? pen.fg_name : pen.bg_name) = -1;
            if (p == 38) pen.dim_fg = -1;
            // The loop's own step takes the fifth parameter: 38;2;r;g;b is five in all.
            k += 4;
        } else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
            int rgb[3];
            // The first sixteen entries get the named colours' RGB, but the name stays -1, so a
            // test can tell 38;5;1 from 31.
            if (n[k + 2] < 16) {
                name_colour(n[k + 2], rgb);
            } else {
                xterm_colour(n[k + 2], rgb);
            }
            set_rgb(p == 38 ? pen.fg : pen.bg, rgb);
            (p == 38 ? pen.fg_name : pen.bg_name) = -1;
            if (p == 38) pen.dim_fg = -1;
            k += 2;
        } else {
            // Parameters ahead of this one have already changed the pen.
            return false;
        }
    }
    return true;
}

}  // namespace

SymbolCells read_symbol_cells(const std::string& s, int origin_row, int origin_column, int rows,
                              int columns) {
    SymbolCells cells;
    cells.rows = rows;
    cells.columns = columns;
    cells.cells.resize(static_cast<std::size_t>(rows) * columns);
    Pen pen;
    int row = 0, column = 0;  // 0-based, on the terminal
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            // A sequence ends at its first byte from 0x40 to 0x7E. If the text stops before one,
            // final becomes '?', which is reported below as an unknown sequence.
            std::size_t end = i + 2;
            while (end < s.size() && !(s[end] >= 0x40 && s[end] <= 0x7E)) ++end;
            const std::string params = s.substr(i + 2, end - i - 2);
            const char final = end < s.size() ? s[end] : '?';
            i = end + 1;
            if (!params.empty() && params[0] == '?') continue;  // modes
            std::vector<int> n;
            // The bound is <= so that an empty list still yields one 0: a bare "m" is then a
            // reset, and "1;" gives 1 and 0. It also means that n[0] exists below.
            for (std::size_t at = 0; at <= params.size();) {
                std::size_t semi = params.find(';', at);
                if (semi == std::string::npos) semi = params.size();
                n.push_back(std::atoi(params.substr(at, semi - at).c_str()));
                at = semi + 1;
            }
            if (final == 'H') {
                row = n[0] - 1;
                column = n.size() > 1 ? n[1] - 1 : 0;
            } else if (final == 'm') {
                if (!apply_rendition(pen, n)) cells.error = "rendition " + params;
            } else if (final != 'J') {
                cells.error = "sequence " + params + final;
            }
            continue;
        }
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length and the top bits, and each byte after it adds six more:
        // E2 96 88 goes from 0x2 to 0x96 to 0x2588.
        uint32_t code = lead;
        int length = 1;
        if (lead >= 0xF0) {
            code = lead & 0x07;
            length = 4;
        } else if (lead >= 0xE0) {
            code = lead & 0x0F;
            length = 3;
        } else if (lead >= 0xC0) {
            code = lead & 0x1F;
            length = 2;
        }
        for (int k = 1; k < length && i + k < s.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += length;
        bool found = false;
        cell_symbol(code, found);
        if (!found) cells.error = "symbol " + std::to_string(code);
        // From terminal to picture: with the origin at (2, 4), a symbol at (3, 10) belongs to cell
        // (1, 6).
        const int r = row - origin_row, c = column - origin_column;
        if (r >= 0 && r < rows && c >= 0 && c < columns) {
            SymbolCell& cell = cells.cells[r * columns + c];
            cell.code = code;
            int fg_name = pen.fg_name;
            int fg[3];
            set_rgb(fg, pen.fg);
            // Bold over 31 gives name 9, the same as 91 sets directly. This comes before the
            // inverse swap, so that under inverse the brightened colour ends up as the background.
            if (pen.bold && pen.dim_fg >= 0) {
                fg_name = pen.dim_fg + 8;
                name_colour(fg_name, fg);
            }
            set_rgb(pen.inverse ? cell.bg_rgb : cell.fg_rgb, fg);
            set_rgb(pen.inverse ? cell.fg_rgb : cell.bg_rgb, pen.bg);
            cell.fg_name = pen.inverse ? pen.bg_name : fg_name;
            cell.bg_name = pen.inverse ? fg_name : pen.bg_name;
        } else {
            cells.error = "drawn outside the picture";
        }
        ++column;
    }
    return cells;
}

// Both edges use one formula, so a cell ends where the next begins and the cells cover the frame
// without gap or overlap even when the division leaves a remainder. With 100 columns over 640
// pixels, column 1 is [6, 12) and column 2 is [12, 19), one pixel wider.
CellPixels cell_pixels(int row, int column, int rows, int columns) {
    return {column * KIT_SCREEN_WIDTH / columns, (column + 1) * KIT_SCREEN_WIDTH / columns,
            row * KIT_SCREEN_HEIGHT / rows, (row + 1) * KIT_SCREEN_HEIGHT / rows};
}

std::vector<uint8_t> symbol_cells_rgb(const SymbolCells& cells) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(KIT_SCREEN_WIDTH) * KIT_SCREEN_HEIGHT * 3);
    for (int r = 0; r < cells.rows; ++r) {
        for (int c = 0; c < cells.columns; ++c) {
            const SymbolCell& cell = cells.at(r, c);
            bool found = false;
            const CellSymbol symbol = cell_symbol(cell.code, found);
            const CellPixels p = cell_pixels(r, c, cells.rows, cells.columns);
            for (int y = p.y0; y < p.y1; ++y) {
                for (int x = p.x0; x < p.x1; ++x) {
                    const bool fg =
                        symbol_covers(symbol, x - p.x0, y - p.y0, p.x1 - p.x0, p.y1 - p.y0);
                    // Colours not set are painted black, so a cell that nothing was drawn in is
                    // black whatever its symbol covers.
                    const int* colour = fg ? cell.fg_rgb : cell.bg_rgb;
                    uint8_t* out = &rgb[(static_cast<std::size_t>(y) * KIT_SCREEN_WIDTH + x) * 3];
                    for (int i = 0; i < 3; ++i)
                        out[i] = static_cast<uint8_t>(colour[i] < 0 ? 0 : colour[i]);
                }
            }
        }
    }
    return rgb;
}

// A wrong size leaves the frame untouched, but a false from a later check leaves it partly filled.
bool frame_from_rgb(const std::vector<uint8_t>& rgb, KitFrame& frame) {
    if (rgb.size() != static_cast<std::size_t>(KIT_SCREEN_WIDTH) * KIT_SCREEN_HEIGHT * 3) {
        return false;
    }
    // Indices are given out in the order colours first appear, from the top-left pixel on. They
    // need not match those the picture was drawn with, so compare frames by colour and not by
    // index.
    std::map<uint16_t, uint8_t> index;
    frame = KitFrame{};
    for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) {
            const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * KIT_SCREEN_WIDTH + x) * 3];
            // Each channel is 0, 0x55, 0xAA or 0xFF: its two-thirds bit and
            // its third bit.
            uint16_t value = 0;
            const int bit[3] = {2, 1, 0};  // red, green, blue
            for (int ch = 0; ch < 3; ++ch) {
                if (p[ch] % 0x55 != 0) return false;
                // Level 2 (0xAA) sets only the two-thirds bit, level 1 (0x55) only the third bit,
                // level 3 both. The colour AA5500 gives 4 + 16 = 20.
                const int level = p[ch] / 0x55;
                if (level & 2) value |= static_cast<uint16_t>(1u << bit[ch]);
                if (level & 1) value |= static_cast<uint16_t>(8u << bit[ch]);
            }
            auto it = index.find(value);
            if (it == index.end()) {
                if (index.size() == KIT_PALETTE_SIZE) return false;
                const uint8_t i = static_cast<uint8_t>(index.size());
                frame.palette[i] = value;
                it = index.emplace(value, i).first;
            }
            frame.pixels[y][x] = it->second;
        }
    }
    return true;
}

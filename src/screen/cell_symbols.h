// The symbols that cells are drawn with, each with the part of the cell
// that its foreground covers: the block elements, the sextants and the
// space. The screen's own sixteen-colour drawing picks from them, chafa is
// given the same ones, and a test reads the output back by them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A cell is divided into 8 columns and 24 rows: every block element is
// whole eighths of it, a sextant whole halves and thirds.
inline constexpr int SYMBOL_GRID_COLUMNS = 8;
inline constexpr int SYMBOL_GRID_ROWS = 24;

struct CellSymbol {
    uint32_t code = 0x20;  // Unicode code point
    // Bit x of rows[y]: the foreground covers grid column x of grid row y
    // (row 0 at the top).
    uint8_t rows[SYMBOL_GRID_ROWS] = {};
};

// The sets to choose from, each holding the ones before it (but ASCII).
enum class SymbolSet {
    SPACE,      // spaces alone: one colour a cell, in any character set
    HALVES,     // the full block and the four half blocks
    QUADRANTS,  // and the ten quadrant blocks
    EIGHTHS,    // and the one-eighth blocks: every block element but the shades
    SEXTANTS,   // and the sixty sextants, which not every font has
};

const char* symbol_set_name(SymbolSet set);

// The set's symbols, the space first and then the full block (where the
// set has it), so that a choice between equals falls on the simplest.
std::vector<CellSymbol> symbol_set_symbols(SymbolSet set);

// The symbol of a code point, if it is one of the above (found false
// otherwise).
CellSymbol cell_symbol(uint32_t code, bool& found);

// Whether the symbol's foreground covers the pixel (x, y) of a cell of
// width x height pixels: the grid square under the pixel's centre.
inline bool symbol_covers(const CellSymbol& symbol, int x, int y, int width, int height) {
    const int gx = (2 * x + 1) * SYMBOL_GRID_COLUMNS / (2 * width);
    const int gy = (2 * y + 1) * SYMBOL_GRID_ROWS / (2 * height);
    return (symbol.rows[gy] >> gx) & 1;
}

// The code point in UTF-8.
void append_utf8(std::string& out, uint32_t code);

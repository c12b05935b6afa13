// Reads the screen's symbols back: the cells that a stream of symbol
// output leaves on a terminal, each with its symbol and the colours it
// shows, and the frame they draw, pixel by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

struct SymbolCell {
    uint32_t code = 0;  // 0: nothing drawn here
    // The colours as RGB, and for the sixteen colours their names (0 to
    // 15 in the terminal's order; bold counts as bright, as on the Linux
    // console); -1 where not set.
    int fg_rgb[3] = {-1, -1, -1};
    int bg_rgb[3] = {-1, -1, -1};
    int fg_name = -1;
    int bg_name = -1;
};

struct SymbolCells {
    int rows = 0;
    int columns = 0;
    std::vector<SymbolCell> cells;  // rows x columns, from the picture's top-left cell
    std::string error;              // a sequence or symbol not understood

    const SymbolCell& at(int row, int column) const { return cells[row * columns + column]; }
};

// The cells of a picture of rows x columns cells whose top-left cell is
// (row, column), 0-based, from the terminal output out.
SymbolCells read_symbol_cells(const std::string& out, int row, int column, int rows, int columns);

// The frame pixels under a cell: columns [x0, x1) and rows [y0, y1), top
// row 0, as the screen divides the frame among its cells.
struct CellPixels {
    int x0, x1, y0, y1;
};
CellPixels cell_pixels(int row, int column, int rows, int columns);

// The frame as the cells draw it: 640 x 350 RGB, top row first, each pixel
// in the colour of the symbol's part over it.
std::vector<uint8_t> symbol_cells_rgb(const SymbolCells& cells);

// The screen's frame from a picture of it, 640 x 350 RGB: every colour an
// EGA colour, the palette those that occur. False when it is not one.
bool frame_from_rgb(const std::vector<uint8_t>& rgb, KitFrame& frame);

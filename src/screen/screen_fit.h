// Where the picture goes on the terminal: the largest 4:3 rectangle of
// whole cells (the shape of the EGA monitor) that fits, centered.
#pragma once

#include "terminal/terminal_reply.h"

struct CellSize {
    int width = 0;  // pixels
    int height = 0;
};

// Used when the terminal tells nothing of its pixels, neither in the
// window size nor in a reply: pixel modes draw this large, and symbols
// take the usual cell that is twice as high as wide, so that the picture
// is 4:3 only where the terminal's cells have that shape.
inline constexpr CellSize ASSUMED_CELL{10, 20};

// The cell size that the terminal's replies tell, for the window of
// columns x rows cells that it had when it answered: the reply to CSI 16 t,
// else the text area of the reply to CSI 14 t over the cells; 0 x 0 when
// neither says anything plausible.
CellSize reported_cell_size(const TerminalReplies& replies, int columns, int rows);

// The cell size from the window size in pixels (when the terminal fills it
// in plausibly), else the reported one, else ASSUMED_CELL.
CellSize cell_size(int columns, int rows, int pixel_width, int pixel_height, CellSize reported);

// The same with the cell size that the replies tell for this window.
CellSize cell_size(int columns, int rows, int pixel_width, int pixel_height,
                   const TerminalReplies& replies);

struct Placement {
    int column = 0;   // the top-left cell, 0-based
    int row = 0;      //
    int columns = 0;  // size in cells; 0 when nothing fits
    int rows = 0;
    int pixel_width = 0;  // columns and rows times the cell size
    int pixel_height = 0;
};

// The picture within columns x rows cells of the given size, never in the
// last row (writing there scrolls some terminals), and no larger than
// max_width x max_height pixels where those are not 0 (terminals refuse
// sixel images beyond their limit). Its height in rows is the one nearest
// to 3/4 of its width.
Placement fit_picture(int columns, int rows, CellSize cell, int max_width, int max_height);

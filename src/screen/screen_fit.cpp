/*
 * Works in two steps without keeping any state: pixel reports become a cell size, and a cell size
 * becomes the picture's centered rectangle.
 */
#include "screen/screen_fit.h"

namespace {

// Some terminals report window sizes of 32768 pixels and more, or sizes
// smaller than the number of cells: neither is a real window.
bool plausible(int pixels, int cells) { return cells > 0 && pixels >= cells && pixels < 32768; }

}  // namespace

CellSize reported_cell_size(const TerminalReplies& replies, int columns, int rows) {
    // Width and height are taken from one source together; if either is out of range, both are
    // dropped.
    if (replies.cell_width > 0 && replies.cell_height > 0 && replies.cell_width < 1000 &&
        replies.cell_height < 1000) {
        return {replies.cell_width, replies.cell_height};
    }
    if (plausible(replies.text_width, columns) && plausible(replies.text_height, rows)) {
        // plausible() has ruled out zero cells and fewer pixels than cells, so each quotient is at
        // least 1.
        return {replies.text_width / columns, replies.text_height / rows};
    }
    return {0, 0};
}

CellSize cell_size(int columns, int rows, int pixel_width, int pixel_height, CellSize reported) {
    if (plausible(pixel_width, columns) && plausible(pixel_height, rows)) {
        return {pixel_width / columns, pixel_height / rows};
    }
    // A reported size of 0 x 0 means unknown and falls through.
    if (reported.width > 0 && reported.height > 0) return reported;
    return ASSUMED_CELL;
}

CellSize cell_size(int columns, int rows, int pixel_width, int pixel_height,
                   const TerminalReplies& replies) {
    return cell_size(columns, rows, pixel_width, pixel_height,
                     reported_cell_size(replies, columns, rows));
}

Placement fit_picture(int columns, int rows, CellSize cell, int max_width, int max_height) {
    Placement p;
    int usable_rows = rows - 1;
    if (columns < 1 || usable_rows < 1 || cell.width < 1 || cell.height < 1) return p;
    // Fewer columns never need more rows, so the first width that passes is the largest.
    for (int c = columns; c >= 1; --c) {
        long width = static_cast<long>(c) * cell.width;
        if (max_width > 0 && width > max_width) continue;
        // The whole number of rows nearest to 3/4 of the width, halves up.
        long r = (width * 3 + 2L * cell.height) / (4L * cell.height);
        if (r < 1) r = 1;
        if (r > usable_rows) continue;
        if (max_height > 0 && r * cell.height > max_height) continue;
        p.columns = c;
        p.rows = static_cast<int>(r);
        p.column = (columns - p.columns) / 2;
        // An odd spare row goes below: 38 of 49 rows start at row 5.
        p.row = (usable_rows - p.rows) / 2;
        p.pixel_width = p.columns * cell.width;
        p.pixel_height = p.rows * cell.height;
        return p;
    }
    return p;
}

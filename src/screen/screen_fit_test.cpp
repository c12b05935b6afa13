#include "screen/screen_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string describe(const Placement& p) {
    return std::to_string(p.columns) + "x" + std::to_string(p.rows) + " at " +
           std::to_string(p.column) + "," + std::to_string(p.row) + " " +
           std::to_string(p.pixel_width) + "x" + std::to_string(p.pixel_height) + "px";
}

TEST(FitPicture, LargestFourToThreeCenteredAboveTheLastRow) {
    // Worked out by hand: with c columns of width w the height is the whole
    // number of rows nearest to 3/4 c w / h; the widest c whose rows fit in
    // all rows but the last wins.
    const struct {
        int columns, rows;
        CellSize cell;
        int max_width, max_height;
        const char* expected;
    } cases[] = {
        // 23 rows of 20 px hold 460 px, 3/4 of 613 px: 62 columns (620 px,
        // 23.25 rows); 63 would need 23.6, so 24 rows.
        {80, 24, {10, 20}, 0, 0, "62x23 at 9,0 620x460px"},
        // 49 rows: 131 columns give 49.1 rows; 132 give 49.5, rounded up to 50.
        {160, 50, {10, 20}, 0, 0, "131x49 at 14,0 1310x980px"},
        // Wide and low: the height decides.
        {200, 24, {10, 20}, 0, 0, "62x23 at 69,0 620x460px"},
        // Narrow and high: the width decides, centered in the 99 free rows.
        {20, 100, {10, 20}, 0, 0, "20x8 at 0,45 200x160px"},
        // Square cells.
        {100, 40, {8, 8}, 0, 0, "52x39 at 24,0 416x312px"},
        // 120 x 40 cells after a resize.
        {120, 40, {10, 20}, 0, 0, "105x39 at 7,0 1050x780px"},
        // A sixel limit of 1000 x 1000 px: 100 columns (1000 px) and 37.5,
        // so 38, rows (760 px), centered in 49 free rows.
        {160, 50, {10, 20}, 1000, 1000, "100x38 at 30,5 1000x760px"},
        // A limit of 400 x 300: 40 columns, exactly 15 rows.
        {80, 24, {10, 20}, 400, 300, "40x15 at 20,4 400x300px"},
        // A height limit that binds: 500 px hold 25 rows; 67 columns give
        // 25.1 rows, rounded to 25, and 68 give 25.5, rounded up to 26.
        {200, 60, {10, 20}, 0, 500, "67x25 at 66,17 670x500px"},
        // Nothing fits: a terminal of one row, or no columns.
        {80, 1, {10, 20}, 0, 0, "0x0 at 0,0 0x0px"},
        {0, 24, {10, 20}, 0, 0, "0x0 at 0,0 0x0px"},
        // Tiny but possible: 3/4 of 2 columns of 10 px is 15 px, one row.
        {2, 2, {10, 20}, 0, 0, "2x1 at 0,0 20x20px"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " cells of " +
                     std::to_string(c.cell.width) + "x" + std::to_string(c.cell.height));
        EXPECT_EQ(describe(fit_picture(c.columns, c.rows, c.cell, c.max_width, c.max_height)),
                  c.expected);
    }
}

TEST(CellSize, WindowPixelsThenReplyThenAssumed) {
    TerminalReplies none;
    TerminalReplies reply;
    reply.cell_width = 9;
    reply.cell_height = 18;
    TerminalReplies text_area;  // the reply to CSI 14 t alone
    text_area.text_width = 654;
    text_area.text_height = 408;
    TerminalReplies small_area;
    small_area.text_width = 40;
    small_area.text_height = 12;
    TerminalReplies both = text_area;
    both.cell_width = 9;
    both.cell_height = 18;
    const struct {
        const char* name;
        int columns, rows, width, height;
        const TerminalReplies& replies;
        int cell_width, cell_height;
    } cases[] = {
        {"window pixels", 80, 24, 800, 480, reply, 10, 20},
        {"window pixels, rounded down", 80, 24, 647, 400, none, 8, 16},
        {"no window pixels", 80, 24, 0, 0, reply, 9, 18},
        {"nonsense window pixels", 80, 24, 65535, 65535, reply, 9, 18},
        {"fewer pixels than cells", 80, 24, 40, 12, none, 10, 20},
        {"nothing known", 80, 24, 0, 0, none, 10, 20},
        // The text area over the cells, rounded down: 654 / 80, 408 / 24.
        {"text area", 80, 24, 0, 0, text_area, 8, 17},
        {"the cell size before the text area", 80, 24, 0, 0, both, 9, 18},
        {"window pixels before the text area", 80, 24, 800, 480, text_area, 10, 20},
        {"a text area smaller than the cells", 80, 24, 0, 0, small_area, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CellSize cell = cell_size(c.columns, c.rows, c.width, c.height, c.replies);
        EXPECT_EQ(cell.width, c.cell_width);
        EXPECT_EQ(cell.height, c.cell_height);
    }
}

}  // namespace

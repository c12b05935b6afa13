// The sixteen-colour symbols of every sample scene's screen, read back
// cell by cell: no cell shows a colour that none of its pixels has.
#include <chafa.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "screen/frame_encoder.h"
#include "testing/read_png.h"
#include "testing/symbol_cells.h"

namespace {

// Draws each sample picture as terminal symbols in the two sixteen-colour depths at three
// placements, parses the escape output back into cells, and holds each cell against the frame
// pixels beneath it. Two faults are counted per drawing: a visible foreground or background colour
// that no pixel of the cell has, and a mostly pale blue cell that shows neither pale colour.
// Colours are compared by their terminal name, 0 to 15, so palette entries that share a name count
// as the same colour.
const char* const SCENES[] = {"chrome", "crowd",  "eclipse", "glow",
                              "lights", "mirror", "mirrors", "shadow"};

// Terminal colour names.
constexpr int LIGHT_BLUE = 12, LIGHT_CYAN = 14;

TEST(ScreenSixteenColours, EveryCellInColoursOfItsOwnPixels) {
    chafa_set_n_threads(1);
    // An 80 x 24 terminal, a 160 x 50 one, and a small one whose cells
    // hold many pixels.
    const Placement placements[] = {
        {9, 0, 62, 23, 620, 460}, {13, 0, 133, 49, 1330, 980}, {0, 0, 20, 7, 200, 140}};
    for (const char* scene : SCENES) {
        PngPixels png = read_png(std::string(SCENES_DIR) + "/" + scene + "-screen.png");
        auto frame = std::make_unique<KitFrame>();
        // A picture that cannot be read or converted ends the whole test here, so the scenes after
        // it are not drawn.
        ASSERT_TRUE(png.ok && frame_from_rgb(png.rgb, *frame)) << scene;
        for (ColourDepth depth : {ColourDepth::INDEXED_16, ColourDepth::CONSOLE}) {
            for (const Placement& p : placements) {
                SCOPED_TRACE(std::string(scene) + " " + colour_depth_name(depth) + " " +
                             std::to_string(p.columns) + " x " + std::to_string(p.rows));
                // A new encoder for each drawing, so that nothing kept from an earlier frame can
                // shorten the output: the reader needs every cell in it.
                FrameEncoder* e = frame_encoder_create(Encoding::SYMBOLS, depth);
                std::string out;
                frame_encoder_draw(e, *frame, p, out);
                frame_encoder_destroy(e);
                const SymbolCells cells =
                    read_symbol_cells(out, p.row, p.column, p.rows, p.columns);
                ASSERT_EQ(cells.error, "");
                int wrong = 0, grey_blue = 0;
                for (int r = 0; r < p.rows; ++r) {
                    for (int c = 0; c < p.columns; ++c) {
                        const SymbolCell& cell = cells.at(r, c);
                        const CellPixels px = cell_pixels(r, c, p.rows, p.columns);
                        bool found = false;
                        const CellSymbol symbol = cell_symbol(cell.code, found);
                        bool has[16] = {};
                        bool fg_shown = false, bg_shown = false;
                        int pale = 0, pixels = 0;
                        for (int y = px.y0; y < px.y1; ++y) {
                            for (int x = px.x0; x < px.x1; ++x) {
                                // The set of names must be complete before any colour is judged,
                                // hence a pass of its own over the cell.
                                has[ega_colour_name(frame->palette[frame->pixels[y][x]])] = true;
                            }
                        }
                        for (int y = px.y0; y < px.y1; ++y) {
                            for (int x = px.x0; x < px.x1; ++x) {
                                // The symbol is asked with offsets inside the cell and the cell's
                                // own size, since cells differ in size between placements.
                                const bool fg = symbol_covers(symbol, x - px.x0, y - px.y0,
                                                              px.x1 - px.x0, px.y1 - px.y0);
                                (fg ? fg_shown : bg_shown) = true;
                                const int name =
                                    ega_colour_name(frame->palette[frame->pixels[y][x]]);
                                pale += name == LIGHT_BLUE || name == LIGHT_CYAN;
                                ++pixels;
                            }
                        }
                        // A colour that covers no pixel cannot be wrong: a blank cell is judged by
                        // its background alone. The test for a negative name must come first, as
                        // it guards the index into has.
                        const bool fg_right = !fg_shown || (cell.fg_name >= 0 && has[cell.fg_name]);
                        const bool bg_right = !bg_shown || (cell.bg_name >= 0 && has[cell.bg_name]);
                        // The pale top of a blue ball: a cell mostly of light
                        // blue or light cyan shows one of them, never greys
                        // alone.
                        auto pale_name = [](int n) { return n == LIGHT_BLUE || n == LIGHT_CYAN; };
                        // More than half must be pale: of 200 pixels, 101 are enough and 100 are
                        // not.
                        if (2 * pale > pixels && !(fg_shown && pale_name(cell.fg_name)) &&
                            !(bg_shown && pale_name(cell.bg_name))) {
                            ++grey_blue;
                        }
                        if (!fg_right || !bg_right) {
                            // Every wrong cell is counted, but only the first three of a drawing
                            // are described.
                            if (++wrong <= 3) {
                                ADD_FAILURE() << "cell " << r << ", " << c << ": " << cell.fg_name
                                              << " on " << cell.bg_name;
                            }
                        }
                    }
                }
                EXPECT_EQ(wrong, 0);
                EXPECT_EQ(grey_blue, 0) << "cells of light blue or light cyan drawn without them";
            }
        }
    }
}

}  // namespace

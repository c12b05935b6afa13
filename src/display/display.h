// The display: the graphics bracket around every drawing, and image
// pixels shown as dithered 2 x 2 cells, through a kit.
#pragma once

#include <cstdint>

#include "kit/kit.h"

// The EGA colour values loaded into colour indices 0 to 15. In an index,
// bit 0 stands for blue, bit 1 for green and bit 2 for red at two thirds,
// and bit 3 adds a third to all three.
extern const uint16_t CELL_PALETTE[16];

// Switch to the graphics screen with CELL_PALETTE loaded, and back to text.
void enter_graphics(FrameKit& kit);
void leave_graphics(FrameKit& kit);

// One image pixel (x 0 to 319, y 0 to 174, intensities 0 to 255) as a
// dithered cell of 2 x 2 screen pixels.
void plot_cell(FrameKit& kit, int16_t x, int16_t y, int16_t red, int16_t green, int16_t blue);

// The dither level, 0 to 8, of one intensity: v / 29 over 0 to 255, and
// (v / 29) mod 9 in 16-bit arithmetic beyond; an intensity whose level would
// be negative (-29 and below) gives 0.
int16_t channel_level(int16_t v);

// The kit's frame as terminal output, in one of the encodings.
//
// Symbols, sixels and iTerm2 images are made by libchafa; kitty images by
// our own encoder (kitty_image.h), because chafa sends every kitty frame
// as a new uncompressed image. Symbols come in the colours the terminal
// has: 24-bit or the 256 of the xterm palette, whose colour cube holds
// each screen colour within a tenth (chafa's canvas modes); the
// terminal's own sixteen colours, each screen colour as the one of the
// same name (the screen's palette is the EGA's, the classic sixteen in
// another order), every cell in two of the colours of its own pixels
// (drawn here, not by chafa); on the Linux console the same on its eight
// backgrounds, in the only block symbols its fonts have; or the
// foreground and background alone (chafa). Where the terminal has no
// UTF-8, in spaces alone, all ASCII.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "screen/cell_symbols.h"
#include "screen/screen_fit.h"
#include "terminal/terminal_query.h"

struct FrameEncoder;

// The symbols that draw a colour depth best, as measured on the sample
// scenes (HACKING.md): spaces alone without UTF-8; the halves on the
// console, whose fonts have no others.
SymbolSet best_symbol_set(ColourDepth depth, bool utf8);

// An encoder for the colour depth (of symbols) in the given symbols, by
// default best_symbol_set(depth, true). The console never gets more than
// the halves.
FrameEncoder* frame_encoder_create(Encoding encoding, ColourDepth depth, SymbolSet symbol_set);
inline FrameEncoder* frame_encoder_create(Encoding encoding,
                                          ColourDepth depth = ColourDepth::DIRECT) {
    return frame_encoder_create(encoding, depth, best_symbol_set(depth, true));
}
void frame_encoder_destroy(FrameEncoder* encoder);

// Appends the bytes that draw the frame over the placement's cells: cursor
// moves and the picture. Nothing when the placement is empty. Not safe to
// use one encoder from two threads at once.
void frame_encoder_draw(FrameEncoder* encoder, const KitFrame& frame, const Placement& placement,
                        std::string& out);

// Whether an encoding and colour depth show a picture's own colours: an
// image (kitty, sixels, iTerm2), or symbols in 24-bit colour.
bool frame_encoder_takes_rgb(Encoding encoding, ColourDepth depth);

// Appends the bytes that draw a picture of width x height pixels of RGB in
// its own colours over the placement's cells, as frame_encoder_draw draws
// the frame: for an encoder that frame_encoder_takes_rgb; others draw
// nothing.
void frame_encoder_draw_rgb(FrameEncoder* encoder, const uint8_t* rgb, int width, int height,
                            const Placement& placement, std::string& out);

// The frame scaled to width x height pixels of RGBA (opaque), each pixel
// taking the colour of the frame pixel it falls on.
void frame_scale_rgba(const KitFrame& frame, int width, int height, uint8_t* out);

// Whether every pixel shows black (EGA value 0), as the frame does when
// graphics mode is entered.
bool frame_is_black(const KitFrame& frame);

// The terminal's colour (0 to 15, in the terminal's order: black, red,
// green, yellow, blue, magenta, cyan, white, then the bright ones) of the
// same name as an EGA colour value: exact for the screen's sixteen
// colours and the EGA's brown (yellow), the nearest of them for any other.
int ega_colour_name(uint16_t value);

// The sixel image for a placement: the largest 4:3 picture within its
// pixels whose height is a whole number of sixel bands (six rows), since
// chafa drops a band that is not full.
struct SixelSize {
    int width = 0;
    int height = 0;
};
SixelSize sixel_size(const Placement& placement);

// The sequences that set a black background in a colour depth, so that the
// screen is cleared to the picture's black: the terminal's own black where
// it has only its own colours, its default background where it has none.
const char* black_background(ColourDepth depth);

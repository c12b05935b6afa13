// The kit's frame as terminal output, in one of the encodings.
//
// Symbols, sixels and iTerm2 images are made by libchafa; kitty images by
// our own encoder (kitty_image.h), because chafa sends every kitty frame
// as a new uncompressed image.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "kit/screen_fit.h"
#include "terminal/terminal_query.h"

struct FrameEncoder;

FrameEncoder* frame_encoder_create(Encoding encoding);
void frame_encoder_destroy(FrameEncoder* encoder);

// Appends the bytes that draw the frame over the placement's cells: cursor
// moves and the picture. Nothing when the placement is empty. Not safe to
// use one encoder from two threads at once.
void frame_encoder_draw(FrameEncoder* encoder, const KitFrame& frame, const Placement& placement,
                        std::string& out);

// The frame scaled to width x height pixels of RGBA (opaque), each pixel
// taking the colour of the frame pixel it falls on.
void frame_scale_rgba(const KitFrame& frame, int width, int height, uint8_t* out);

// Whether every pixel shows black (EGA value 0), as the frame does when
// graphics mode is entered.
bool frame_is_black(const KitFrame& frame);

// The Draw command.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "kit/kit.h"
#include "terminal/console.h"

// Draws the first object_count objects of slots as an image of width x
// height pixels (the size the display check set), in 16 interleaved
// passes on kit, optionally storing it in an image data file.
//
// Asks whether to store the picture (the key is shown) and, on y or Y, for
// the file's name, one word of the answers in. Every pixel is traced, put
// into the file and shown as its dithered cell before the next one is
// begun; a waiting key stops the drawing before the next pixel. The file
// is closed, the keys typed meanwhile are discarded, and the picture stays
// until one more key is pressed. Prints its own prompts and messages; a
// file that cannot be made ends the command before anything is drawn, and
// a file that did not take every pixel is reported once the text screen is
// back.
void draw_field(FrameKit& kit, const FieldObject* slots, int16_t object_count, int16_t width,
                int16_t height, AnswerStream& in = standard_answers());

// An image data file shown on the graphics screen: the viewer's drawing,
// which the PNG of the screen repeats in memory.
#pragma once

#include <cstdint>

#include "image_file/image_file.h"
#include "kit/kit.h"

// Draws the pixels of an open image file, from where its reader stands, as
// cells on a screen of screen_width x screen_height image pixels: the
// header's rows up to screen_height, each up to screen_width columns. Of a
// row wider than the screen the rest is read and passed over, so that every
// row shown is the file's own. Before each row the drawing pauses
// (kit_pause), and a key that key_waiting says is waiting (it must not take
// it) stops the drawing; without key_waiting it runs to its end.
void draw_image_rows(FrameKit& kit, ImageFile* file, int16_t screen_width, int16_t screen_height,
                     bool (*key_waiting)() = nullptr);

// The Draw command.
#pragma once

#include <cstdint>

#include "field/field.h"

// Draws the first object_count objects of slots as an image of width x
// height pixels (the size the display check set), in 16 interleaved
// passes, optionally storing it in an image data file.
void draw_field(const FieldObject* slots, int16_t object_count, int16_t width, int16_t height);

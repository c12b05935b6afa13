// The dialogue around graphics mode that the tracer and the viewer share:
// the check for a screen to draw on before it, and the key that ends a
// picture.
#pragma once

#include <cstdint>

#include "kit/kit.h"

// Asks whether the display is there and checks the graphics kit. Gives 1
// and sets width and height to the image size, or 0 and leaves them alone.
int check_display(FrameKit& kit, int16_t& width, int16_t& height);

// The end of a drawing: the picture is shown as it is, the keys typed
// while it was drawn are dropped, and it stays until one more key.
void keep_picture_until_key(FrameKit& kit);

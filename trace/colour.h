// The colour and vector arithmetic from which shading is built. Every colour
// is a triple of signed 16-bit channels and every intermediate result is cut
// back to that width, so these rules fix the values a pixel finally gets.
#pragma once

#include "field/field.h"

// Distance coefficient of rgb_attenuate, per scene unit: exactly the double
// with the bit pattern 3F1B255B95633A49, one unit in the last place above the
// double nearest to 0.0001035535. The factor is just over 2 at a distance of
// 4000 and about 4.1434 at 10000.
inline constexpr double ATTENUATION_RATE = 0x1.B255B95633A49p-14;

// Per channel the two's-complement sum kept to 16 bits: 32767 + 1 is -32768.
Rgb rgb_add(Rgb a, Rgb b);

// True when all three channels are 0.
bool rgb_is_black(Rgb c);

// Per channel value x percent: the product wraps to its low 16 bits (read as
// signed), then is divided by 100, truncating toward zero. 255 x 50 is 127;
// 400 x 100 wraps to -25536 and gives -255.
Rgb rgb_percent(Rgb value, Rgb percent);

// The colour dimmed by the distance d (scene units): each channel divided by
// f = (1 + ATTENUATION_RATE x d)^2, in double, truncated toward zero. The
// factor is never taken below 1, so a negative distance never brightens; a
// NaN distance gives a NaN factor, which counts as 1 too and leaves the colour
// as it is. A factor of at least 1 keeps every quotient inside 16 bits.
Rgb rgb_attenuate(Rgb colour, double d);

// v divided by its length, in place. A zero-length vector becomes (NaN, NaN,
// NaN), the IEEE quotient 0 / 0; a ray in such a direction meets nothing.
void vector_normalize(Vector& v);

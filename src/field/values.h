// The values that the field's records are made of, and that the tracing
// core and the image data file compute with: points, directions and colour
// triples.
#pragma once

#include <cstdint>

// A point or a direction in scene space.
struct Vector {
    double x;
    double y;
    double z;
};

// A percentage triple (diffusion, reflectivity) or an intensity triple
// (luminance, light, pixel colour). Each channel is a signed 16-bit value;
// the arithmetic on them lives with the tracing core.
struct Rgb {
    int16_t red;
    int16_t green;
    int16_t blue;
};

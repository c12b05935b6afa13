// What the benchmarks trace: a field read from a field file, and the rays
// of the Draw command's pixels.
#pragma once

#include <cstdint>

#include "field/field.h"

inline constexpr int BENCH_WIDTH = 320;  // pixels of a frame, as drawn
inline constexpr int BENCH_HEIGHT = 175;
inline constexpr double BENCH_PATH_LIMIT = 10000.0;

// One record from its 68-byte little-endian image, and back.
FieldObject scene_decode(const uint8_t* bytes);
void scene_encode(const FieldObject& object, uint8_t* bytes);

// Reads a field file of whole records, at most FIELD_CAPACITY of them, into
// field. False when the file cannot be read or is not such a file.
bool scene_read(const char* path, Field& field);

struct PixelRay {
    Vector origin;
    Vector direction;  // not normalised: the core does that
};

// The primary ray of pixel (x, y) of the 320 x 175 picture: a perspective
// view from (0, 0, 6000) along -z through the window -1000 <= x, y < 1000
// of the plane z = 2000, where the ray starts.
PixelRay pixel_ray(int x, int y);

// From an image pixel to the primary ray that gives its colour.
//
// The picture is a perspective view from (0, 0, 6000) along -z through the
// window -1000 <= x < 1000, -1000 <= y < 1000 of the view plane z = 2000:
// every primary ray starts on that plane, and its direction, extended
// backwards by 4000 times, passes through the eye point.
#pragma once

#include <cstdint>

#include "field/field.h"

inline constexpr double VIEW_X_MIN = -1000.0;   // scene x of column 0 on the view plane
inline constexpr double VIEW_X_SPAN = 2000.0;   // scene width of the view window
inline constexpr double VIEW_Y_MIN = -1000.0;   // scene y of row 0 on the view plane
inline constexpr double VIEW_Y_SPAN = 2000.0;   // scene height of the view window
inline constexpr double VIEW_PLANE_Z = 2000.0;  // scene z where every primary ray starts

// Every primary ray is traced with this path limit, in scene units: longer
// paths from the eye are black.
inline constexpr double PRIMARY_PATH_LIMIT = 10000.0;

struct PrimaryRay {
    Vector origin;
    Vector direction;  // not of unit length; the tracer normalises it
};

// The ray of pixel (x, y) of a width x height image. The view-plane point
// is (x / width) x span + min, in that order of operations: any other
// arrangement (6.25 x - 1000, say) is not the same double at every column.
PrimaryRay primary_ray(int16_t x, int16_t y, int16_t width, int16_t height);

// The ray through the point (fx, fy) of a width x height image, in pixels
// from the corner of pixel (0, 0): the same formula with fx and fy in place
// of x and y, so primary_ray_at(x, y, ...) is primary_ray(x, y, ...) to the
// bit. A sample of a pixel that is traced with several rays comes from here.
PrimaryRay primary_ray_at(double fx, double fy, int16_t width, int16_t height);

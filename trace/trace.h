// The tracing core: one primary ray through the field to one pixel colour.
#pragma once

#include <cstdint>

#include "field/field.h"

// The colour seen along the ray from origin in direction (of any non-zero
// length) through the first object_count objects of slots. Paths longer
// than path_limit are black. Every channel is at most 255; negative
// channels are passed on.
//
// slots must hold object_count records; what they contain is never a fault
// (NaN, infinite or huge values, zero radii or normals give colours). Each
// call keeps its state to itself, so calls may run at the same time, and
// allocates nothing: a mirror chain of any depth is shaded in under 64 KiB
// of stack. Only the path limit ends a chain between facing mirrors, so it
// must be finite and small enough that every segment still lengthens the
// path; the Draw command's 10000.0 is.
Rgb trace_ray(Vector origin, Vector direction, const FieldObject* slots, int16_t object_count,
              double path_limit);

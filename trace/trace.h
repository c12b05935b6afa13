// The tracing core: one primary ray through the field to one pixel colour.
#pragma once

#include <cstdint>

#include "field/field.h"

// The colour seen along the ray from origin in direction (of any non-zero
// length) through the first object_count objects of slots. Paths longer
// than path_limit are black. Every channel is at most 255; negative
// channels are passed on.
Rgb trace_ray(Vector origin, Vector direction, const FieldObject* slots, int16_t object_count,
              double path_limit);

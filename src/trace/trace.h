// The tracing core: one primary ray through the field to one pixel colour.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "trace/prepared_field.h"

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

// A field ready for the many rays of a frame: trace_ray's arguments but the
// ray, and what is worked out once for them (trace/prepared_field.h).
struct TraceField {
    const FieldObject* slots;
    int16_t object_count;
    double path_limit;
    PreparedField prepared;
};

TraceField trace_field(const FieldObject* slots, int16_t object_count, double path_limit,
                       TracePath path = trace_path());

// A way to give up a trace that takes long. A mirror chain can be a billion
// levels deep (two mirrors 1e-5 apart), and takes minutes; the trace asks
// requested(data) every TRACE_STOP_LEVELS levels (some hundred
// microseconds of work at most) and, once it says yes, gives the ray up.
// The count goes on from trace to trace of the same stop, so a thread that
// traces many short chains with one stop asks it as often.
inline constexpr int32_t TRACE_STOP_LEVELS = 1024;  // mirror levels between two questions

struct TraceStop {
    bool (*requested)(void* data);  // called on the tracing thread
    void* data;
    bool stopped = false;  // set when the trace was given up: its colour means nothing
    int32_t levels_to_check = TRACE_STOP_LEVELS;  // the trace's own count
};

// trace_ray of the field's arguments, with the thread's own scratch (one
// thread at a time uses a scratch; any number may share the field). With
// a stop, the colour counts only when stop->stopped is still false after
// the call.
Rgb trace_field_ray(const TraceField& field, TraceScratch& scratch, Vector origin, Vector direction,
                    TraceStop* stop = nullptr);

// trace_field_ray of a direction normalised already: `unit` is the direction
// as vector_normalize (trace/colour.h) leaves it, and the colour is
// trace_field_ray's, to the bit, for every direction that normalises to it.
// The many samples of a pixel are normalised together before they are
// traced, which keeps the divider busy rather than waiting on it.
Rgb trace_field_unit_ray(const TraceField& field, TraceScratch& scratch, Vector origin, Vector unit,
                         TraceStop* stop = nullptr);

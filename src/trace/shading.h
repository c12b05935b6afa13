// Lighting and shading: the colour seen along a ray, made of the luminance
// of the object met, the direct light it diffuses and the light its mirror
// direction brings, dimmed by the length of the ray.
#pragma once

#include <cstdint>

#include "field/values.h"
#include "trace/geometry.h"

// Light is gathered from this far short of the hit point, back along the ray
// (scene units), so that the line toward a light starts off the surface.
inline constexpr double LIGHT_BACKOFF = 0.01;

// The highest channel value trace_ray returns.
inline constexpr int16_t CHANNEL_MAX = 255;

// The direct light reaching p: the luminance of every luminous sphere whose
// surface is the first thing met on the line from p toward its center,
// dimmed by the distance to that surface. Lights count in index order. A
// light whose center is p itself lies in a NaN direction and counts nothing.
Rgb gather_light(const TraceContext& context, Vector p);

// gather_light through the prepared field of the context, which must have
// one, and its scratch: the same light, to the last bit, with each light's
// shadow decided by the first object found in its way.
Rgb gather_light_prepared(const TraceContext& context, Vector p);

// The colour, not yet clamped, seen along the ray from o in direction u (any
// non-zero length; it is normalised here, once for this ray), `travelled`
// being the length of the path from the eye to o. The mirror ray of an object
// met is shaded in turn, as deep as the path limit allows, in memory bounded
// whatever the depth (see shade_chain).
Rgb shade_ray(const TraceContext& context, Vector o, Vector u, double travelled);

// How a chain of mirror reflections is shaded without a stack frame per
// reflection. The colour of each level needs the colour of the level below
// it, so a chain is combined from its far end back. A chain of up to
// `stretch` levels is traced once, keeping what each level adds, and then
// combined. Below that stretch the chain is followed once to its end,
// keeping the ray state at the start of every span of levels (at most
// `checkpoints` of them; when they run out every other one is dropped and
// the spans double); then the spans are shaded last first, each the same
// way in turn, down to stretches. Memory: one stretch and one set of
// checkpoints per tier, the tiers growing with the logarithm of the depth;
// each tier costs one more pass of the geometry over the chain, and a chain
// that ends within the first stretch costs nothing extra.
struct ChainLayout {
    int32_t stretch;      // levels shaded in one go, 1 to 1024
    int32_t checkpoints;  // ray states kept per tier, 2 to 256, even
};

// What shade_ray uses: 1024 levels in one go (16 KiB of stack), 256 ray
// states per tier (14 KiB). Ten million levels, two parallel mirrors 0.001
// apart, take three passes and under 64 KiB.
inline constexpr ChainLayout CHAIN_LAYOUT = {1024, 256};

// shade_ray with the given layout, clamped to the ranges above. Every layout
// gives the same colour.
Rgb shade_chain(const TraceContext& context, Vector o, Vector u, double travelled,
                ChainLayout layout);

// shade_chain of a ray whose direction is normalised already: `unit` is u as
// vector_normalize leaves it, and the colour is shade_chain's for every u
// that normalises to it. A caller normalises the rays of many pixels
// together, one after the other.
Rgb shade_unit_chain(const TraceContext& context, Vector o, Vector unit, double travelled,
                     ChainLayout layout);

#include "trace/shading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "trace/colour.h"
#include "trace/prepared_field.h"
#include "trace/trace.h"

namespace {

constexpr int32_t STRETCH_MAX = 1024;
constexpr int32_t CHECKPOINTS_MAX = 256;
// Levels of a chain kept before it takes a whole stretch.
constexpr int32_t SHORT_CHAIN = 8;
constexpr Rgb BLACK = {0, 0, 0};

// Where one level of a chain starts: the arguments of shade_ray.
struct RayState {
    Vector origin;
    Vector direction;  // as it arrives, not yet normalised
    double travelled;  // path from the eye to origin
};

// What the ray of one level meets.
struct Level {
    Vector unit;  // the direction, normalised: the one place a ray's direction is
    Hit hit;
    bool shaded;    // an object is met within the path limit
    bool reflects;  // ... and its reflectivity is not black: the chain goes on
};

// What a shaded level keeps until the colour of the level below is known.
struct LevelRecord {
    Rgb light;        // luminance plus diffused direct light
    int16_t object;   // the object met
    double distance;  // the length of this level's ray
};

// Whether the trace has been given up: its stop was requested.
bool given_up(const TraceContext& context) {
    return context.stop != nullptr && context.stop->stopped;
}

// Asks the stop, if any, every TRACE_STOP_LEVELS levels. Once it has said
// yes, no level meets anything and every loop below ends at its next level.
bool check_stop(const TraceContext& context) {
    TraceStop* stop = context.stop;
    if (stop == nullptr) return false;
    if (!stop->stopped && --stop->levels_to_check <= 0) {
        stop->levels_to_check = TRACE_STOP_LEVELS;
        stop->stopped = stop->requested(stop->data);
    }
    return stop->stopped;
}

// What the ray of s meets, `unit` being its direction normalised.
Level meet_unit(const TraceContext& context, const RayState& s, Vector unit) {
    Level level;
    level.unit = unit;
    if (check_stop(context)) {
        level.hit = {NO_OBJECT, FAR_DISTANCE};
        level.shaded = false;
        level.reflects = false;
        return level;
    }
    level.hit = context.prepared != nullptr ? context.prepared->kernels->nearest(
                                                  context.prepared->objects, s.origin, level.unit)
                                            : nearest_hit(context, s.origin, level.unit);
    // A total exactly equal to the limit is still shaded.
    level.shaded =
        level.hit.object != NO_OBJECT && !(s.travelled + level.hit.distance > context.path_limit);
    level.reflects = level.shaded && !rgb_is_black(context.slots[level.hit.object].reflectivity);
    return level;
}

Level meet_level(const TraceContext& context, const RayState& s) {
    Vector unit = s.direction;
    vector_normalize(unit);
    return meet_unit(context, s, unit);
}

// The mirror ray of a reflecting level. It starts exactly at the hit point:
// its own object lies behind it or at a distance of about 0.
RayState next_state(const TraceContext& context, const RayState& s, const Level& level) {
    double t = level.hit.distance;
    Vector q = {s.origin.x + t * level.unit.x, s.origin.y + t * level.unit.y,
                s.origin.z + t * level.unit.z};
    Vector n = surface_normal(q, context.slots[level.hit.object]);
    return {q, reflect_direction(level.unit, n), s.travelled + t};
}

// The light of a shaded level's own object: its luminance, then the direct
// light it diffuses, gathered LIGHT_BACKOFF short of the hit point.
Rgb level_light(const TraceContext& context, const RayState& s, const Level& level) {
    const FieldObject& object = context.slots[level.hit.object];
    Rgb c = BLACK;
    Rgb luminance = object.luminance;
    if (!rgb_is_black(luminance)) c = rgb_add(c, luminance);
    Rgb diffusion = object.diffusion;
    if (!rgb_is_black(diffusion)) {
        double back = level.hit.distance - LIGHT_BACKOFF;
        Vector p = {s.origin.x + level.unit.x * back, s.origin.y + level.unit.y * back,
                    s.origin.z + level.unit.z * back};
        const Rgb gathered = context.prepared != nullptr ? gather_light_prepared(context, p)
                                                         : gather_light(context, p);
        c = rgb_add(c, rgb_percent(gathered, diffusion));
    }
    return c;
}

// Combines levels[n - 1] back to levels[0], `below` being the colour seen by
// the mirror ray of the last one (black where the chain ends).
Rgb unwind_levels(const TraceContext& context, const LevelRecord* levels, int32_t n, Rgb below) {
    for (int32_t k = n - 1; k >= 0; --k) {
        Rgb c = levels[k].light;
        Rgb reflectivity = context.slots[levels[k].object].reflectivity;
        if (!rgb_is_black(reflectivity)) c = rgb_add(c, rgb_percent(below, reflectivity));
        below = rgb_attenuate(c, levels[k].distance);
    }
    return below;
}

// Follows `count` reflecting levels from s without shading them; fewer
// when the trace is given up.
RayState advance_levels(const TraceContext& context, RayState s, int64_t count) {
    for (int64_t k = 0; k < count; ++k) {
        const Level level = meet_level(context, s);
        if (!level.reflects) break;  // only once given up: these levels were met before
        s = next_state(context, s, level);
    }
    return s;
}

// The colour at s of a stretch of `length` shaded levels (at most
// STRETCH_MAX), the level after them seeing `below`.
Rgb shade_stretch(const TraceContext& context, RayState s, int32_t length, Rgb below) {
    LevelRecord levels[STRETCH_MAX];
    for (int32_t k = 0; k < length; ++k) {
        Level level = meet_level(context, s);
        if (!level.shaded) return BLACK;  // given up
        levels[k] = {level_light(context, s, level), level.hit.object, level.hit.distance};
        if (k + 1 < length) s = next_state(context, s, level);
    }
    return unwind_levels(context, levels, length, below);
}

// The colour at s of `length` shaded levels, the level after them seeing
// `below`. At tier 0 length is at most one stretch; above it, the levels are
// cut into spans of `span` levels (a stretch times checkpoints^(tier - 1)),
// at most `checkpoints` of them, whose first ray states are kept on the way
// down and which are shaded last span first.
Rgb shade_tier(const TraceContext& context, RayState s, int64_t length, Rgb below, int tier,
               int64_t span, ChainLayout layout) {
    if (tier == 0) return shade_stretch(context, s, static_cast<int32_t>(length), below);
    RayState marks[CHECKPOINTS_MAX];
    int32_t m = 0;
    for (int64_t done = 0;; done += span) {
        marks[m++] = s;
        if (length - done <= span) break;
        s = advance_levels(context, s, span);
        if (given_up(context)) return BLACK;
    }
    for (int32_t k = m - 1; k >= 0; --k) {
        int64_t first = k * span;
        below = shade_tier(context, marks[k], std::min(span, length - first), below, tier - 1,
                           span / layout.checkpoints, layout);
        if (given_up(context)) return BLACK;
    }
    return below;
}

// The colour at s of `length` shaded levels, the level after them seeing
// `below`, in the fewest tiers that cover them.
Rgb shade_span(const TraceContext& context, RayState s, int64_t length, Rgb below,
               ChainLayout layout) {
    int tier = 0;
    int64_t span = 0;
    int64_t cover = layout.stretch;  // the levels that `tier` tiers can shade
    while (cover < length) {
        ++tier;
        span = cover;
        if (cover > length / layout.checkpoints) break;  // one more tier covers it
        cover *= layout.checkpoints;
    }
    return shade_tier(context, s, length, below, tier, span, layout);
}

// The colour at s of a chain of any depth. It is followed once, to its end,
// keeping the ray state at the start of every span of `span` levels; when
// the marks run out, every other one is kept and the span doubles. Then the
// spans are shaded, last first.
Rgb shade_deep(const TraceContext& context, RayState s, ChainLayout layout) {
    RayState marks[CHECKPOINTS_MAX];
    int32_t m = 0;
    int64_t span = layout.stretch;
    int64_t length = 0;      // shaded levels so far
    int64_t until_mark = 0;  // levels before the next mark
    for (;;) {
        if (until_mark == 0) {
            if (m == layout.checkpoints) {  // length is checkpoints x span
                for (int32_t k = 0; k < m / 2; ++k) marks[k] = marks[2 * k];
                m /= 2;
                span *= 2;
            }
            marks[m++] = s;
            until_mark = span;
        }
        --until_mark;
        Level level = meet_level(context, s);
        if (!level.shaded) break;
        ++length;
        if (!level.reflects) break;
        s = next_state(context, s, level);
    }
    if (given_up(context)) return BLACK;
    Rgb below = BLACK;
    for (int32_t k = m - 1; k >= 0; --k) {
        int64_t first = k * span;
        // A mark where the chain has just ended starts no span.
        if (first < length) {
            below = shade_span(context, marks[k], std::min(span, length - first), below, layout);
            if (given_up(context)) return BLACK;
        }
    }
    return below;
}

// A chain that has gone on past its first n levels (n at most
// SHORT_CHAIN, already shaded into `first`), s starting level n: the rest
// of the stretch is traced and combined, and below it the chain of any
// depth.
[[gnu::noinline]] Rgb shade_long(const TraceContext& context, const LevelRecord* first, int32_t n,
                                 RayState s, ChainLayout layout) {
    LevelRecord levels[STRETCH_MAX];
    std::copy(first, first + n, levels);
    while (n < layout.stretch) {
        Level level = meet_level(context, s);
        if (!level.shaded) return unwind_levels(context, levels, n, BLACK);
        levels[n++] = {level_light(context, s, level), level.hit.object, level.hit.distance};
        if (!level.reflects) return unwind_levels(context, levels, n, BLACK);
        s = next_state(context, s, level);
    }
    // Deeper: s starts level n.
    return unwind_levels(context, levels, n, shade_deep(context, s, layout));
}

}  // namespace

Rgb gather_light(const TraceContext& context, Vector p) {
    Rgb total = BLACK;
    for (int16_t i = 0; i < context.object_count; ++i) {
        const FieldObject& light = context.slots[i];
        if (light.kind != KIND_SPHERE) continue;
        Rgb luminance = light.luminance;
        if (rgb_is_black(luminance)) continue;
        Vector center = light.sphere.center;
        Vector l = {center.x - p.x, center.y - p.y, center.z - p.z};
        vector_normalize(l);
        // Every object may stand in the way, the light itself and the
        // object p lies on included; d reaches the light's surface.
        Hit hit = nearest_hit(context, p, l);
        if (hit.object == i) total = rgb_add(total, rgb_attenuate(luminance, hit.distance));
    }
    return total;
}

namespace {

// intersect_object along (p, u) for object i of the prepared field: the
// operations of line_origin and the blocker searches, on the same values,
// for the one object that blocked a light last time.
double line_distance(const HitObjects& h, Vector p, Vector u, int16_t i) {
    const int lane = h.lane_of[i];
    if (lane < 0) return NO_HIT;
    if (lane < LANES_MAX) {
        const double dx = h.sphere_x[lane] - p.x;
        const double dy = h.sphere_y[lane] - p.y;
        const double dz = h.sphere_z[lane] - p.z;
        const double b = -2.0 * (dx * u.x + dy * u.y + dz * u.z);
        if (b > 0.0) return NO_HIT;
        const double c = (dx * dx + dy * dy + dz * dz) - h.sphere_r2[lane];
        const double disc = b * b - 4.0 * c;
        if (disc < 0.0) return NO_HIT;
        return (-b - std::sqrt(disc)) / 2.0;
    }
    const int k = lane - LANES_MAX;
    const double den = h.plane_nx[k] * u.x + h.plane_ny[k] * u.y + h.plane_nz[k] * u.z;
    if (den == 0.0) return NO_HIT;
    const double num = (h.plane_px[k] - p.x) * h.plane_nx[k] +
                       (h.plane_py[k] - p.y) * h.plane_ny[k] +
                       (h.plane_pz[k] - p.z) * h.plane_nz[k];
    return num / den;
}

}  // namespace

// Light i counts in gather_light exactly when nearest_hit along (p, l)
// reports i. Call an object j valid when its distance t_j satisfies
// MIN_HIT_DISTANCE < t_j < FAR_DISTANCE (NaN never does, nor NO_HIT).
// nearest_hit replaces its best (starting at FAR_DISTANCE, NO_OBJECT) by
// object j when t_j > MIN_HIT_DISTANCE and t_j < best, so after objects 0 to
// k - 1 it holds the least distance among the valid ones and, of those at
// that distance, the lowest index: a later object at the same distance fails
// the strict test, a nearer one wins, and any t_j < best is below
// FAR_DISTANCE. So it reports i exactly when
//   (a) t_i is valid, and
//   (b) no valid j < i has t_j <= t_i, and no valid j > i has t_j < t_i.
// Given (a), the j of (b) need only t_j > MIN_HIT_DISTANCE: t_j <= t_i
// already keeps them below FAR_DISTANCE. (b) is an AND over the objects, so
// they may be tried in any order and the first that breaks it (a blocker)
// settles the question; the one that blocked this light last time is tried
// first. The distance reported with i is t_i, worked out by the kernels'
// light_rays with the operations of intersect_sphere: D = center - p is l
// before it is normalised, so D . D is the sum of squares that
// vector_normalize takes the root of.
Rgb gather_light_prepared(const TraceContext& context, Vector p) {
    const PreparedField& field = *context.prepared;
    if (field.light_count == 0) return BLACK;
    LightRays rays;
    field.kernels->light_rays(field.light_lanes, p, rays);
    if (rays.met == 0) return BLACK;
    // Worked out at the first light that the last blocker does not settle.
    LineOrigin origin;
    bool origin_made = false;
    Rgb total = BLACK;
    for (int16_t k = 0; k < field.light_count; ++k) {
        if ((rays.met & (1u << k)) == 0) continue;  // (a)
        const LightSource& light = field.lights[k];
        const Vector l = {rays.x[k], rays.y[k], rays.z[k]};
        const double t = rays.t[k];

        int16_t& last = context.scratch->last_blocker[k];
        if (last != NO_OBJECT) {
            const double t_last = line_distance(field.objects, p, l, last);
            if (t_last > MIN_HIT_DISTANCE && (t_last < t || (t_last == t && last < light.object))) {
                continue;
            }
        }
        if (!origin_made) {
            field.kernels->line_origin(field.objects, p, origin);
            origin_made = true;
        }
        const int16_t blocker = field.kernels->blocker(field.objects, origin, l, t, light.object);
        if (blocker != NO_OBJECT) {
            last = blocker;
            continue;
        }
        total = rgb_add(total, rgb_attenuate(light.luminance, t));
    }
    return total;
}

Rgb shade_ray(const TraceContext& context, Vector o, Vector u, double travelled) {
    return shade_chain(context, o, u, travelled, CHAIN_LAYOUT);
}

Rgb shade_chain(const TraceContext& context, Vector o, Vector u, double travelled,
                ChainLayout layout) {
    Vector unit = u;
    vector_normalize(unit);
    return shade_unit_chain(context, o, unit, travelled, layout);
}

Rgb shade_unit_chain(const TraceContext& context, Vector o, Vector unit, double travelled,
                     ChainLayout layout) {
    layout.stretch = std::clamp(layout.stretch, 1, STRETCH_MAX);
    layout.checkpoints = std::clamp(layout.checkpoints, 2, CHECKPOINTS_MAX) / 2 * 2;  // even

    // Most chains end within a few levels: they are kept in a small record
    // of their own, and only a longer one takes a whole stretch. The first
    // level's direction is normalised already.
    RayState s = {o, unit, travelled};
    LevelRecord levels[SHORT_CHAIN];
    const int32_t short_end = std::min(layout.stretch, SHORT_CHAIN);
    int32_t n = 0;
    Level level = meet_unit(context, s, unit);
    for (;;) {
        if (!level.shaded) return unwind_levels(context, levels, n, BLACK);
        levels[n++] = {level_light(context, s, level), level.hit.object, level.hit.distance};
        if (!level.reflects) return unwind_levels(context, levels, n, BLACK);
        s = next_state(context, s, level);
        if (n == short_end) break;
        level = meet_level(context, s);
    }
    return shade_long(context, levels, n, s, layout);
}

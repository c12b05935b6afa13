// The prepared field and the choice of path: which of the searches in
// hit_lanes.cpp and hit_lanes_avx2.cpp a field's traces use, and the field
// laid out in lanes for them.
#include <atomic>
#include <cstdint>
#include <limits>

#include "trace/hit_kernels.h"
#include "trace/prepared_field.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// No TracePath has this value (they run from 0 to 3), so it can stand for "answer with the
// machine's own path".
constexpr int16_t NOT_FORCED = -1;

// Relaxed order is enough for its loads and stores: the number stands alone, and no other data is
// published through it.
std::atomic<int16_t> forced_path{NOT_FORCED};

TracePath machine_path() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? TRACE_AVX2 : TRACE_SSE2;
#else
    return TRACE_SCALAR;
#endif
}

// A null table is the sign for the plain definition. Where the target is not x86-64 the two vector
// cases are not compiled, and their values fall to the scalar table.
const HitKernels* kernels_for(TracePath path) {
    switch (path) {
#if defined(__x86_64__)
        case TRACE_AVX2:
            return &HIT_KERNELS_AVX2;
        case TRACE_SSE2:
            return &HIT_KERNELS_SSE2;
#endif
        case TRACE_PLAIN:
            return nullptr;
        default:
            return &HIT_KERNELS_SCALAR;
    }
}

}  // namespace

TracePath trace_path() {
    static const TracePath best = machine_path();
    const int16_t forced = forced_path.load(std::memory_order_relaxed);
    return forced == NOT_FORCED ? best : static_cast<TracePath>(forced);
}

const char* trace_path_name(TracePath path) {
    switch (path) {
        case TRACE_PLAIN:
            return "plain";
        case TRACE_SCALAR:
            return "scalar";
        case TRACE_SSE2:
            return "SSE2";
        case TRACE_AVX2:
            return "AVX2";
    }
    return "unknown";
}

TracePath trace_path_force(TracePath path) {
    static const TracePath best = machine_path();
    TracePath usable = path;
    if (usable > best) usable = best;
    if (usable < TRACE_PLAIN) usable = TRACE_PLAIN;
    // Read before the store, or the caller would get back the new path. The answer is a real path,
    // not NOT_FORCED, so handing it back later leaves that path forced.
    const TracePath before = trace_path();
    forced_path.store(usable, std::memory_order_relaxed);
    return before;
}

PreparedField prepare_field(const FieldObject* slots, int16_t object_count, TracePath path) {
    PreparedField f;
    HitObjects& h = f.objects;
    for (int k = 0; k < LANES_MAX; ++k) {
        // A sphere of radius squared -infinity: its discriminant is -infinity
        // or NaN for every ray, so it is missed, and a group of such spheres
        // is skipped as a whole.
        h.sphere_x[k] = h.sphere_y[k] = h.sphere_z[k] = 0.0;
        h.sphere_r2[k] = -std::numeric_limits<double>::infinity();
        // NaN makes numerator and denominator NaN, which planes_behind4 counts as behind; in a
        // group with real planes, the NaN distance fails the ordered comparisons.
        h.plane_nx[k] = h.plane_ny[k] = h.plane_nz[k] = NaN;
        h.plane_px[k] = h.plane_py[k] = h.plane_pz[k] = NaN;
        h.sphere_index[k] = h.plane_index[k] = NO_OBJECT;
    }
    h.spheres = 0;
    h.planes = 0;
    for (int16_t& lane : h.lane_of) lane = -1;
    f.light_count = 0;
    LightLanes& l = f.light_lanes;
    for (int k = 0; k < LANES_MAX; ++k) {
        l.x[k] = l.y[k] = l.z[k] = 0.0;
        l.r2[k] = -std::numeric_limits<double>::infinity();
    }
    l.count = 0;
    static const TracePath best = machine_path();
    // More objects than FIELD_CAPACITY would overrun lane_of and lights, so this is settled before
    // the loop. The early return leaves padding and zero counts.
    f.kernels = object_count > FIELD_CAPACITY ? nullptr : kernels_for(path > best ? best : path);
    if (f.kernels == nullptr) return f;

    // Going up by index keeps each kind's lanes in index order, on which keep_nearer4_in_order
    // depends to settle ties without comparing indices.
    for (int16_t i = 0; i < object_count; ++i) {
        const FieldObject& object = slots[i];
        if (object.kind == KIND_SPHERE) {
            const Vector center = object.sphere.center;
            const double radius = object.sphere.radius;
            // The count before the increment is the next free lane. Five spheres take lanes 0 to
            // 4; a search by fours then reads lanes 4 to 7, three of them padding.
            const int k = h.spheres++;
            h.sphere_x[k] = center.x;
            h.sphere_y[k] = center.y;
            h.sphere_z[k] = center.z;
            h.sphere_r2[k] = radius * radius;
            h.sphere_index[k] = i;
            h.lane_of[i] = static_cast<int16_t>(k);
            const Rgb luminance = object.luminance;
            // Any channel other than zero makes a light, a negative one too.
            if (luminance.red != 0 || luminance.green != 0 || luminance.blue != 0) {
                // lights[n] and lane n must hold the same light, since bit n of LightRays::met
                // speaks of lane n.
                const int n = f.light_count++;
                f.lights[n] = {i, center, radius * radius, luminance};
                l.x[n] = center.x;
                l.y[n] = center.y;
                l.z[n] = center.z;
                l.r2[n] = radius * radius;
                l.count = f.light_count;
            }
        } else if (object.kind == KIND_PLANE) {
            const Vector normal = object.plane.normal;
            const Vector point = object.plane.point;
            const int k = h.planes++;
            h.plane_nx[k] = normal.x;
            h.plane_ny[k] = normal.y;
            h.plane_nz[k] = normal.z;
            h.plane_px[k] = point.x;
            h.plane_py[k] = point.y;
            h.plane_pz[k] = point.z;
            h.plane_index[k] = i;
            // With LANES_MAX at 24, plane lane 2 is stored as 26 and cannot be taken for a sphere
            // lane.
            h.lane_of[i] = static_cast<int16_t>(LANES_MAX + k);
        }
    }
    return f;
}

TraceScratch trace_scratch() {
    TraceScratch s;
    for (int16_t& b : s.last_blocker) b = NO_OBJECT;
    return s;
}

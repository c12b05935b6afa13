/*
 * Judges a scene by geometry over the whole window of ray starts, without tracing any ray.
 * scene_warnings sweeps the objects once for mirrors, lamps and glowing surfaces, because those
 * answers decide how each object is judged, then goes through them again with the view tests and
 * light_wraps. The view tests lean to silence: a doubtful object gets no warning. Nothing is kept
 * between calls, and scene_warning_line turns a finished warning into its printed form.
 */
#include "scene_check/scene_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "image_file/image_file.h"
#include "pipeline/primary_ray.h"
#include "trace/colour.h"

namespace {

// The eye lies this far behind the view plane: a primary ray's direction,
// extended backwards by this many times, passes through it.
constexpr double EYE_DISTANCE = 2.0 * VIEW_X_SPAN;
// The eye sits at x = 0, y = 0 and this z. The tests below take a ray from window point x, y to
// have the direction (x / EYE_DISTANCE, y / EYE_DISTANCE, -1), so a change to primary_ray's
// geometry must be carried into them.
constexpr double EYE_Z = VIEW_PLANE_Z + EYE_DISTANCE;
constexpr double SELF_DISTANCE = 0.01;  // from where a diffusing lamp gathers its own light

// The points where the rays start: the first and the last column and row
// of the picture on the view plane.
struct Window {
    double x0, x1, y0, y1;
};

// Asks primary_ray for two opposite corner pixels. The results must be ordered, x0 <= x1 and y0 <=
// y1, because std::clamp in sphere_out_of_view is undefined for reversed bounds.
Window view_window() {
    const PrimaryRay first = primary_ray(0, 0, IMAGE_WIDTH, IMAGE_HEIGHT);
    const PrimaryRay last =
        primary_ray(IMAGE_WIDTH - 1, IMAGE_HEIGHT - 1, IMAGE_WIDTH, IMAGE_HEIGHT);
    return {first.origin.x, last.origin.x, first.origin.y, last.origin.y};
}

double dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector minus(Vector a, Vector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(Vector a) { return std::sqrt(dot(a, a)); }
Vector cross(Vector a, Vector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool is_zero(Vector v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }
bool is_lamp(const FieldObject& o) {
    return o.kind == KIND_SPHERE && !rgb_is_black(o.luminance) && o.sphere.radius != 0.0;
}
// Says yes to a luminous sphere of radius 0, unlike is_lamp, so callers test degenerate as well.
bool glows(const FieldObject& o) {
    return (o.kind == KIND_SPHERE || o.kind == KIND_PLANE) && !rgb_is_black(o.luminance);
}
bool degenerate(const FieldObject& o) {
    return (o.kind == KIND_SPHERE && o.sphere.radius == 0.0) ||
           (o.kind == KIND_PLANE && is_zero(o.plane.normal));
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value == 0.0 ? 0.0 : value);
    return text;
}

// A line a x + b y + c over the points of the window.
struct Linear {
    double a, b, c;
    double at(double x, double y) const { return a * x + b * y + c; }
};

// Whether some point of the window has every function at least 0: the
// window clipped by each half-plane in turn.
bool window_meets(const Window& w, const std::vector<Linear>& conditions) {
    struct Point {
        double x, y;
    };
    // The corners run round the rectangle, so that neighbours in the list, the last joined to the
    // first, are its edges. Clipping relies on this order and keeps it.
    std::vector<Point> polygon = {{w.x0, w.y0}, {w.x1, w.y0}, {w.x1, w.y1}, {w.x0, w.y1}};
    for (const Linear& f : conditions) {
        std::vector<Point> kept;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point p = polygon[i];
            const Point q = polygon[(i + 1) % polygon.size()];
            const double fp = f.at(p.x, p.y);
            const double fq = f.at(q.x, q.y);
            if (fp >= 0) kept.push_back(p);
            if ((fp >= 0) != (fq >= 0)) {
                // The signs differ here, so fp - fq is not 0 and s lies within 0 to 1. With fp = 3
                // and fq = -1, s = 3 / 4: the crossing is three quarters of the way from p to q.
                // When fp is 0, p is kept twice, which changes no answer.
                const double s = fp / (fp - fq);
                kept.push_back({p.x + s * (q.x - p.x), p.y + s * (q.y - p.y)});
            }
        }
        polygon = std::move(kept);
        if (polygon.empty()) return false;
    }
    return true;
}

// Whether some primary ray can meet the plane ahead of its start and within
// the path limit. Along the ray from the window point s the plane lies at
// g(s) / h(s) times the direction's length, and that length is at least 1.
bool plane_in_view(const FieldObject& o, const Window& w) {
    const Vector n = o.plane.normal;
    // g is n . (point - s) and h is n . direction. For a floor of normal 0 1 0 at y = -600 and the
    // window point y = -300, g = -300 and h = -300 / EYE_DISTANCE, so g / h = EYE_DISTANCE.
    const Linear g = {-n.x, -n.y, dot(n, o.plane.point) - n.z * VIEW_PLANE_Z};
    const Linear h = {n.x / EYE_DISTANCE, n.y / EYE_DISTANCE, -n.z};
    const auto negative = [](Linear f) { return Linear{-f.a, -f.b, -f.c}; };
    // g / h <= PRIMARY_PATH_LIMIT multiplied out by a positive h, which keeps it linear and avoids
    // a division where a ray runs along the plane. The true distance can exceed g / h, so a plane
    // just past the limit may still count as in view.
    const Linear reach = {PRIMARY_PATH_LIMIT * h.a - g.a, PRIMARY_PATH_LIMIT * h.b - g.b,
                          PRIMARY_PATH_LIMIT * h.c - g.c};
    // The plane lies ahead when g and h have the same sign, whichever way its normal points: one
    // call takes both as positive, the other both as negative.
    return window_meets(w, {h, g, reach}) ||
           window_meets(w, {negative(h), negative(g), negative(reach)});
}

// Whether the plane has window points on both of its sides.
bool plane_cuts_window(const FieldObject& o, const Window& w) {
    const Vector n = o.plane.normal;
    const Linear g = {-n.x, -n.y, dot(n, o.plane.point) - n.z * VIEW_PLANE_Z};
    // A linear function over a rectangle has its extremes at the corners, so four values settle
    // it. A plane that merely touches the window's edge, or contains the whole window, does not
    // count as cutting it.
    const double corners[] = {g.at(w.x0, w.y0), g.at(w.x1, w.y0), g.at(w.x0, w.y1),
                              g.at(w.x1, w.y1)};
    const double least = *std::min_element(std::begin(corners), std::end(corners));
    const double most = *std::max_element(std::begin(corners), std::end(corners));
    return least < 0.0 && most > 0.0;
}

// Why no primary ray meets the sphere, or empty when one may.
std::string sphere_out_of_view(const FieldObject& o, const Window& w) {
    const Vector c = o.sphere.center;
    const double r = std::fabs(o.sphere.radius);
    // A ray turns away from a sphere whose centre lies behind its start:
    // the most of (c - origin) . direction over the window, each axis a
    // parabola in the window's coordinate.
    const auto most = [](double centre, double lo, double hi) {
        // The parabola peaks at centre / 2 and falls on both sides, so the clamped value is the
        // best the window offers. For centre 600 the peak is 300 * 300 = 90000; a window ending at
        // 200 allows 400 * 200 = 80000.
        const double s = std::clamp(centre / 2.0, lo, hi);
        return (centre - s) * s;
    };
    const double ahead =
        (most(c.x, w.x0, w.x1) + most(c.y, w.y0, w.y1)) / EYE_DISTANCE - (c.z - VIEW_PLANE_Z);
    if (ahead < 0.0) {
        return "the centre of this sphere lies nearer the eye than z = " + number(VIEW_PLANE_Z) +
               ", where the rays start, so no ray from the eye meets it";
    }
    // The gap between centre and window on each axis, 0 while the centre is within the range. With
    // dz they give the distance to the nearest point of the window.
    const double dx = std::max({w.x0 - c.x, 0.0, c.x - w.x1});
    const double dy = std::max({w.y0 - c.y, 0.0, c.y - w.y1});
    const double dz = c.z - VIEW_PLANE_Z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) - r > PRIMARY_PATH_LIMIT) {
        return "this sphere lies farther than " + number(PRIMARY_PATH_LIMIT) +
               " from the window at z = " + number(VIEW_PLANE_Z) + ": nothing so far is seen";
    }
    // The four sides of the pyramid of rays from the eye through the window.
    const double depth = EYE_Z - c.z;
    // Signed distances of the centre from the planes through the eye and one window edge, positive
    // on the picture's side. The division by the normal's length makes them comparable with r.
    const double sides[] = {
        (EYE_DISTANCE * c.x - w.x0 * depth) / std::hypot(EYE_DISTANCE, w.x0),
        (w.x1 * depth - EYE_DISTANCE * c.x) / std::hypot(EYE_DISTANCE, w.x1),
        (EYE_DISTANCE * c.y - w.y0 * depth) / std::hypot(EYE_DISTANCE, w.y0),
        (w.y1 * depth - EYE_DISTANCE * c.y) / std::hypot(EYE_DISTANCE, w.y1),
    };
    for (double side : sides) {
        // Lying outside one side by more than the radius is enough. A sphere near a corner of the
        // pyramid may be outside without passing any single side that far, and then gets no
        // warning.
        if (side < -r) {
            const double scale = depth / EYE_DISTANCE;
            return "this sphere is wholly out of view: at its depth, z = " + number(c.z) +
                   ", the picture spans x from " + number(w.x0 * scale) + " to " +
                   number(w.x1 * scale) + " and y from " + number(w.y0 * scale) + " to " +
                   number(w.y1 * scale);
        }
    }
    return "";
}

// The nearest distance between the surface of the luminous object a and
// that of b, 0 where they touch or cross.
double nearest_distance(const FieldObject& a, const FieldObject& b) {
    // Dividing by length(n) allows normals of any length but 0. A sphere of radius 100 at y = 0
    // over a floor at y = -1100 gives 1100 - 100 = 1000.
    const auto sphere_plane = [](const FieldObject& s, const FieldObject& p) {
        const Vector n = p.plane.normal;
        return std::fabs(dot(n, minus(s.sphere.center, p.plane.point))) / length(n) -
               std::fabs(s.sphere.radius);
    };
    double d = 0.0;
    if (a.kind == KIND_SPHERE && b.kind == KIND_SPHERE) {
        d = length(minus(a.sphere.center, b.sphere.center)) - std::fabs(a.sphere.radius) -
            std::fabs(b.sphere.radius);
    } else if (a.kind == KIND_SPHERE) {
        d = sphere_plane(a, b);
    } else if (b.kind == KIND_SPHERE) {
        d = sphere_plane(b, a);
    } else {
        const Vector n = a.plane.normal;
        const Vector m = b.plane.normal;
        // Planes that are not parallel cross somewhere, so d stays 0. The tolerance scales with
        // both normals, so their lengths do not sway the test.
        if (length(cross(n, m)) <= 1e-12 * length(n) * length(m)) {
            d = std::fabs(dot(n, minus(b.plane.point, a.plane.point))) / length(n);
        }
    }
    // Overlapping spheres, or one inside the other, come out negative and count as 0. NaN is
    // tested first because std::max(d, 0.0) would return it.
    return std::isnan(d) ? 0.0 : std::max(d, 0.0);
}

const char* const CHANNELS[] = {"red", "green", "blue"};

int16_t channel(Rgb c, int k) { return k == 0 ? c.red : k == 1 ? c.green : c.blue; }

// The first channel whose light times percent passes 16 bits, or -1.
int wrapping_channel(Rgb light, Rgb percent) {
    for (int k = 0; k < 3; ++k) {
        // Two 16-bit factors cannot overflow the 32-bit product, so it shows what 16 bits would
        // lose: 327 x 100 = 32700 fits, 328 x 100 = 32800 does not.
        const int32_t product = static_cast<int32_t>(channel(light, k)) * channel(percent, k);
        if (product > LIGHT_PRODUCT_MOST || product < -LIGHT_PRODUCT_MOST - 1) return k;
    }
    return -1;
}

std::string name_of(std::size_t i, const std::vector<ScenePlace>& places) {
    if (i < places.size()) return "on line " + std::to_string(places[i].line);
    return "that is object " + std::to_string(i + 1);
}

// Why the lamps' light can wrap at object j, or empty.
std::string light_wraps(const FieldObject* objects, std::size_t count, std::size_t j,
                        const std::vector<ScenePlace>& places) {
    const FieldObject& surface = objects[j];
    // Lamps are weighed one by one, not summed, and the first that wraps ends the search, so a
    // surface gets at most one such warning.
    for (std::size_t i = 0; i < count; ++i) {
        const FieldObject& lamp = objects[i];
        if (degenerate(lamp)) continue;
        // Diffusion counts luminous spheres only, the surface itself included; reflectivity counts
        // glowing planes too, but not the surface's own glow.
        const struct {
            bool counts;
            Rgb percent;
            const char* what;
        } ways[] = {
            {is_lamp(lamp) && !rgb_is_black(surface.diffusion), surface.diffusion, "diffusion"},
            {i != j && glows(lamp) && !rgb_is_black(surface.reflectivity), surface.reflectivity,
             "reflectivity"},
        };
        for (const auto& way : ways) {
            if (!way.counts) continue;
            const double d = i == j ? SELF_DISTANCE : nearest_distance(lamp, surface);
            const Rgb light = rgb_attenuate(lamp.luminance, d);
            const int k = wrapping_channel(light, way.percent);
            if (k < 0) continue;
            const int value = channel(light, k);
            const int percent = channel(way.percent, k);
            const std::string source =
                i == j ? "this lamp's own light"
                       : "the light of the " +
                             std::string(lamp.kind == KIND_SPHERE ? "lamp " : "glowing plane ") +
                             name_of(i, places);
            return source + " reaches this surface at up to " + std::to_string(value) + " in " +
                   CHANNELS[k] + ", and " + std::to_string(value) + " x its " + way.what + " of " +
                   std::to_string(percent) + " % = " + std::to_string(value * percent) +
                   " passes " + std::to_string(LIGHT_PRODUCT_MOST) +
                   ": it wraps round, and a brighter light gives a darker surface";
        }
    }
    return "";
}

}  // namespace

std::vector<SceneWarning> scene_warnings(const FieldObject* objects, std::size_t count,
                                         const std::vector<ScenePlace>& places) {
    count = std::min(count, static_cast<std::size_t>(FIELD_CAPACITY));
    const Window window = view_window();
    bool mirrors = false;
    bool lamps = false;
    bool glowing = false;
    // This pass must finish before the next starts: a mirror late in the list excuses an unseen
    // object early in it.
    for (std::size_t i = 0; i < count; ++i) {
        const FieldObject& o = objects[i];
        if (o.kind != KIND_SPHERE && o.kind != KIND_PLANE) continue;
        if (!rgb_is_black(o.reflectivity) && !degenerate(o)) mirrors = true;
        if (is_lamp(o)) lamps = true;
        if (glows(o) && !degenerate(o)) glowing = true;
    }

    std::vector<SceneWarning> warnings;
    const auto warn = [&](SceneWarningKind kind, std::size_t i, std::string message) {
        warnings.push_back({kind, i, std::move(message)});
    };
    for (std::size_t i = 0; i < count; ++i) {
        const FieldObject& o = objects[i];
        if (o.kind == KIND_SPHERE) {
            if (o.sphere.radius == 0.0) {
                warn(SCENE_WARNING_DEGENERATE, i, "a sphere of radius 0: no ray meets it");
                continue;
            }
            if (!mirrors && !is_lamp(o)) {
                const std::string why = sphere_out_of_view(o, window);
                if (!why.empty()) warn(SCENE_WARNING_OUT_OF_VIEW, i, why);
            }
        } else if (o.kind == KIND_PLANE) {
            if (is_zero(o.plane.normal)) {
                warn(SCENE_WARNING_DEGENERATE, i, "a plane of normal 0 0 0: no ray meets it");
                // Leaving here also keeps a zero normal out of nearest_distance, which divides by
                // its length.
                continue;
            }
            const bool seen = plane_in_view(o, window);
            if (!mirrors && !seen) {
                warn(SCENE_WARNING_OUT_OF_VIEW, i,
                     "no ray from the eye meets this plane: it lies behind the rays' start at "
                     "z = " +
                         number(VIEW_PLANE_Z) + " or farther than " + number(PRIMARY_PATH_LIMIT) +
                         " along them");
            } else if (seen && plane_cuts_window(o, window)) {
                warn(SCENE_WARNING_CUT_BY_VIEW, i,
                     "this plane passes through the window at z = " + number(VIEW_PLANE_Z) +
                         " where the rays start: the part of the picture that starts beyond it "
                         "does not see it (a floor belongs below y = " +
                         number(window.y0) + ")");
            }
        } else {
            continue;
        }
        const std::string wraps = light_wraps(objects, count, i, places);
        if (!wraps.empty()) warn(SCENE_WARNING_LIGHT_WRAPS, i, wraps);
    }
    // A luminous sphere of radius 0 does not set lamps, so a scene with no other lamp gets this
    // warning after the degenerate one.
    if (!lamps) {
        warn(SCENE_WARNING_NO_LAMP, SCENE_WARNING_WHOLE,
             glowing ? "no luminous sphere: nothing is lit, only the glowing surfaces show"
                     : "no luminous sphere and nothing glows: the picture is black");
    }
    return warnings;
}

std::string scene_warning_line(const SceneWarning& warning, const std::string& file,
                               const std::vector<ScenePlace>& places) {
    std::string where = file;
    // SCENE_WARNING_WHOLE is the largest std::size_t, so it is never below places.size(); it
    // passes both branches and leaves the bare file name. Indices count from 0, printed object
    // numbers from 1.
    if (warning.object < places.size()) {
        const ScenePlace& at = places[warning.object];
        where += ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
    } else if (warning.object != SCENE_WARNING_WHOLE) {
        where += ": object " + std::to_string(warning.object + 1);
    }
    return where + ": warning: " + warning.message;
}

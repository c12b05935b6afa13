/*
 * Finds where a ray meets the field by solving each object's equation for the distance along the
 * ray. nearest_hit walks the slots in index order, and intersect_object picks the solver by kind.
 * From the point found, surface_normal gives the axis about which reflect_direction mirrors the
 * ray. Nothing is stored between calls.
 */
#include "trace/geometry.h"

#include <cmath>

namespace {

// The sum of the products of like components, added x, then y, then z.
double dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector subtract(Vector a, Vector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

double intersect_sphere(Vector o, Vector u, Vector center, double radius) {
    Vector d = subtract(center, o);
    // The quadratic is t * t + b * t + c = 0, its leading factor dot(u, u) taken as 1. Center 10
    // ahead, radius 2: b = -20, c = 96, disc = 16, t = (20 - 4) / 2 = 8.
    double b = -2.0 * dot(d, u);
    if (b > 0.0) return NO_HIT;  // the center lies behind the origin
    double c = dot(d, d) - radius * radius;
    double disc = b * b - 4.0 * c;
    if (disc < 0.0) return NO_HIT;
    return (-b - std::sqrt(disc)) / 2.0;
}

double intersect_plane(Vector o, Vector u, Vector normal, Vector point) {
    double den = dot(normal, u);
    if (den == 0.0) return NO_HIT;
    return dot(subtract(point, o), normal) / den;
}

double intersect_object(Vector o, Vector u, const FieldObject& object) {
    switch (object.kind) {
        case KIND_SPHERE:
            return intersect_sphere(o, u, object.sphere.center, object.sphere.radius);
        case KIND_PLANE:
            return intersect_plane(o, u, object.plane.normal, object.plane.point);
        default:
            return NO_HIT;
    }
}

Vector surface_normal(Vector p, const FieldObject& object) {
    switch (object.kind) {
        case KIND_SPHERE:
            return subtract(p, object.sphere.center);
        case KIND_PLANE:
            return object.plane.normal;
        default:
            return {0.0, 0.0, 0.0};
    }
}

Vector reflect_direction(Vector u, Vector n) {
    // Dividing by dot(n, n) lets N have another length than 1: U (1, -1, 0) and N (0, 5, 0) give k
    // = -10 / 25 = -0.4 and y = -1 + 2 = 1.
    double k = 2.0 * dot(u, n) / dot(n, n);
    return {u.x - k * n.x, u.y - k * n.y, u.z - k * n.z};
}

Hit nearest_hit(const TraceContext& context, Vector o, Vector u) {
    Hit best = {NO_OBJECT, FAR_DISTANCE};
    for (int16_t i = 0; i < context.object_count; ++i) {
        double t = intersect_object(o, u, context.slots[i]);
        // Both comparisons are strict: a tie keeps the earlier index, and a NaN distance fails
        // them and is dropped.
        if (t > MIN_HIT_DISTANCE && t < best.distance) best = {i, t};
    }
    return best;
}

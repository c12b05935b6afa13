/*
 * Maps image points to rays by one formula, which whole pixels reach through a widening to double
 * that loses nothing.
 */
#include "pipeline/primary_ray.h"

PrimaryRay primary_ray(int16_t x, int16_t y, int16_t width, int16_t height) {
    return primary_ray_at(static_cast<double>(x), static_cast<double>(y), width, height);
}

PrimaryRay primary_ray_at(double fx, double fy, int16_t width, int16_t height) {
    // Floating-point quotients, never integer ones; divide, multiply, add.
    const double sx = fx / static_cast<double>(width) * VIEW_X_SPAN + VIEW_X_MIN;
    const double sy = fy / static_cast<double>(height) * VIEW_Y_SPAN + VIEW_Y_MIN;
    PrimaryRay ray;
    ray.origin = {sx, sy, VIEW_PLANE_Z};
    // In column 0, sx is -1000, so the direction's x is -1000 / 4000 = -0.25.
    ray.direction = {sx / (VIEW_X_SPAN * 2.0), sy / (VIEW_Y_SPAN * 2.0), -1.0};
    return ray;
}

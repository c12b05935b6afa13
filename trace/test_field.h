// Field objects for the core's tests, with every byte not named set to zero.
#pragma once

#include <cstring>

#include "field/field.h"

// The three colour triples of an object, in the order they are entered.
struct TestColours {
    Rgb diffusion = {0, 0, 0};
    Rgb reflectivity = {0, 0, 0};
    Rgb luminance = {0, 0, 0};
};

inline FieldObject test_object(int16_t kind, TestColours colours) {
    FieldObject object;
    std::memset(&object, 0, sizeof object);
    object.kind = kind;
    object.diffusion = colours.diffusion;
    object.reflectivity = colours.reflectivity;
    object.luminance = colours.luminance;
    return object;
}

inline FieldObject test_sphere(Vector center, double radius, TestColours colours = {}) {
    FieldObject object = test_object(KIND_SPHERE, colours);
    object.sphere.center = center;
    object.sphere.radius = radius;
    return object;
}

inline FieldObject test_plane(Vector normal, Vector point, TestColours colours = {}) {
    FieldObject object = test_object(KIND_PLANE, colours);
    object.plane.normal = normal;
    object.plane.point = point;
    return object;
}

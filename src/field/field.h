// The field: the scene of the tracer, and the one record type that the
// command loop, the tracing core and the field file share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field/values.h"

inline constexpr int FIELD_CAPACITY = 20;     // objects a field can hold
inline constexpr int FIELD_RECORD_SIZE = 68;  // bytes of one record, in memory and on disk

// The code in FieldObject::kind. Other values may arrive from a field file;
// they are listed as unknown and never met by a ray.
enum ObjectKind : int16_t {
    KIND_NONE = 0,
    KIND_SPHERE = 1,
    KIND_PLANE = 2,
};

// The geometry area of a record, bytes 2 to 49, seen by a sphere and by a
// plane. Bytes 34 to 49 of a sphere are carried along unread.
struct [[gnu::packed]] SphereView {
    Vector center;
    double radius;  // only its square enters the geometry
    uint8_t unused[16];
};

struct [[gnu::packed]] PlaneView {
    Vector normal;  // as entered: any non-zero length, never normalised
    Vector point;   // any point of the plane
};

// One scene object, exactly its 68-byte little-endian image: the doubles sit
// at offsets 2, 10, 18, 26, 34 and 42, not on 8-byte boundaries. Members are
// read by value; a reference to one of them would be misaligned.
struct [[gnu::packed]] FieldObject {
    int16_t kind;  // an ObjectKind code; selects the view below
    union [[gnu::packed]] {
        SphereView sphere;
        PlaneView plane;
    };
    Rgb reflectivity;  // percent per channel, nominal 0 to 100
    Rgb diffusion;     // percent per channel, nominal 0 to 100
    Rgb luminance;     // intensity per channel, nominal 0 to 255
};

static_assert(sizeof(FieldObject) == FIELD_RECORD_SIZE);
static_assert(offsetof(FieldObject, sphere) == 2);
static_assert(offsetof(FieldObject, reflectivity) == 50);
static_assert(offsetof(FieldObject, diffusion) == 56);
static_assert(offsetof(FieldObject, luminance) == 62);
static_assert(offsetof(SphereView, radius) == 24);
static_assert(offsetof(PlaneView, point) == 24);

// The scene container, owned by the command loop for the whole run.
// slots[0] to slots[object_count - 1] are the field; later slots are free.
struct Field {
    FieldObject slots[FIELD_CAPACITY];
    int16_t object_count;
};

// The three colour triples of an object, in the order they are entered.
struct ObjectColours {
    Rgb diffusion = {0, 0, 0};
    Rgb reflectivity = {0, 0, 0};
    Rgb luminance = {0, 0, 0};
};

// Objects built in code (sample scenes, benchmarks, tests), every byte that
// is not named zero.
inline FieldObject make_object(int16_t kind, ObjectColours colours = {}) {
    FieldObject object{};
    object.kind = kind;
    object.diffusion = colours.diffusion;
    object.reflectivity = colours.reflectivity;
    object.luminance = colours.luminance;
    return object;
}

inline FieldObject make_sphere(Vector center, double radius, ObjectColours colours = {}) {
    FieldObject object = make_object(KIND_SPHERE, colours);
    object.sphere.center = center;
    object.sphere.radius = radius;
    return object;
}

inline FieldObject make_plane(Vector normal, Vector point, ObjectColours colours = {}) {
    FieldObject object = make_object(KIND_PLANE, colours);
    object.plane.normal = normal;
    object.plane.point = point;
    return object;
}

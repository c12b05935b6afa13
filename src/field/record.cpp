#include "field/record.h"

#include <cstring>

#include "files/byte_order.h"

namespace {

// Offsets inside the image.
constexpr int KIND_AT = 0;
constexpr int GEOMETRY_AT = 2;  // six doubles of a plane, or a sphere's four and 16 bytes
constexpr int SPHERE_UNUSED_AT = 34;
constexpr int REFLECTIVITY_AT = 50;
constexpr int DIFFUSION_AT = 56;
constexpr int LUMINANCE_AT = 62;

void put_vector(uint8_t* p, Vector v) {
    put_le_double(p, v.x);
    put_le_double(p + 8, v.y);
    put_le_double(p + 16, v.z);
}

Vector get_vector(const uint8_t* p) {
    return {get_le_double(p), get_le_double(p + 8), get_le_double(p + 16)};
}

void put_rgb(uint8_t* p, Rgb c) {
    put_le_int16(p, c.red);
    put_le_int16(p + 2, c.green);
    put_le_int16(p + 4, c.blue);
}

Rgb get_rgb(const uint8_t* p) {
    return {get_le_int16(p), get_le_int16(p + 2), get_le_int16(p + 4)};
}

}  // namespace

// The geometry area is read through the view that the kind selects. A
// sphere's last 16 bytes are raw bytes; every other kind (a plane, kind 0,
// an unknown code) is carried as the six doubles of the plane view, which
// keeps its bytes whatever they hold.
void encode_record(const FieldObject& object, uint8_t* bytes) {
    put_le_int16(bytes + KIND_AT, object.kind);
    uint8_t* geometry = bytes + GEOMETRY_AT;
    if (object.kind == KIND_SPHERE) {
        put_vector(geometry, object.sphere.center);
        put_le_double(geometry + 24, object.sphere.radius);
        std::memcpy(bytes + SPHERE_UNUSED_AT, object.sphere.unused, sizeof object.sphere.unused);
    } else {
        put_vector(geometry, object.plane.normal);
        put_vector(geometry + 24, object.plane.point);
    }
    put_rgb(bytes + REFLECTIVITY_AT, object.reflectivity);
    put_rgb(bytes + DIFFUSION_AT, object.diffusion);
    put_rgb(bytes + LUMINANCE_AT, object.luminance);
}

FieldObject decode_record(const uint8_t* bytes) {
    FieldObject object{};
    object.kind = get_le_int16(bytes + KIND_AT);
    const uint8_t* geometry = bytes + GEOMETRY_AT;
    if (object.kind == KIND_SPHERE) {
        object.sphere.center = get_vector(geometry);
        object.sphere.radius = get_le_double(geometry + 24);
        std::memcpy(object.sphere.unused, bytes + SPHERE_UNUSED_AT, sizeof object.sphere.unused);
    } else {
        object.plane.normal = get_vector(geometry);
        object.plane.point = get_vector(geometry + 24);
    }
    object.reflectivity = get_rgb(bytes + REFLECTIVITY_AT);
    object.diffusion = get_rgb(bytes + DIFFUSION_AT);
    object.luminance = get_rgb(bytes + LUMINANCE_AT);
    return object;
}

#include "bench/scene.h"

#include <cstdio>

#include "platform/byte_order.h"

namespace {

Rgb decode_rgb(const uint8_t* p) {
    return {get_le_int16(p), get_le_int16(p + 2), get_le_int16(p + 4)};
}

void encode_rgb(Rgb c, uint8_t* p) {
    put_le_int16(p, c.red);
    put_le_int16(p + 2, c.green);
    put_le_int16(p + 4, c.blue);
}

Vector decode_vector(const uint8_t* p) {
    return {get_le_double(p), get_le_double(p + 8), get_le_double(p + 16)};
}

void encode_vector(Vector v, uint8_t* p) {
    put_le_double(p, v.x);
    put_le_double(p + 8, v.y);
    put_le_double(p + 16, v.z);
}

}  // namespace

// The geometry area, bytes 2 to 49, is moved through the plane view, which
// covers all of it: a sphere's centre and radius are its first 32 bytes.
FieldObject scene_decode(const uint8_t* bytes) {
    FieldObject object;
    object.kind = get_le_int16(bytes);
    object.plane.normal = decode_vector(bytes + 2);
    object.plane.point = decode_vector(bytes + 26);
    object.reflectivity = decode_rgb(bytes + 50);
    object.diffusion = decode_rgb(bytes + 56);
    object.luminance = decode_rgb(bytes + 62);
    return object;
}

void scene_encode(const FieldObject& object, uint8_t* bytes) {
    put_le_int16(bytes, object.kind);
    encode_vector(object.plane.normal, bytes + 2);
    encode_vector(object.plane.point, bytes + 26);
    encode_rgb(object.reflectivity, bytes + 50);
    encode_rgb(object.diffusion, bytes + 56);
    encode_rgb(object.luminance, bytes + 62);
}

bool scene_read(const char* path, Field& field) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    // One byte more than a full field, to tell a full field from a longer file.
    uint8_t bytes[FIELD_CAPACITY * FIELD_RECORD_SIZE + 1];
    size_t size = std::fread(bytes, 1, sizeof bytes, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || size % FIELD_RECORD_SIZE != 0 || size == sizeof bytes) return false;
    field.object_count = static_cast<int16_t>(size / FIELD_RECORD_SIZE);
    for (int i = 0; i < field.object_count; ++i) {
        field.slots[i] = scene_decode(bytes + i * FIELD_RECORD_SIZE);
    }
    return true;
}

PixelRay pixel_ray(int x, int y) {
    // Divide, multiply, add, in that order, as the Draw command does.
    double sx = (static_cast<double>(x) / BENCH_WIDTH) * 2000.0 + -1000.0;
    double sy = (static_cast<double>(y) / BENCH_HEIGHT) * 2000.0 + -1000.0;
    return {{sx, sy, 2000.0}, {sx / (2000.0 * 2.0), sy / (2000.0 * 2.0), -1.0}};
}

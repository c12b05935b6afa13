// Writes the benchmark fields: make_scenes DIRECTORY writes simple.fld,
// mirrors.fld and full.fld into DIRECTORY/scenes and deep_mirrors.fld into
// DIRECTORY. The files are kept in the repository; this is how they were
// made.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "field/field.h"
#include "field/record.h"

namespace {

struct Colours {
    Rgb diffusion = {0, 0, 0};
    Rgb reflectivity = {0, 0, 0};
    Rgb luminance = {0, 0, 0};
};

FieldObject blank(int16_t kind, Colours c) {
    FieldObject object;
    std::memset(&object, 0, sizeof object);
    object.kind = kind;
    object.diffusion = c.diffusion;
    object.reflectivity = c.reflectivity;
    object.luminance = c.luminance;
    return object;
}

FieldObject sphere(Vector center, double radius, Colours c) {
    FieldObject object = blank(KIND_SPHERE, c);
    object.sphere.center = center;
    object.sphere.radius = radius;
    return object;
}

FieldObject plane(Vector normal, Vector point, Colours c) {
    FieldObject object = blank(KIND_PLANE, c);
    object.plane.normal = normal;
    object.plane.point = point;
    return object;
}

FieldObject light(Vector center, double radius, Rgb luminance) {
    return sphere(center, radius, {.luminance = luminance});
}

bool write_field(const std::string& path, const std::vector<FieldObject>& objects) {
    std::vector<uint8_t> bytes(objects.size() * FIELD_RECORD_SIZE);
    for (size_t i = 0; i < objects.size(); ++i) {
        encode_record(objects[i], bytes.data() + i * FIELD_RECORD_SIZE);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// The normal of the planes y = const, which lie across the top of the
// picture (scene +y is up on the screen); the view looks along -z from
// z = 6000.
const Vector Y_NORMAL = {0, -1, 0};

// One diffusing sphere on a floor, one light.
std::vector<FieldObject> simple_field() {
    return {
        plane(Y_NORMAL, {0, 800, 0}, {.diffusion = {60, 70, 80}}),
        sphere({0, 300, -500}, 500, {.diffusion = {90, 45, 20}}),
        light({-1800, -1800, 1200}, 200, {255, 255, 255}),
    };
}

// Mirror spheres and a mirror floor under three coloured lights.
std::vector<FieldObject> mirrors_field() {
    return {
        plane(Y_NORMAL, {0, 800, 0}, {.diffusion = {50, 50, 50}, .reflectivity = {30, 30, 30}}),
        plane({0, 0, 1}, {0, 0, -4000}, {.diffusion = {40, 60, 90}}),
        sphere({-550, 300, -800}, 500, {.diffusion = {5, 5, 5}, .reflectivity = {90, 90, 90}}),
        sphere({600, 400, -300}, 400, {.diffusion = {90, 20, 20}}),
        sphere({100, -200, -2000}, 450, {.diffusion = {30, 60, 30}, .reflectivity = {60, 60, 60}}),
        light({-1800, -1800, 1200}, 200, {255, 255, 255}),
        light({1800, -1200, 0}, 150, {60, 120, 255}),
        light({0, -2200, -3000}, 250, {255, 180, 90}),
    };
}

// A full field of 20 objects: a room of mirror walls, mirror and coloured
// spheres and six lights.
std::vector<FieldObject> full_field() {
    return {
        plane(Y_NORMAL, {0, 900, 0}, {.diffusion = {55, 55, 55}, .reflectivity = {35, 35, 35}}),
        plane({0, 0, 1}, {0, 0, -5000}, {.diffusion = {50, 40, 70}}),
        plane({1, 0, 0}, {-3000, 0, 0}, {.diffusion = {20, 20, 20}, .reflectivity = {70, 70, 70}}),
        plane({-1, 0, 0}, {3000, 0, 0}, {.diffusion = {20, 20, 20}, .reflectivity = {70, 70, 70}}),
        sphere({-1200, 500, -1500}, 400, {.reflectivity = {95, 95, 95}}),
        sphere({0, 400, -900}, 500, {.diffusion = {20, 20, 20}, .reflectivity = {70, 70, 70}}),
        sphere({1200, 500, -1500}, 400, {.diffusion = {90, 30, 10}}),
        sphere({-600, 650, 0}, 250, {.diffusion = {20, 80, 30}}),
        sphere({650, 650, -100}, 250, {.diffusion = {20, 40, 90}, .reflectivity = {40, 40, 40}}),
        sphere({-1800, 300, -3200}, 600, {.diffusion = {70, 70, 20}}),
        sphere({1700, 200, -3400}, 700, {.diffusion = {10, 10, 10}, .reflectivity = {85, 85, 85}}),
        sphere({0, -400, -3000}, 500, {.diffusion = {80, 20, 70}, .reflectivity = {20, 20, 20}}),
        sphere({-300, 800, 700}, 100, {.reflectivity = {90, 90, 90}}),
        sphere({350, 820, 650}, 80, {.diffusion = {90, 90, 90}}),
        light({-2000, -1800, 1000}, 200, {255, 255, 255}),
        light({2000, -1600, 500}, 180, {255, 200, 150}),
        light({0, -2400, -2000}, 250, {200, 220, 255}),
        light({-2400, 200, -4200}, 150, {255, 80, 80}),
        light({2400, 300, -4200}, 150, {80, 255, 120}),
        light({0, 700, 1500}, 60, {150, 150, 255}),
    };
}

// Two mirrors 0.001 apart on either side of the view plane z = 2000, where
// every primary ray starts. A ray bounces between them about ten million
// times before its path reaches 10000. Each level adds its own luminance to
// half of what the next one sees and loses one unit to the attenuation, so
// the colour settles at (397, 197, 77) from the far end up and pixel
// (160, 88) comes out as (255, 197, 77).
std::vector<FieldObject> deep_mirrors_field() {
    Colours mirror = {.reflectivity = {50, 50, 50}, .luminance = {200, 100, 40}};
    return {
        plane({0, 0, 1}, {0, 0, 2000.0005}, mirror),
        plane({0, 0, 1}, {0, 0, 1999.9995}, mirror),
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_scenes DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        std::string path;
        std::vector<FieldObject> objects;
    } files[] = {
        {dir + "/scenes/simple.fld", simple_field()},
        {dir + "/scenes/mirrors.fld", mirrors_field()},
        {dir + "/scenes/full.fld", full_field()},
        {dir + "/deep_mirrors.fld", deep_mirrors_field()},
    };
    for (const auto& file : files) {
        if (!write_field(file.path, file.objects)) {
            std::fprintf(stderr, "make_scenes: cannot write %s\n", file.path.c_str());
            return 1;
        }
    }
    return 0;
}

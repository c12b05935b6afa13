// Writes the benchmark fields: make_scenes DIRECTORY writes simple.fld,
// mirrors.fld and full.fld into DIRECTORY/scenes and deep_mirrors.fld into
// DIRECTORY. The files are kept in the repository; this is how they were
// made.
#include <cstdio>
#include <string>
#include <vector>

#include "field/field.h"
#include "field/field_file.h"

namespace {

FieldObject light(Vector center, double radius, Rgb luminance) {
    return make_sphere(center, radius, {.luminance = luminance});
}

// The normal of the planes y = const, which lie across the top of the
// picture (scene +y is up on the screen); the view looks along -z from
// z = 6000.
const Vector Y_NORMAL = {0, -1, 0};

// One diffusing sphere on a floor, one light.
std::vector<FieldObject> simple_field() {
    return {
        make_plane(Y_NORMAL, {0, 800, 0}, {.diffusion = {60, 70, 80}}),
        make_sphere({0, 300, -500}, 500, {.diffusion = {90, 45, 20}}),
        light({-1800, -1800, 1200}, 200, {255, 255, 255}),
    };
}

// Mirror spheres and a mirror floor under three coloured lights.
std::vector<FieldObject> mirrors_field() {
    return {
        make_plane(Y_NORMAL, {0, 800, 0},
                   {.diffusion = {50, 50, 50}, .reflectivity = {30, 30, 30}}),
        make_plane({0, 0, 1}, {0, 0, -4000}, {.diffusion = {40, 60, 90}}),
        make_sphere({-550, 300, -800}, 500, {.diffusion = {5, 5, 5}, .reflectivity = {90, 90, 90}}),
        make_sphere({600, 400, -300}, 400, {.diffusion = {90, 20, 20}}),
        make_sphere({100, -200, -2000}, 450,
                    {.diffusion = {30, 60, 30}, .reflectivity = {60, 60, 60}}),
        light({-1800, -1800, 1200}, 200, {255, 255, 255}),
        light({1800, -1200, 0}, 150, {60, 120, 255}),
        light({0, -2200, -3000}, 250, {255, 180, 90}),
    };
}

// A full field of 20 objects: a room of mirror walls, mirror and coloured
// spheres and six lights.
std::vector<FieldObject> full_field() {
    return {
        make_plane(Y_NORMAL, {0, 900, 0},
                   {.diffusion = {55, 55, 55}, .reflectivity = {35, 35, 35}}),
        make_plane({0, 0, 1}, {0, 0, -5000}, {.diffusion = {50, 40, 70}}),
        make_plane({1, 0, 0}, {-3000, 0, 0},
                   {.diffusion = {20, 20, 20}, .reflectivity = {70, 70, 70}}),
        make_plane({-1, 0, 0}, {3000, 0, 0},
                   {.diffusion = {20, 20, 20}, .reflectivity = {70, 70, 70}}),
        make_sphere({-1200, 500, -1500}, 400, {.reflectivity = {95, 95, 95}}),
        make_sphere({0, 400, -900}, 500, {.diffusion = {20, 20, 20}, .reflectivity = {70, 70, 70}}),
        make_sphere({1200, 500, -1500}, 400, {.diffusion = {90, 30, 10}}),
        make_sphere({-600, 650, 0}, 250, {.diffusion = {20, 80, 30}}),
        make_sphere({650, 650, -100}, 250,
                    {.diffusion = {20, 40, 90}, .reflectivity = {40, 40, 40}}),
        make_sphere({-1800, 300, -3200}, 600, {.diffusion = {70, 70, 20}}),
        make_sphere({1700, 200, -3400}, 700,
                    {.diffusion = {10, 10, 10}, .reflectivity = {85, 85, 85}}),
        make_sphere({0, -400, -3000}, 500,
                    {.diffusion = {80, 20, 70}, .reflectivity = {20, 20, 20}}),
        make_sphere({-300, 800, 700}, 100, {.reflectivity = {90, 90, 90}}),
        make_sphere({350, 820, 650}, 80, {.diffusion = {90, 90, 90}}),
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
    ObjectColours mirror = {.reflectivity = {50, 50, 50}, .luminance = {200, 100, 40}};
    return {
        make_plane({0, 0, 1}, {0, 0, 2000.0005}, mirror),
        make_plane({0, 0, 1}, {0, 0, 1999.9995}, mirror),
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
        if (write_field_file(file.path.c_str(), file.objects.data(),
                             static_cast<int>(file.objects.size())) != FIELD_FILE_OK) {
            std::fprintf(stderr, "make_scenes: cannot write %s\n", file.path.c_str());
            return 1;
        }
    }
    return 0;
}

// Writes the sample field files into a folder: make_sample_scenes DIR.
//
// Each scene is a short list of objects with its numbers written out, so a
// scene is changed by editing its lines here and running the program again
// (the test beside it checks that the files in scenes/ are what this program
// writes).
//
// What the numbers mean, for whoever changes them:
//  - The eye is at (0, 0, 6000) and looks along -z through the window
//    -1000..1000 in x and y on the plane z = 2000; x grows to the right, y
//    upwards. At z = 0 the picture spans about -1500..1500 in x and y, at
//    z = -2000 about -2000..2000. Nothing nearer than z = 2000 is seen.
//  - Rays that travel further than 10000 see black, and light and colour
//    are dimmed by (1 + 0.0001035535 d)^2 over each stretch d of their path:
//    about 1.5 over 2000 units, 2 over 4000.
//  - Luminous spheres are the only lights; a light counts in full or not at
//    all, at every angle, so a lit sphere looks like a flat disc.
//  - Colour channels are 16-bit and wrap: the light gathered at a point
//    times its diffusion percentage must stay below 32768, so about 327 of
//    gathered light per channel at 100 % diffusion. A luminance of 400 to
//    600 (above the nominal 255) is fine for a light that is far away.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "field/field.h"
#include "field/field_file.h"

namespace {

struct Scene {
    const char* name;  // the file is name.fld
    std::vector<FieldObject> objects;
};

// Colour triples in the order the tracer asks for them: diffusion and
// reflectivity in percent, luminance 0 to 255 (or more, for a light).
Rgb rgb(int red, int green, int blue) {
    return {static_cast<int16_t>(red), static_cast<int16_t>(green), static_cast<int16_t>(blue)};
}

const Rgb NONE = rgb(0, 0, 0);
const Rgb ALL = rgb(100, 100, 100);

FieldObject sphere(Vector center, double radius, Rgb diffusion, Rgb reflectivity, Rgb luminance) {
    return make_sphere(center, radius, {diffusion, reflectivity, luminance});
}

FieldObject plane(Vector normal, Vector point, Rgb diffusion, Rgb reflectivity, Rgb luminance) {
    return make_plane(normal, point, {diffusion, reflectivity, luminance});
}

// A light: a luminous sphere that neither diffuses nor reflects, so it shows
// as a disc of its own colour and lights what it sees.
FieldObject light(Vector center, double radius, Rgb luminance) {
    return sphere(center, radius, NONE, NONE, luminance);
}

// The floor most scenes stand on: just below the bottom edge of the window,
// so that every ray that leaves the view plane downwards meets it.
const double FLOOR_Y = -1100;
FieldObject floor_plane(Rgb diffusion, Rgb reflectivity) {
    return plane({0, 1, 0}, {0, FLOOR_Y, 0}, diffusion, reflectivity, NONE);
}

std::vector<Scene> all_scenes() {
    std::vector<Scene> scenes;

    // One white sphere on a grey floor, one light high up to the right: the
    // sphere's lit face and its shadow thrown back and to the left.
    scenes.push_back({"shadow",
                      {
                          floor_plane(rgb(90, 90, 90), NONE),
                          sphere({-200, -450, -600}, 650, ALL, NONE, NONE),
                          light({1700, 1500, 600}, 120, rgb(480, 470, 420)),
                      }});

    // Three lights, red, green and blue, in a row above a white floor:
    // where the sphere hides one of them its shadow takes the colour of the
    // other two.
    scenes.push_back({"lights",
                      {
                          floor_plane(ALL, NONE),
                          sphere({0, -600, -800}, 500, rgb(90, 90, 90), NONE, NONE),
                          light({-1000, 1000, 200}, 110, rgb(400, 0, 0)),
                          light({0, 1100, 200}, 110, rgb(0, 400, 0)),
                          light({1000, 1000, 200}, 110, rgb(0, 0, 400)),
                      }});

    // A mirror sphere among three coloured balls on a pale floor.
    scenes.push_back({"mirror",
                      {
                          floor_plane(rgb(80, 80, 90), NONE),
                          sphere({0, -400, -1000}, 700, rgb(5, 5, 5), rgb(90, 90, 90), NONE),
                          sphere({-1000, -800, 300}, 300, rgb(100, 20, 20), NONE, NONE),
                          sphere({1000, -800, 200}, 300, rgb(20, 100, 20), NONE, NONE),
                          sphere({300, -850, 1200}, 250, rgb(30, 40, 100), NONE, NONE),
                          light({-700, 1000, 400}, 120, rgb(150, 150, 150)),
                          light({-1500, 3500, 4500}, 900, rgb(450, 450, 450)),
                      }});

    // Two mirrors facing each other, one behind the balls and one behind the
    // eye (z = 2100, where no ray from the eye meets it): the balls are seen
    // again and again down a tunnel, each time smaller and dimmer, until the
    // path grows longer than 10000 units.
    scenes.push_back({"mirrors",
                      {
                          plane({0, 0, 1}, {0, 0, -900}, NONE, rgb(85, 85, 85), NONE),
                          plane({0, 0, 1}, {0, 0, 2100}, NONE, rgb(85, 85, 85), NONE),
                          floor_plane(rgb(60, 60, 70), NONE),
                          sphere({-700, -700, 100}, 400, rgb(100, 30, 30), NONE, NONE),
                          sphere({700, -800, 800}, 300, rgb(30, 60, 100), NONE, NONE),
                          light({0, 700, 500}, 120, rgb(330, 320, 280)),
                      }});

    // Twenty objects, the whole field: a ring of eighteen balls around one
    // light, over a floor. Each ball is lit on the side that faces the
    // light, and the shadows on the floor point away from it like spokes.
    {
        Scene crowd{"crowd",
                    {
                        floor_plane(rgb(80, 80, 80), NONE),
                        light({0, 1000, -600}, 150, rgb(360, 350, 330)),
                    }};
        const Rgb colours[] = {rgb(100, 30, 30), rgb(100, 80, 20), rgb(30, 100, 30),
                               rgb(30, 70, 100), rgb(80, 30, 100), rgb(100, 100, 100)};
        const int BALLS = 18;
        for (int i = 0; i < BALLS; ++i) {
            const double angle = 2 * std::numbers::pi * i / BALLS;
            const Vector center{1500 * std::sin(angle), -500 - 400 * std::cos(angle),
                                -1200 + 1500 * std::cos(angle)};
            crowd.objects.push_back(sphere(center, 200, colours[i % 6], NONE, NONE));
        }
        scenes.push_back(crowd);
    }

    // A glowing wall far behind: it lights nothing (only spheres are
    // lights), so the balls in front are lit only by the small light, and
    // the mirror floor doubles the glow.
    scenes.push_back({"glow",
                      {
                          plane({0, 0, 1}, {0, 0, -3000}, NONE, NONE, rgb(255, 120, 40)),
                          floor_plane(rgb(20, 20, 30), rgb(60, 60, 70)),
                          sphere({-600, -600, -400}, 500, rgb(40, 60, 100), NONE, NONE),
                          sphere({700, -800, 400}, 300, rgb(40, 100, 60), NONE, NONE),
                          light({0, 900, 1200}, 80, rgb(330, 330, 330)),
                      }});

    // A planet and its moon against the black of space, the light off to the
    // right: with no angle in the lighting the lit part is one flat colour,
    // and the moon throws its sharp round shadow on the planet.
    scenes.push_back({"eclipse",
                      {
                          sphere({-300, -100, -1500}, 1100, rgb(95, 90, 80), NONE, NONE),
                          sphere({700, 500, 0}, 200, rgb(55, 65, 90), NONE, NONE),
                          light({4000, 2000, 3000}, 200, rgb(620, 620, 620)),
                      }});

    // Three mirror balls under a glowing sky: the sky plane lights nothing,
    // but every ball shows it, the floor, the two lights and the other balls.
    scenes.push_back({"chrome",
                      {
                          plane({0, 1, 0}, {0, 1800, 0}, NONE, NONE, rgb(150, 260, 450)),
                          floor_plane(rgb(70, 70, 60), NONE),
                          sphere({-650, -650, -300}, 450, rgb(5, 5, 5), rgb(90, 90, 90), NONE),
                          sphere({650, -650, -300}, 450, rgb(5, 5, 5), rgb(90, 90, 90), NONE),
                          sphere({0, -750, 700}, 350, rgb(5, 5, 5), rgb(90, 90, 90), NONE),
                          light({-1500, 600, 900}, 120, rgb(320, 150, 90)),
                          light({1200, 700, -200}, 120, rgb(150, 220, 300)),
                      }});

    return scenes;
}

bool write_scene(const std::string& dir, const Scene& scene) {
    if (scene.objects.size() > FIELD_CAPACITY) {
        std::fprintf(stderr, "make_sample_scenes: %s has more than %d objects\n", scene.name,
                     FIELD_CAPACITY);
        return false;
    }
    const std::string path = dir + "/" + scene.name + ".fld";
    const bool ok = write_field_file(path.c_str(), scene.objects.data(),
                                     static_cast<int>(scene.objects.size())) == FIELD_FILE_OK;
    if (!ok) std::fprintf(stderr, "make_sample_scenes: could not write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_scenes DIR\n");
        return 2;
    }
    bool ok = true;
    for (const Scene& scene : all_scenes()) ok = write_scene(argv[1], scene) && ok;
    return ok ? 0 : 1;
}

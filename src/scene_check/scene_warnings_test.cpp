/*
 * Checks the warnings against expected lists and against the tracer's own intersection code.
 * Scenes are mostly written as text and parsed by read_text, so that object indices and places
 * come from the real reader; the sweeps build their objects directly. met_by_a_primary_ray tries
 * the picture's rays pixel by pixel and serves as the independent judge of every out-of-view claim
 * in the table and the sweeps. The last tests cover the wording of printed lines and the sample
 * scenes on disk.
 */
#include "scene_check/scene_warnings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "image_file/image_file.h"
#include "pipeline/primary_ray.h"
#include "scene_text/scene_text.h"
#include "trace/colour.h"
#include "trace/geometry.h"

namespace {

// These three give no warning together. The lamp is dim enough not to wrap even undimmed: 250 x
// 100 = 25000 on the ball and 250 x 90 = 22500 on the floor, both below 32767.
const char LAMP[] = "sphere center 1700 1500 600 radius 120 luminance 250 250 250\n";
const char FLOOR[] = "plane normal 0 1 0 point 0 -1100 0 diffusion 90 90 90\n";
const char BALL[] = "sphere center -200 -450 -600 radius 650 diffusion 100 100 100\n";

SceneText read_text(const std::string& text) {
    const SceneText scene = parse_scene_text(text);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void. After a failed parse the test goes on with whatever was read.
    EXPECT_EQ(scene.status, SCENE_TEXT_OK)
        << scene.line << ":" << scene.column << ": " << scene.message;
    return scene;
}

std::vector<SceneWarning> warnings_of(const SceneText& scene) {
    return scene_warnings(scene.objects.data(), scene.objects.size(), scene.places);
}

// Whether any primary ray of the picture meets the object ahead of its
// start and within the path limit, by the tracer's own geometry.
bool met_by_a_primary_ray(const FieldObject& object) {
    for (int16_t y = 0; y < IMAGE_HEIGHT; ++y) {
        for (int16_t x = 0; x < IMAGE_WIDTH; ++x) {
            const PrimaryRay ray = primary_ray(x, y, IMAGE_WIDTH, IMAGE_HEIGHT);
            Vector u = ray.direction;
            // With a direction of length 1, t is a true distance and can be compared with the two
            // limits. The raw direction may be longer than 1, which would make t too small.
            vector_normalize(u);
            const double t = intersect_object(ray.origin, u, object);
            if (t > MIN_HIT_DISTANCE && t <= PRIMARY_PATH_LIMIT) return true;
        }
    }
    return false;
}

using Expected = std::vector<std::pair<SceneWarningKind, std::size_t>>;

TEST(SceneWarnings, TableOfScenes) {
    // The floor, the lamp and 18 balls make 20 objects. The case that appends one more, far out of
    // view, expects silence, so it holds only while FIELD_CAPACITY is at most 20; with more room
    // the extra sphere would be reported at index 20.
    std::string full_field = std::string(FLOOR) + LAMP;
    for (int i = 0; i < 18; ++i) full_field += BALL;
    // Expected lists hold kind and index in the order of the warnings, indices counting from 0 in
    // the order of the text. In the first wrapping case the lamp's surface is 1100 - 100 = 1000
    // from the floor, where 600 arrives as 492, and 492 x 100 = 49200 passes 32767. The mirror
    // ball lies 1000 - 400 - 100 = 500 from its lamp, the mirror facing the wall 2000 - 500 = 1500
    // from it.
    const struct {
        const char* what;
        std::string text;
        Expected expected;
    } cases[] = {
        // In view and lit: nothing to say.
        {"a floor, a ball and a lamp", std::string(FLOOR) + BALL + LAMP, {}},
        {"a ball partly in view at the right edge",
         std::string("sphere center 1550 0 0 radius 100 diffusion 50 50 50\n") + LAMP,
         {}},
        {"a lamp out of view lights all the same",
         std::string(BALL) + "sphere center 9000 0 0 radius 100 luminance 200 200 200\n",
         {}},
        {"a mirror may show what is out of view",
         std::string("sphere center 4000 0 0 radius 100 diffusion 50 50 50\n") +
             "sphere center 0 0 0 radius 300 reflectivity 90 90 90\n" + LAMP,
         {}},
        {"objects past a field's room are not looked at",
         full_field + "sphere center 9000 0 0 radius 100\n",
         {}},

        // Out of view.
        {"a ball off to the right",
         std::string("sphere center 1700 0 0 radius 100\n") + LAMP,
         {{SCENE_WARNING_OUT_OF_VIEW, 0}}},
        {"a ball below the picture",
         std::string(LAMP) + "sphere center 0 -3500 -2000 radius 500\n",
         {{SCENE_WARNING_OUT_OF_VIEW, 1}}},
        {"a ball whose centre lies nearer the eye than the rays' start",
         std::string("sphere center 0 0 2100 radius 1000 diffusion 50 50 50\n") + LAMP,
         {{SCENE_WARNING_OUT_OF_VIEW, 0}}},
        {"a ball beyond the path limit",
         std::string("sphere center 0 0 -9000 radius 500 diffusion 50 50 50\n") + LAMP,
         {{SCENE_WARNING_OUT_OF_VIEW, 0}}},
        {"a wall behind the eye",
         std::string(LAMP) + "plane normal 0 0 1 point 0 0 2100\n",
         {{SCENE_WARNING_OUT_OF_VIEW, 1}}},
        {"a floor too far down to reach",
         std::string(LAMP) + "plane normal 0 1 0 point 0 -20000 0\n",
         {{SCENE_WARNING_OUT_OF_VIEW, 1}}},
        {"a table that the window cuts",
         std::string("plane normal 0 1 0 point 0 -600 0 diffusion 90 90 90\n") + LAMP,
         {{SCENE_WARNING_CUT_BY_VIEW, 0}}},

        // Degenerate objects.
        {"a sphere of radius 0",
         std::string(LAMP) + "sphere center 0 0 0 radius 0\n",
         {{SCENE_WARNING_DEGENERATE, 1}}},
        {"a plane of zero normal",
         std::string(LAMP) + "plane normal 0 0 0 point 0 0 0\n",
         {{SCENE_WARNING_DEGENERATE, 1}}},

        // No lamp.
        {"nothing at all", "", {{SCENE_WARNING_NO_LAMP, SCENE_WARNING_WHOLE}}},
        {"only a glowing wall",
         std::string(BALL) + "plane normal 0 0 1 point 0 0 -3000 luminance 255 120 40\n",
         {{SCENE_WARNING_NO_LAMP, SCENE_WARNING_WHOLE}}},
        {"a lamp of radius 0 lights nothing",
         std::string(BALL) + "sphere center 0 900 0 radius 0 luminance 255 255 255\n",
         {{SCENE_WARNING_DEGENERATE, 1}, {SCENE_WARNING_NO_LAMP, SCENE_WARNING_WHOLE}}},

        // Light that wraps.
        {"a bright lamp near a white floor",
         std::string("plane normal 0 1 0 point 0 -1100 0 diffusion 100 100 100\n") +
             "sphere center 0 0 -1000 radius 100 luminance 600 600 600\n",
         {{SCENE_WARNING_LIGHT_WRAPS, 0}}},
        {"a lamp just bright enough not to wrap",
         std::string("plane normal 0 1 0 point 0 -1100 0 diffusion 100 100 100\n") +
             "sphere center 0 0 -1000 radius 100 luminance 398 398 398\n",
         {}},
        {"a mirror ball beside a bright lamp",
         std::string("sphere center 0 -500 -1000 radius 400 reflectivity 90 90 90\n") +
             "sphere center 0 500 -1000 radius 100 luminance 500 500 500\n",
         {{SCENE_WARNING_LIGHT_WRAPS, 0}}},
        {"a lamp that diffuses lights itself",
         std::string(BALL) +
             "sphere center 900 900 0 radius 100 luminance 400 0 0 diffusion 100 0 0\n",
         {{SCENE_WARNING_LIGHT_WRAPS, 1}}},
        {"a mirror facing a bright glowing wall",
         std::string(LAMP) + "plane normal 0 0 1 point 0 0 -3000 luminance 500 500 500\n" +
             "sphere center 0 0 -1000 radius 500 reflectivity 90 90 90\n",
         {{SCENE_WARNING_LIGHT_WRAPS, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SceneText scene = read_text(c.text);
        const std::vector<SceneWarning> warnings = warnings_of(scene);
        Expected got;
        for (const SceneWarning& w : warnings) {
            got.emplace_back(w.kind, w.object);
            EXPECT_FALSE(w.message.empty());
            // scene_warning_line promises a single line, so a message must not bring a line break
            // of its own.
            EXPECT_EQ(w.message.find('\n'), std::string::npos);
        }
        EXPECT_EQ(got, c.expected);
        for (const SceneWarning& w : warnings) {
            SCOPED_TRACE(scene_warning_line(w, "scene.txt", scene.places));
            // What is said out of view is met by no ray of the picture.
            if (w.kind == SCENE_WARNING_OUT_OF_VIEW) {
                // Checks one direction only: a false claim fails here, while an unseen object
                // without a warning does not. The index is valid because this kind is never given
                // to the whole scene.
                EXPECT_FALSE(met_by_a_primary_ray(scene.objects[w.object]));
            }
        }
    }
}

// An object that no warning calls out of view is met by some ray: the
// tests of the warning are exact enough for the objects of the table's
// kind, a ball sliding out of view to the right and a floor going down.
TEST(SceneWarnings, OutOfViewIsWhatNoRayMeets) {
    // Steps of 25 are exact in a double, so 1800 itself is tried. The range starts with the ball
    // in view and ends with it outside, and so covers the change between the two.
    for (double x = 1300; x <= 1800; x += 25) {
        SCOPED_TRACE(x);
        // The second sphere is luminous, which prevents the no-lamp warning, and as a lamp it is
        // never called out of view. A warning in first place therefore concerns the ball.
        const FieldObject objects[] = {make_sphere({x, 0, 0}, 100),
                                       make_sphere({0, 900, 0}, 100, {{}, {}, {200, 200, 200}})};
        const std::vector<SceneWarning> warnings = scene_warnings(objects, 2, {});
        const bool said = !warnings.empty() && warnings[0].kind == SCENE_WARNING_OUT_OF_VIEW;
        const bool met = met_by_a_primary_ray(objects[0]);
        // Exactly one of the two must hold: a warning without a miss fails, and so does a miss
        // without a warning.
        EXPECT_NE(said, met);
    }
    // Runs from -1100 to -3850, twelve floors. The start lies below the window, so none is
    // reported as cut by it, and a floor without diffusion cannot wrap; any warning at all then
    // means out of view.
    for (double y = -1100; y >= -4000; y -= 250) {
        SCOPED_TRACE(y);
        const FieldObject objects[] = {make_plane({0, 1, 0}, {0, y, 0}),
                                       make_sphere({0, 900, 0}, 100, {{}, {}, {200, 200, 200}})};
        const bool said = !scene_warnings(objects, 2, {}).empty();
        EXPECT_NE(said, met_by_a_primary_ray(objects[0]));
    }
}

TEST(SceneWarnings, LinesNameTheFileAndThePlace) {
    const SceneText scene =
        read_text(std::string("# a lamp\n") + LAMP + "\n  sphere center 0 0 0 radius 0\n");
    const std::vector<SceneWarning> warnings = warnings_of(scene);
    // ASSERT, because the lines below index the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(scene_warning_line(warnings[0], "scene.txt", scene.places),
              "scene.txt:4:3: warning: a sphere of radius 0: no ray meets it");
    EXPECT_EQ(scene_warning_line(warnings[0], "scene.fld", {}),
              "scene.fld: object 2: warning: a sphere of radius 0: no ray meets it");
    const SceneWarning whole = {SCENE_WARNING_NO_LAMP, SCENE_WARNING_WHOLE, "no lamp"};
    EXPECT_EQ(scene_warning_line(whole, "scene.txt", scene.places), "scene.txt: warning: no lamp");

    // A message names the other object by its line, or by its number.
    const SceneText wraps = read_text(
        "plane normal 0 1 0 point 0 -1100 0 diffusion 100 100 100\n"
        "sphere center 0 0 -1000 radius 100 luminance 600 600 600\n");
    const std::vector<SceneWarning> w = warnings_of(wraps);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].message.find("the lamp on line 2 reaches this surface at up to 492 in red"),
              std::string::npos)
        << w[0].message;
    // Without places the lamp is named by its number. Places change only the wording, so the
    // warning found above is sure to be here too and [0] is valid.
    EXPECT_NE(scene_warnings(wraps.objects.data(), 2, {})[0].message.find("lamp that is object 2"),
              std::string::npos);
}

// No sample scene gives a warning.
TEST(SceneWarnings, NoneForTheSampleScenes) {
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR "/scenes")) {
        // CMakeLists.txt shares the extension of the scenes and would fail to parse as one.
        if (entry.path().extension() != ".txt" || entry.path().filename() == "CMakeLists.txt") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const SceneText scene = read_text(text.str());
        for (const SceneWarning& w : warnings_of(scene)) {
            ADD_FAILURE() << scene_warning_line(w, entry.path().filename(), scene.places);
        }
        ++scenes;
    }
    // A directory without scenes would otherwise pass with nothing checked.
    EXPECT_GT(scenes, 0);
}

}  // namespace

// The Draw command on any number of threads and every search path writes
// the very data file, and shows the very screen, that one thread tracing by
// the plain definition does: for every field file in the repository and
// the fields of the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "field/field.h"
#include "field/field_file.h"
#include "pipeline/frame_tracer.h"
#include "render/render.h"
#include "testing/byte_file.h"
#include "testing/stand_ins.h"
#include "testing/temp_dir.h"
#include "trace/prepared_field.h"

namespace {

namespace fs = std::filesystem;

struct Scene {
    std::string name;
    std::vector<FieldObject> field;
    int16_t width = 320;
    int16_t height = 175;
};

// The field files of the repository's folders of pictures. The one field
// file elsewhere, tests/bench/deep_mirrors.fld, takes seconds for each pixel: its
// chain of ten million levels is the same code on every path as the
// shorter chains below.
std::vector<Scene> repository_scenes() {
    std::vector<Scene> scenes;
    for (const char* dir : {SOURCE_DIR "/scenes", SOURCE_DIR "/tests/bench/scenes",
                            SOURCE_DIR "/tests/bench/povray"}) {
        const std::size_t before = scenes.size();
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() != ".fld") continue;
            Scene s{e.path().string(), std::vector<FieldObject>(FIELD_CAPACITY)};
            const FieldFileContents read =
                read_field_file(e.path().c_str(), s.field.data(), FIELD_CAPACITY);
            EXPECT_EQ(read.status, FIELD_FILE_OK) << s.name;
            s.field.resize(static_cast<std::size_t>(read.count));
            scenes.push_back(s);
        }
        EXPECT_GT(scenes.size(), before) << "no field file in " << dir;
    }
    std::sort(scenes.begin(), scenes.end(),
              [](const Scene& a, const Scene& b) { return a.name < b.name; });
    return scenes;
}

// The fields of the Draw tests: a glowing plane with channels out of range,
// a glowing sphere before a glowing plane, and two mirrors 2 apart that
// reflect each pixel some 5000 times (on a smaller picture).
std::vector<Scene> test_scenes() {
    FieldObject glowing = make_plane({0, 0, 1}, {0, 0, 1999}, {.luminance = {300, 101, -60}});
    FieldObject sphere = make_sphere({0, 0, 0}, 500, {.luminance = {200, 100, 50}});
    FieldObject backdrop = make_plane({0, 0, 1}, {0, 0, 0}, {.luminance = {100, 150, 250}});
    const ObjectColours mirror = {.reflectivity = {50, 50, 50}, .luminance = {100, 100, 100}};
    return {
        {"glowing plane", {glowing}},
        {"sphere and plane", {sphere, backdrop}},
        {"mirrors 2 apart",
         {make_plane({0, 0, 1}, {0, 0, 1999}, mirror), make_plane({0, 0, 1}, {0, 0, 2001}, mirror)},
         40,
         22},
    };
}

struct ForcedPath {
    TracePath before;
    explicit ForcedPath(TracePath path) : before(trace_path_force(path)) {}
    ~ForcedPath() { trace_path_force(before); }
};

struct ForcedThreads {
    int before;
    explicit ForcedThreads(int threads) : before(frame_tracer_threads_force(threads)) {}
    ~ForcedThreads() { frame_tracer_threads_force(before); }
};

struct Drawn {
    std::vector<uint8_t> file;
    std::unique_ptr<TestKit> kit = std::make_unique<TestKit>();
};

// One Draw command into a data file, with no key during the drawing.
Drawn draw(const Scene& s, const TempDir& temp, TracePath path, int threads) {
    const ForcedPath forced_path(path);
    const ForcedThreads forced_threads(threads);
    const std::string name = temp.file("picture.img");
    Drawn d;
    ScriptedKeys keys("y");
    AnswerStream in = answer_stream_from_text(name);
    {
        ScopedKeys scoped_keys(keys);
        testing::internal::CaptureStdout();
        draw_field(d.kit->kit, s.field.data(), static_cast<int16_t>(s.field.size()), s.width,
                   s.height, in);
        testing::internal::GetCapturedStdout();
    }
    d.file = read_bytes(name);
    return d;
}

TEST(DrawThreads, EveryDataFileIsTheOneOfThePlainSequentialDraw) {
    std::vector<Scene> scenes = repository_scenes();
    for (Scene& s : test_scenes()) scenes.push_back(s);
    const TempDir temp;
    for (const Scene& s : scenes) {
        const Drawn expected = draw(s, temp, TRACE_PLAIN, 1);
        ASSERT_EQ(expected.file.size(), 256u + 3u * s.width * s.height) << s.name;
        for (TracePath path : {TRACE_SCALAR, TRACE_SSE2, TRACE_AVX2}) {
            for (int threads : {1, 2, 15}) {
                SCOPED_TRACE(s.name + ", " + trace_path_name(path) + ", " +
                             std::to_string(threads) + " threads");
                const Drawn d = draw(s, temp, path, threads);
                EXPECT_TRUE(d.file == expected.file);
                EXPECT_EQ(std::memcmp(d.kit->kit.frame.pixels, expected.kit->kit.frame.pixels,
                                      sizeof d.kit->kit.frame.pixels),
                          0);
                EXPECT_EQ(d.kit->pixels, expected.kit->pixels);
            }
        }
    }
}

}  // namespace

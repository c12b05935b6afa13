#include "iskalview/view.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/byte_file.h"
#include "testing/temp_dir.h"

namespace {

TEST(View, NamesThePictureBesideTheScene) {
    const struct {
        const char* scene;
        const char* picture;
    } rows[] = {
        {"hall.txt", "hall.png"},
        {"scenes/hall.txt", "scenes/hall.png"},
        {"/tmp/a.b/hall", "/tmp/a.b/hall.png"},
        {"hall.fld", "hall.png"},
        {".hall", ".hall.png"},
        {"dir/.hall", "dir/.hall.png"},
        {"hall.tar.txt", "hall.tar.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scene);
        EXPECT_EQ(picture_name(row.scene), row.picture);
    }
}

TEST(View, SaysWhatTheStatusLineShows) {
    EXPECT_EQ(status_of_drawing("hall.txt", 9, 2.14), "hall.txt: 9 objects, traced in 2.1 ms");
    EXPECT_EQ(status_of_drawing("one.txt", 1, 0.96), "one.txt: 1 object, traced in 1.0 ms");
    EXPECT_EQ(printable("a\tb\x1b[2Jc\x7f"), "a?b?[2Jc?");
}

TEST(View, ReadsTheSceneOrItsFirstFault) {
    TempDir dir;
    const std::string path = dir.file("scene.txt");
    // Twenty-one spheres: one more than R reads.
    std::string many;
    for (int i = 0; i < 21; ++i) many += "sphere center 0 0 " + std::to_string(i) + " radius 1\n";
    const struct {
        const char* what;
        std::string text;
        bool good;
        std::size_t objects;
        std::string fault;
        std::size_t warnings;
    } rows[] = {
        {"empty", "", true, 0, "", 0},
        {"a fault", "sphere center 0 0 0 radius 1\nsphre center 0 0 0 radius 1\n", false, 0, "", 0},
        {"more than a field", many, true, 20, "", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        write_text(path, row.text);
        const SceneRead read = read_scene(path);
        EXPECT_EQ(read.good, row.good);
        EXPECT_EQ(read.objects.size(), row.objects);
        EXPECT_EQ(read.warnings.size(), row.warnings);
        if (!row.good) {
            EXPECT_EQ(read.fault.rfind(path + ":2:1: expected \"sphere\"", 0), 0u) << read.fault;
        }
    }
    const SceneRead gone = read_scene(dir.file("gone.txt"));
    EXPECT_FALSE(gone.good);
    EXPECT_EQ(gone.fault, dir.file("gone.txt") + ": cannot read: No such file or directory");
}

}  // namespace

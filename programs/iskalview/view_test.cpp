/*
 * Checks the view's text helpers against fixed strings, and read_scene against files written to a
 * temporary folder. No terminal, watch or drawing takes part, so these pieces are tested apart
 * from the loop that uses them.
 */
#include "iskalview/view.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/byte_file.h"
#include "testing/temp_dir.h"

namespace {

// The last dot counts only when it lies past the name's first character. In "/tmp/a.b/hall" the
// dot is at 6 and the name starts at 9, so ".png" is appended; "hall.tar.txt" loses just its last
// extension.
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

// The time is rounded to one decimal, so 0.96 gives 1.0, and a count of 1 takes the singular. Tab,
// Escape and DEL each become "?", while "[2J" stays, being printable bytes.
TEST(View, SaysWhatTheStatusLineShows) {
    EXPECT_EQ(status_of_drawing("hall.txt", 9, 2.14), "hall.txt: 9 objects, traced in 2.1 ms");
    EXPECT_EQ(status_of_drawing("one.txt", 1, 0.96), "one.txt: 1 object, traced in 1.0 ms");
    EXPECT_EQ(printable("a\tb\x1b[2Jc\x7f"), "a?b?[2Jc?");
}

TEST(View, ReadsTheSceneOrItsFirstFault) {
    TempDir dir;
    const std::string path = dir.file("scene.txt");
    // Twenty-one spheres: one more than R reads; the first lamp-lit.
    std::string many = "sphere center 0 2000 -500 radius 100 luminance 200 200 200\n";
    for (int i = 1; i < 21; ++i) many += "sphere center 0 0 " + std::to_string(-i) + " radius 1\n";
    const std::string lamp = "sphere center 0 0 -500 radius 100 luminance 200 200 200\n";
    const struct {
        const char* what;
        std::string text;
        bool good;
        std::size_t objects;
        std::vector<std::string> warnings;  // how each begins
    } rows[] = {
        {"a lamp", lamp, true, 1, {}},
        {"a fault", "sphere center 0 0 0 radius 1\nsphre center 0 0 0 radius 1\n", false, 0, {}},
        {"more than a field",
         many,
         true,
         20,
         {path + ": warning: 21 objects; the first 20 are traced"}},
        // what txt2fld says, in its words, with the place in the text
        {"out of view",
         lamp + "sphere center 90000 0 -500 radius 1 diffusion 50 50 50\n",
         true,
         2,
         {path + ":2:1: warning: "}},
        {"no lamp", "", true, 0, {path + ": warning: "}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        write_text(path, row.text);
        const SceneRead read = read_scene(path);
        EXPECT_EQ(read.good, row.good);
        EXPECT_EQ(read.objects.size(), row.objects);
        // A differing count ends the test here, because the loop below indexes read.warnings by
        // the expected rows.
        ASSERT_EQ(read.warnings.size(), row.warnings.size());
        for (std::size_t i = 0; i < row.warnings.size(); ++i) {
            // rfind from position 0 can match only at the start, so this tests a prefix and leaves
            // the rest of the wording free.
            EXPECT_EQ(read.warnings[i].rfind(row.warnings[i], 0), 0u) << read.warnings[i];
        }
        if (!row.good) {
            EXPECT_EQ(read.fault.rfind(path + ":2:1: expected \"sphere\"", 0), 0u) << read.fault;
        }
    }
    const SceneRead gone = read_scene(dir.file("gone.txt"));
    EXPECT_FALSE(gone.good);
    EXPECT_EQ(gone.fault, dir.file("gone.txt") + ": cannot read: No such file or directory");
}

}  // namespace

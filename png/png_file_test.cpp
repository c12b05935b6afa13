// Storing a picture as a PNG: all of it, or nothing at all.
#include "png/png_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/read_png.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// 2 x 2: red, green on top; blue, white below.
Picture four_colours() {
    Picture p;
    p.width = 2;
    p.height = 2;
    p.rgb = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    return p;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
}

TEST(SavePng, ReadsBackPixelForPixel) {
    TempDir dir;
    const std::string name = dir.file("four.png");
    ASSERT_EQ(save_png(name.c_str(), four_colours()), PNG_FILE_OK);
    const PngPixels png = read_png(name);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 2);
    EXPECT_EQ(png.height, 2);
    EXPECT_EQ(png.at(0, 0), "FF0000");
    EXPECT_EQ(png.at(1, 0), "00FF00");
    EXPECT_EQ(png.at(0, 1), "0000FF");
    EXPECT_EQ(png.at(1, 1), "FFFFFF");
    // Nothing else is left in the folder.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"four.png"});
}

TEST(SavePng, ReplacesAnOlderFileWithTheUsualPermissions) {
    TempDir dir;
    const std::string name = dir.file("old.png");
    write_text(name, "not a png");
    const mode_t mask = umask(022);
    const PngFileStatus status = save_png(name.c_str(), four_colours());
    umask(mask);
    ASSERT_EQ(status, PNG_FILE_OK);
    EXPECT_TRUE(read_png(name).ok);
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(SavePng, AFolderThatIsNotThereGetsNoFile) {
    TempDir dir;
    const std::string name = dir.file("missing/out.png");
    errno = 0;
    const PngFileStatus status = save_png(name.c_str(), four_colours());
    const int error = errno;
    EXPECT_EQ(status, PNG_FILE_CANNOT_CREATE);
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(SavePng, ANameThatCannotBeReplacedLeavesNothingBehind) {
    TempDir dir;
    // A directory (with something in it) cannot be replaced by a file: the
    // PNG is complete under its temporary name, but the rename fails.
    const std::string name = dir.file("taken");
    fs::create_directory(name);
    write_text(name + "/keep", "x");
    errno = 0;
    const PngFileStatus status = save_png(name.c_str(), four_colours());
    const int error = errno;
    EXPECT_EQ(status, PNG_FILE_WRITE_FAILED);
    EXPECT_NE(error, 0);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_directory(name));
}

}  // namespace

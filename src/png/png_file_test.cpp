// Storing a picture as a PNG: all of it, or nothing at all.
#include "png/png_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/devices.h"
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
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"four.png"});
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
    EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(SavePng, ANameThatCannotBeReplacedLeavesNothingBehind) {
    TempDir dir;
    // A directory (with something in it) cannot be replaced by a file.
    const std::string name = dir.file("taken");
    fs::create_directory(name);
    write_text(name + "/keep", "x");
    errno = 0;
    const PngFileStatus status = save_png(name.c_str(), four_colours());
    const int error = errno;
    EXPECT_EQ(status, PNG_FILE_WRITE_FAILED);
    EXPECT_NE(error, 0);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_directory(name));
}

// The PNG of four_colours() as a new file gets it: what every other kind of
// output must receive too.
std::vector<uint8_t> four_colours_png() {
    TempDir dir;
    const std::string name = dir.file("reference.png");
    EXPECT_EQ(save_png(name.c_str(), four_colours()), PNG_FILE_OK);
    return read_bytes(name);
}

// An older file is replaced, not written over: a second link to it keeps
// the old bytes, and the name holds a new file.
TEST(SavePng, ARegularFileIsReplacedWhole) {
    TempDir dir;
    const std::string name = dir.file("old.png");
    write_text(name, "the old copy");
    fs::create_hard_link(name, dir.file("second-link"));
    struct stat before {};
    ASSERT_EQ(stat(name.c_str(), &before), 0);
    ASSERT_EQ(save_png(name.c_str(), four_colours()), PNG_FILE_OK);
    EXPECT_EQ(read_bytes(name), four_colours_png());
    EXPECT_EQ(read_text(dir.file("second-link")), "the old copy");
    struct stat after {};
    ASSERT_EQ(stat(name.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(names_in(dir.path()).size(), 2u);
}

// A link is written through, to a target in another folder, and stays a
// link; the temporary was made beside the target.
TEST(SavePng, ALinkIsWrittenThroughAndStaysALink) {
    TempDir dir;
    fs::create_directory(dir.file("pictures"));
    write_text(dir.file("pictures/real.png"), "");
    fs::create_symlink("pictures/real.png", dir.file("link.png"));
    ASSERT_EQ(save_png(dir.file("link.png").c_str(), four_colours()), PNG_FILE_OK);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.png")));
    EXPECT_EQ(fs::read_symlink(dir.file("link.png")), "pictures/real.png");
    EXPECT_EQ(read_bytes(dir.file("pictures/real.png")), four_colours_png());
    EXPECT_EQ(names_in(dir.file("pictures")), std::vector<std::string>{"real.png"});
}

// A named pipe gets the PNG's bytes as they are written, and stays a pipe.
TEST(SavePng, APipeGetsThePngStreamed) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Open for reading first, so that the writer's open does not wait; a
    // 2 x 2 PNG fits in the pipe.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(save_png(pipe.c_str(), four_colours()), PNG_FILE_OK);
    std::vector<uint8_t> got(4096);
    const ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    ASSERT_GT(n, 0);
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, four_colours_png());
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"pipe"});
}

// A device is written to and stays a device: one that takes the bytes, and
// one whose every flush fails for want of space.
TEST(SavePng, ADeviceIsWrittenAndStaysADevice) {
    TempDir dir;
    const std::string null = null_device(dir);
    EXPECT_EQ(save_png(null.c_str(), four_colours()), PNG_FILE_OK);
    EXPECT_TRUE(fs::is_character_file(null));

    const std::string full = full_device(dir);
    errno = 0;
    const PngFileStatus status = save_png(full.c_str(), four_colours());
    const int error = errno;
    EXPECT_EQ(status, PNG_FILE_WRITE_FAILED);
    EXPECT_EQ(error, ENOSPC);
    EXPECT_TRUE(fs::is_character_file(full));
    for (const std::string& name : names_in(dir.path())) {
        SCOPED_TRACE(name);
        EXPECT_NE(name[0], '.');  // no temporary
    }
}

// "-" is standard output only when the writer asks for it; else it is a
// file of that name.
TEST(PngFile, DashIsStandardOutputWhenAsked) {
    TempDir dir;
    OutputOptions dash;
    dash.dash_is_standard_output = true;
    PngFile file;
    ASSERT_EQ(png_file_open("-", dash, &file), PNG_FILE_OK);
    EXPECT_EQ(file.output.kind, OUTPUT_STANDARD);
    png_file_close(file);

    const std::string name = dir.file("-");
    ASSERT_EQ(png_file_open(name.c_str(), {}, &file), PNG_FILE_OK);
    EXPECT_EQ(file.output.kind, OUTPUT_NEW_COPY);
    EXPECT_EQ(png_file_write(file, four_colours()), PNG_FILE_OK);
    EXPECT_EQ(png_file_close(file), PNG_FILE_OK);
    EXPECT_EQ(read_bytes(name), four_colours_png());
}

// A PNG opened and never written leaves nothing, and an older file stays.
TEST(PngFile, ClosedUnwrittenLeavesTheOldFile) {
    TempDir dir;
    const std::string name = dir.file("old.png");
    write_text(name, "the old copy");
    PngFile file;
    ASSERT_EQ(png_file_open(name.c_str(), {}, &file), PNG_FILE_OK);
    EXPECT_EQ(names_in(dir.path()).size(), 2u);  // and the temporary
    EXPECT_EQ(png_file_close(file), PNG_FILE_OK);
    EXPECT_EQ(read_text(name), "the old copy");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.png"});
}

}  // namespace

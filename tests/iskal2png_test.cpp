// The iskal2png program: its command line, messages, exit status and the
// PNGs it writes, read back with libpng.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "field/field.h"
#include "image_file/image_file.h"
#include "testing/byte_file.h"
#include "testing/no_terminal.h"
#include "testing/read_png.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string USAGE = "Usage: iskal2png [--screen] DATAFILE PNGFILE\n";

struct Outcome {
    int status = -1;  // the exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

// Runs iskal2png with these arguments, with no terminal and no input.
Outcome run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {ISKAL2PNG};
    argv.insert(argv.end(), args.begin(), args.end());
    const ChildRun r = run_without_terminal(argv);
    return {WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, r.out, r.err};
}

// A 320 x 175 image file as the tracer writes it, its pixels all black but
// pixel (0, 0) red (255, 0, 0), (319, 0) green (0, 200, 0) and (0, 174)
// white (255, 255, 255).
std::string traced_image(const TempDir& dir) {
    const std::string name = dir.file("traced.dat");
    ImageFile* file = nullptr;
    EXPECT_EQ(image_file_create(name.c_str(), 320, 175, &file), IMAGE_FILE_OK);
    image_file_put_pixel(file, 0, 0, Rgb{255, 0, 0});
    image_file_put_pixel(file, 319, 0, Rgb{0, 200, 0});
    image_file_put_pixel(file, 0, 174, Rgb{255, 255, 255});
    image_file_close(file);
    return name;
}

TEST(Iskal2png, ImageOneByOneWithRowZeroAtTheBottom) {
    TempDir dir;
    const std::string png = dir.file("traced.png");
    const Outcome r = run({traced_image(dir), png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const PngPixels p = read_png(png);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 175);
    EXPECT_EQ(p.at(0, 174), "FF0000");
    EXPECT_EQ(p.at(319, 174), "00C800");
    EXPECT_EQ(p.at(0, 0), "FFFFFF");
    EXPECT_EQ(p.at(1, 174), "000000");
}

TEST(Iskal2png, ScreenAsTheViewerShowsIt) {
    TempDir dir;
    const std::string png = dir.file("screen.png");
    const Outcome r = run({"--screen", traced_image(dir), png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const PngPixels p = read_png(png);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 350);
    // Red 255 is level 8: four sub-pixels in colour 12, light red.
    for (const auto& [x, y] : {std::pair{0, 348}, {1, 348}, {0, 349}, {1, 349}}) {
        EXPECT_EQ(p.at(x, y), "FF5555") << x << " " << y;
    }
    // Green 200 is level 6: colours 2, 10, 10, 2 from top-left to
    // bottom-right of the cell, the cell's first row lowest on the screen.
    EXPECT_EQ(p.at(638, 349), "00AA00");
    EXPECT_EQ(p.at(639, 349), "55FF55");
    EXPECT_EQ(p.at(638, 348), "55FF55");
    EXPECT_EQ(p.at(639, 348), "00AA00");
    EXPECT_EQ(p.at(0, 0), "FFFFFF");
    EXPECT_EQ(p.at(2, 349), "000000");
}

TEST(Iskal2png, CommandLinesItDoesNotTake) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"only.dat"},
        {"a.dat", "b.png", "c.png"},
        {"--screen"},
        {"--screen", "a.dat"},
        {"--screen", "--screen", "a.dat", "b.png"},
        {"--size", "a.dat", "b.png"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, USAGE);
    }
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, USAGE);
}

TEST(Iskal2png, AMissingFile) {
    TempDir dir;
    const std::string png = dir.file("out.png");
    const Outcome r = run({dir.file("missing.dat"), png});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "iskal2png: cannot read " + dir.file("missing.dat") +
                         ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(png));
}

TEST(Iskal2png, AFileThatIsNoImageFile) {
    TempDir dir;
    // A field file: its first bytes are a kind, not the magic 5C 01.
    const std::string name = dir.file("scene.fld");
    write_text(name, std::string(68, '\0'));
    const std::string png = dir.file("out.png");
    for (const char* mode : {"", "--screen"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args = {name, png};
        if (*mode != '\0') args.insert(args.begin(), mode);
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "iskal2png: " + name +
                      " is not an image data file of iskal (it does not begin with 5C 01)\n");
        EXPECT_FALSE(fs::exists(png));
    }
}

TEST(Iskal2png, AShortFileShowsItsMissingPixelsBlack) {
    TempDir dir;
    // The header and the first row and a half only: 256 + 3 x 480 bytes of
    // the 168,256, so 166,560 short.
    std::string bytes = read_text(traced_image(dir)).substr(0, 256 + 3 * 480);
    bytes[256 + 3 * 400] = '\x90';  // red 144 at (80, 1)
    const std::string name = dir.file("short.dat");
    write_text(name, bytes);
    const std::string note = "iskal2png: " + name +
                             " ends 166560 bytes short of its 320 x 175 pixels; the missing "
                             "pixels are black\n";
    const std::string png = dir.file("short.png");
    Outcome r = run({name, png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, note);
    PngPixels p = read_png(png);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.at(0, 174), "FF0000");
    EXPECT_EQ(p.at(80, 173), "900000");
    EXPECT_EQ(p.at(160, 173), "000000");
    EXPECT_EQ(p.at(0, 0), "000000");  // was white, but lies past the end

    r = run({"--screen", name, png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, note);
    p = read_png(png);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.at(0, 349), "FF5555");
    EXPECT_EQ(p.at(0, 0), "000000");
}

TEST(Iskal2png, AnOutputThatCannotBeWritten) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::string png = dir.file("no/such/folder/out.png");
    Outcome r = run({data, png});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "iskal2png: cannot write " + png + ": No such file or directory\n");

    // A name taken by a directory: the finished PNG cannot be renamed to it,
    // and no temporary file is left behind.
    const std::string taken = dir.file("taken");
    fs::create_directory(taken);
    write_text(taken + "/keep", "x");
    r = run({"--screen", data, taken});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("iskal2png: cannot write " + taken + ": ", 0), 0u) << r.err;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"taken", "traced.dat"}));
}

TEST(Iskal2png, NeverReplacesItsOwnDataFile) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::string before = read_text(data);
    const Outcome r = run({data, dir.path() + "/./traced.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "iskal2png: " + dir.path() +
                         "/./traced.dat would replace the data file it is made from\n");
    EXPECT_EQ(read_text(data), before);
}

}  // namespace

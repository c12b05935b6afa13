// The iskal2png program: its command line, messages, exit status and the
// PNGs it writes, read back with libpng.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "field/field.h"
#include "image_file/image_file.h"
#include "testing/byte_file.h"
#include "testing/devices.h"
#include "testing/image_bytes.h"
#include "testing/no_terminal.h"
#include "testing/pty_session.h"
#include "testing/read_png.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string USAGE = "Usage: iskal2png [--screen] [--aspect] DATAFILE PNGFILE\n";

// Runs iskal2png with these arguments, with no terminal and no input.
using Outcome = ProgramOutcome;

Outcome run(const std::vector<std::string>& args) { return run_program(ISKAL2PNG, args); }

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
        {"--aspect", "--aspect", "a.dat", "b.png"},
        {"--", "a.dat"},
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
}

TEST(Iskal2png, AnUnknownOptionIsNamed) {
    const struct {
        std::vector<std::string> args;
        const char* option;
    } cases[] = {
        {{"--size", "a.dat", "b.png"}, "--size"},
        {{"a.dat", "-x", "b.png"}, "-x"},
        {{"--screen", "a.dat", "b.png", "--Screen"}, "--Screen"},
        {{"--versions"}, "--versions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("iskal2png: unknown option ") + c.option + "\n" + USAGE);
    }
}

// After "--" a name that begins with "-" is a name; "-" alone is always one.
TEST(Iskal2png, NamesAfterTheEndOfOptions) {
    TempDir dir;
    fs::rename(traced_image(dir), dir.file("-traced.dat"));
    const ChildRun r = in_child_without_terminal([&dir] {
        if (chdir(dir.path().c_str()) != 0) return 126;
        execl(ISKAL2PNG, ISKAL2PNG, "--screen", "--", "-traced.dat", "-screen.png", nullptr);
        return 127;
    });
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status << r.err;
    EXPECT_EQ(read_png(dir.file("-screen.png")).width, 640);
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

// A file it refuses gets no note of black pixels, though it is short.
TEST(Iskal2png, AShortFileItRefusesHasNoNoteOfBlackPixels) {
    TempDir dir;
    const std::string name = dir.file("huge.dat");
    write_bytes(name, image_file_bytes(5000, 5000, {}));
    const Outcome r = run({name, dir.file("huge.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "iskal2png: " + name +
                         " holds an image of 5000 x 5000 pixels, more than 16777216 in all\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"huge.dat"});
}

// "-" as the data file is standard input; "-" as the PNG is refused on a
// terminal, as the other programs refuse it.
TEST(Iskal2png, StandardInputIsReadAndATerminalRefused) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::string png = dir.file("from-stdin.png");
    EXPECT_EQ(run_program(ISKAL2PNG, {"-", png}, data).status, 0);
    EXPECT_EQ(run_program(ISKAL2PNG, {data, dir.file("from-file.png")}).status, 0);
    EXPECT_EQ(read_bytes(png), read_bytes(dir.file("from-file.png")));

    PtySession s = pty_start({.argv = {ISKAL2PNG, data, "-"}});
    ASSERT_GT(s.pid, 0);
    EXPECT_TRUE(pty_expect(s,
                           "iskal2png: a PNG is not written to a terminal; redirect standard "
                           "output"));
    const int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    pty_close(s);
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
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"taken", "traced.dat"}));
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

// The PNG of traced_image() as a new file gets it: what every other kind of
// output must receive byte for byte.
std::vector<uint8_t> traced_png(const TempDir& dir, const std::string& data) {
    const std::string png = dir.file("reference.png");
    EXPECT_EQ(run({data, png}).status, 0);
    const std::vector<uint8_t> bytes = read_bytes(png);
    fs::remove(png);
    return bytes;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// An older PNG is replaced, not written over: a second link to it keeps the
// old bytes.
TEST(Iskal2pngOutput, ARegularFileIsReplacedWhole) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::vector<uint8_t> expected = traced_png(dir, data);
    write_text(dir.file("old.png"), "the old copy");
    fs::create_hard_link(dir.file("old.png"), dir.file("second-link"));
    const Outcome r = run({data, dir.file("old.png")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_bytes(dir.file("old.png")), expected);
    EXPECT_EQ(read_text(dir.file("second-link")), "the old copy");
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"old.png", "second-link", "traced.dat"}));
}

// A link is written through to its target, in another folder, and stays a
// link.
TEST(Iskal2pngOutput, ALinkIsWrittenThrough) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::vector<uint8_t> expected = traced_png(dir, data);
    fs::create_directory(dir.file("pictures"));
    write_text(dir.file("pictures/real.png"), "");
    fs::create_symlink("pictures/real.png", dir.file("link.png"));
    const Outcome r = run({data, dir.file("link.png")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_symlink(dir.file("link.png")));
    EXPECT_EQ(read_bytes(dir.file("pictures/real.png")), expected);
    EXPECT_EQ(names_in(dir.file("pictures")), std::vector<std::string>{"real.png"});
}

// "-" is standard output, and so is a link to it such as /dev/stdout (made
// here in the test's folder): the PNG is streamed there, and the link stays.
TEST(Iskal2pngOutput, StandardOutputGetsThePng) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::vector<uint8_t> expected = traced_png(dir, data);
    fs::create_symlink("/proc/self/fd/1", dir.file("stdout"));
    for (const std::string& name : {std::string("-"), dir.file("stdout")}) {
        SCOPED_TRACE(name);
        const Outcome r = run({data, name});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(bytes_of(r.out), expected);
    }
    EXPECT_TRUE(fs::is_symlink(dir.file("stdout")));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"stdout", "traced.dat"}));
}

// A named pipe gets the PNG streamed to its reader, and stays a pipe.
TEST(Iskal2pngOutput, APipeGetsThePngStreamed) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::vector<uint8_t> expected = traced_png(dir, data);
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Open before the writer, so that neither side waits for the other.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PtySession s = pty_start({.argv = {ISKAL2PNG, data, pipe}});
    ASSERT_GT(s.pid, 0);
    std::vector<uint8_t> got;
    for (;;) {
        struct pollfd p = {reader, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;  // a writer that never came
        uint8_t buffer[65536];
        const ssize_t n = read(reader, buffer, sizeof buffer);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    close(reader);
    const int status = pty_wait(s);
    pty_close(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"pipe", "traced.dat"}));
}

// A device is written to and never replaced: one that takes every byte, and
// one that fails every flush for want of space (nodes of the test's own).
TEST(Iskal2pngOutput, ADeviceIsWrittenToAndStays) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::string null = null_device(dir);
    Outcome r = run({"--screen", data, null});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_character_file(null));

    const std::string full = full_device(dir);
    r = run({data, full});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "iskal2png: cannot write " + full + ": No space left on device\n");
    EXPECT_TRUE(fs::is_character_file(full));
    for (const std::string& name : names_in(dir.path())) {
        SCOPED_TRACE(name);
        EXPECT_NE(name[0], '.');  // no temporary
    }
}

// A folder that takes no new file: refused with the reason, though the old
// PNG itself may be written, and nothing there changes. Root may write
// anywhere, so the program runs as another user.
TEST(Iskal2pngOutput, AFolderThatTakesNoNewFileIsRefused) {
    TempDir dir;
    const std::string data = traced_image(dir);
    const std::string folder = dir.file("closed");
    fs::create_directory(folder);
    const std::string old = folder + "/old.png";
    write_text(old, "the old copy");
    chmod(old.c_str(), 0666);
    chmod(data.c_str(), 0644);
    chmod(dir.path().c_str(), 0755);
    fs::create_directory(dir.file("shared"));
    const std::string program = copy_for_every_user(dir.file("shared"), ISKAL2PNG);
    chmod(folder.c_str(), 0555);
    const ChildRun r = in_child_without_terminal([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 126;
        execl(program.c_str(), program.c_str(), data.c_str(), old.c_str(), nullptr);
        return 127;
    });
    chmod(folder.c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.status;
    EXPECT_EQ(r.err, "iskal2png: cannot write " + old + ": its folder " + folder +
                         " takes no new file (Permission denied)\n");
    EXPECT_EQ(read_text(old), "the old copy");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"old.png"});
}

// A conversion ended by a signal removes its temporary, leaves the old PNG,
// and ends by that signal. The data file is a pipe that gives its header
// and then nothing, so the program waits in the middle of its work.
TEST(Iskal2pngOutput, ASignalRemovesTheTemporary) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        const std::string data = dir.file("data.pipe");
        ASSERT_EQ(mkfifo(data.c_str(), 0600), 0);
        fs::create_directory(dir.file("out"));
        const std::string old = dir.file("out/old.png");
        write_text(old, "the old copy");
        PtySession s = pty_start({.argv = {ISKAL2PNG, data, old}});
        ASSERT_GT(s.pid, 0);
        const int writer = open(data.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const std::vector<uint8_t> header = image_file_bytes(320, 175, {});
        ASSERT_EQ(write(writer, header.data(), header.size()), static_cast<ssize_t>(header.size()));
        // The temporary appears once the header is read.
        bool temporary = false;
        for (int i = 0; i < 1000 && !temporary; ++i) {
            temporary = names_in(dir.file("out")).size() == 2;
            if (!temporary) usleep(10000);
        }
        EXPECT_TRUE(temporary);
        kill(s.pid, sig);
        const int status = pty_wait(s);
        pty_close(s);
        close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(names_in(dir.file("out")), std::vector<std::string>{"old.png"});
        EXPECT_EQ(read_text(old), "the old copy");
    }
}

// A picture of many colours: each pixel's red follows its column, its green
// its row and its blue both, so the screen shows every colour a cell can have.
std::string colourful_image(const TempDir& dir) {
    std::vector<uint8_t> samples;
    for (int y = 0; y < 175; ++y) {
        for (int x = 0; x < 320; ++x) {
            samples.push_back(static_cast<uint8_t>(x * 255 / 319));
            samples.push_back(static_cast<uint8_t>(y * 255 / 174));
            samples.push_back(static_cast<uint8_t>((x + y) % 256));
        }
    }
    const std::string name = dir.file("colourful.dat");
    write_bytes(name, image_file_bytes(320, 175, samples));
    return name;
}

// Row y of a picture, as bytes.
std::vector<uint8_t> row_of(const PngPixels& p, int y) {
    const auto start = p.rgb.begin() + static_cast<std::ptrdiff_t>(y) * p.width * 3;
    return {start, start + p.width * 3};
}

// At 4:3, row y of the PNG (from the top) is row 35y/48 of the picture: the
// image's 175 rows become 240 and the screen's 350 become 480, each row
// once or twice, every colour as it was.
TEST(Iskal2png, AspectRepeatsRowsToFourThirds) {
    TempDir dir;
    const std::string data = colourful_image(dir);
    const struct {
        bool screen;
        int width, height, tall;
    } cases[] = {{false, 320, 175, 240}, {true, 640, 350, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen ? "screen" : "image");
        std::vector<std::string> flat = {data, dir.file("flat.png")};
        std::vector<std::string> tall = {"--aspect", data, dir.file("tall.png")};
        if (c.screen) {
            flat.insert(flat.begin(), "--screen");
            tall.insert(tall.begin() + 1, "--screen");
        }
        ASSERT_EQ(run(flat).status, 0);
        const Outcome r = run(tall);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const PngPixels f = read_png(dir.file("flat.png"));
        const PngPixels t = read_png(dir.file("tall.png"));
        ASSERT_TRUE(f.ok && t.ok);
        ASSERT_EQ(f.width, c.width);
        ASSERT_EQ(f.height, c.height);
        ASSERT_EQ(t.width, c.width);
        ASSERT_EQ(t.height, c.tall);
        for (int y = 0; y < t.height; ++y) {
            ASSERT_EQ(row_of(t, y), row_of(f, y * 35 / 48)) << "row " << y;
        }
    }
    // The screen at 4:3 shows the palette's colours and no other: all but
    // dark grey (colour 8), which no cell draws, since a bright sub-pixel
    // always has its channel's colour too.
    const PngPixels t = read_png(dir.file("tall.png"));
    std::set<std::string> colours;
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) colours.insert(t.at(x, y));
    }
    EXPECT_EQ(colours, (std::set<std::string>{"000000", "0000AA", "00AA00", "00AAAA", "AA0000",
                                              "AA00AA", "AAAA00", "AAAAAA", "5555FF", "55FF55",
                                              "55FFFF", "FF5555", "FF55FF", "FFFF55", "FFFFFF"}));
}

// The known picture of traced_image() at 4:3: the top row (the image's row
// 174, white at the left) is written twice, the bottom row (row 0, red and
// green at its ends) once.
TEST(Iskal2png, AspectOnAKnownPicture) {
    TempDir dir;
    const std::string png = dir.file("tall.png");
    const Outcome r = run({"--aspect", traced_image(dir), png});
    EXPECT_EQ(r.status, 0);
    const PngPixels p = read_png(png);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    EXPECT_EQ(p.at(0, 0), "FFFFFF");
    EXPECT_EQ(p.at(0, 1), "FFFFFF");
    EXPECT_EQ(p.at(0, 2), "000000");
    EXPECT_EQ(p.at(0, 238), "000000");
    EXPECT_EQ(p.at(0, 239), "FF0000");
    EXPECT_EQ(p.at(319, 239), "00C800");
}

}  // namespace

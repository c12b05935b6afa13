#include "render/render.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image_file/image_file.h"
#include "testing/byte_file.h"
#include "testing/open_files.h"
#include "testing/program_text.h"
#include "testing/small_filesystem.h"
#include "testing/stand_ins.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int16_t WIDTH = 320;
constexpr int16_t HEIGHT = 175;
constexpr std::size_t FILE_LENGTH = 256 + 3 * 320 * 175;  // 168,256
constexpr long CELLS = 320L * 175;

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

int entries(const std::string& dir) { return static_cast<int>(names_in(dir).size()); }

// A glowing plane 1 unit behind the view plane. Every primary ray meets it
// at a distance from 1 (straight ahead) to 1.0607 (the corners), where the
// attenuation divides by 1.000207 to 1.000220. Its luminance (300, 101, -60)
// so becomes (299, 100, -59) at every pixel, capped to (255, 100, -59): the
// file bytes FF 64 C5; the cell levels red 8, green 3 and (a negative
// intensity) blue 0.
FieldObject glowing_plane() {
    FieldObject o{};
    o.kind = KIND_PLANE;
    o.plane.normal = {0, 0, 1};
    o.plane.point = {0, 0, 1999};
    o.luminance = {300, 101, -60};
    return o;
}

const uint8_t PIXEL[3] = {0xFF, 0x64, 0xC5};
// The cell's colours at kit (2x, 2y), (2x + 1, 2y), (2x, 2y + 1) and
// (2x + 1, 2y + 1): red level 8 sets colour 12 in all four, green level 3
// adds 2 in the first, second and fourth.
const int16_t CELL[4] = {14, 14, 12, 14};

const std::string PALETTE = "set_palette 0 15 0 1 2 3 4 5 6 7 56 57 58 59 60 61 62 63";
const std::vector<std::string> ENTER_AND_LEAVE = {"set_display 256", "get_record",    "set_record",
                                                  PALETTE,           "set_display 0", "finish"};

// What the program looked like whenever a key was read.
struct AtRead {
    bool file_open;
    int16_t display;
};

struct Drawing {
    std::string output;
    std::vector<AtRead> reads;  // at each key read, the answer's included
    long tests = 0;             // how often a waiting key was tested for
    std::string answers_left;   // the next word of the answers afterwards
};

// Runs one Draw command of the glowing plane on kit, with keys and answers
// as given: the first key answers the question, the others are waiting
// once the drawing has tested for a key tests_before_key times. data_file
// is the file whose state each key read notes.
Drawing draw(TestKit& kit, const std::string& keys, long tests_before_key,
             const std::string& answers, const std::string& data_file) {
    const FieldObject field[1] = {glowing_plane()};
    ScriptedKeys keyboard(keys);
    keyboard.tests_before_keys = {0, tests_before_key};
    Drawing d;
    keyboard.at_read = [&] { d.reads.push_back({holds_open(getpid(), data_file), kit.display}); };
    AnswerStream in = answer_stream_from_text(answers);
    {
        ScopedKeys scoped_keys(keyboard);
        testing::internal::CaptureStdout();
        draw_field(kit.kit, field, 1, WIDTH, HEIGHT, in);
        d.output = testing::internal::GetCapturedStdout();
    }
    d.tests = keyboard.tests;
    answer_read_word(in, d.answers_left);
    return d;
}

// The three bytes of pixel (x, y) in an image file's bytes.
Bytes pixel_bytes(const Bytes& file, int x, int y) {
    std::size_t at = 256 + 3 * (static_cast<std::size_t>(y) * 320 + x);
    return Bytes(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 3);
}

void expect_header(const Bytes& file) {
    ASSERT_EQ(file.size(), FILE_LENGTH);
    const Bytes first = {0x5C, 0x01, 0x40, 0x01, 0xAF, 0x00};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), first);
    for (int i = 6; i < 256; ++i) ASSERT_EQ(file[i], 0) << "header byte " << i;
}

// Checks every pixel of the file and every cell of the screen: drawn(x, y)
// pixels hold the plane's colour and cell, the others zeros and nothing.
template <typename Drawn>
void expect_picture(const Bytes& file, const TestKit& kit, Drawn drawn) {
    const Bytes traced(PIXEL, PIXEL + 3);
    const Bytes black = {0, 0, 0};
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const bool d = drawn(x, y);
            if (!file.empty()) {
                ASSERT_EQ(pixel_bytes(file, x, y), d ? traced : black)
                    << "pixel (" << x << ", " << y << ")";
            }
            const int16_t cell[4] = {kit.at(2 * x, 2 * y), kit.at(2 * x + 1, 2 * y),
                                     kit.at(2 * x, 2 * y + 1), kit.at(2 * x + 1, 2 * y + 1)};
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(cell[k], d ? CELL[k] : TestKit::UNDRAWN)
                    << "cell (" << x << ", " << y << ") sub-pixel " << k;
            }
        }
    }
}

TEST(DrawField, YesStoresTheWholePicture) {
    for (const char* answer : {"y", "Y"}) {
        SCOPED_TRACE(answer);
        const TempDir temp;
        const std::string& dir = temp.path();
        const std::string name = dir + "/picture.img";
        TestKit kit;
        const Drawing d = draw(kit, answer, 0, name + " next", name);

        EXPECT_EQ(d.output, DRAW_QUESTION + answer + "\n" + DATA_FILE_PROMPT);
        EXPECT_EQ(d.answers_left, "next");  // one word is read, the rest waits
        const Bytes file = read_bytes(name);
        expect_header(file);
        expect_picture(file, kit, [](int, int) { return true; });
        EXPECT_EQ(kit.pixels, 4 * CELLS);
        EXPECT_EQ(kit.calls, ENTER_AND_LEAVE);
        // The answer, then the wait for one more key: the file closed by
        // then, the picture still on the screen.
        ASSERT_EQ(d.reads.size(), 2u);
        EXPECT_FALSE(d.reads[1].file_open);
        EXPECT_EQ(d.reads[1].display, DISPLAY_GRAPHICS);
        // One test before every pixel, and the loops' own: 4 + 16 + 700.
        // After the drawing one test finds nothing to discard.
        EXPECT_EQ(d.tests, 56000 + 720 + 1);
    }
}

TEST(DrawField, EveryOtherAnswerDrawsWithoutFile) {
    const struct {
        const char* name;
        std::string keys;  // empty: the keyboard has ended
        std::string shown;
    } cases[] = {
        {"n", "n", "n"}, {"N", "N", "N"},         {"Enter", "\r", "\r"},
        {"x", "x", "x"}, {"Esc", "\x1b", "\x1b"}, {"keyboard ended", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir temp;
        const std::string& dir = temp.path();
        TestKit kit;
        const Drawing d = draw(kit, c.keys, 0, dir + "/picture.img", dir + "/picture.img");
        EXPECT_EQ(d.output, DRAW_QUESTION + c.shown + "\n");
        EXPECT_EQ(d.answers_left, dir + "/picture.img");  // no name was asked for
        EXPECT_EQ(entries(dir), 0);
        expect_picture(Bytes(), kit, [](int, int) { return true; });
        EXPECT_EQ(kit.calls, ENTER_AND_LEAVE);
        EXPECT_EQ(d.reads.size(), 2u);
    }
}

TEST(DrawField, KeyWaitingBeforeTheFirstPixelDrawsNothing) {
    // The answer came as the first of three codes (a function key, say):
    // the other two are waiting when the drawing begins.
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string name = dir + "/empty.img";
    TestKit kit;
    const Drawing d = draw(kit, "yOP", 0, name, name);

    EXPECT_EQ(d.output, DRAW_QUESTION + "y\n" + DATA_FILE_PROMPT);
    const Bytes file = read_bytes(name);
    expect_header(file);
    for (std::size_t i = 256; i < file.size(); ++i) ASSERT_EQ(file[i], 0) << "byte " << i;
    EXPECT_EQ(kit.pixels, 0);
    EXPECT_EQ(kit.calls, ENTER_AND_LEAVE);
    // The answer, the two waiting codes discarded, then the wait for one
    // more key (here the script has ended).
    ASSERT_EQ(d.reads.size(), 4u);
    for (std::size_t i = 1; i < d.reads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(d.reads[i].file_open);
        EXPECT_EQ(d.reads[i].display, DISPLAY_GRAPHICS);
    }
}

TEST(DrawField, KeyDuringTheDrawingStopsBeforeTheNextPixel) {
    // The first pass makes 3,568 keyless tests up to the test of (1, 0),
    // then one before each pixel: the key comes after (17, 0).
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string name = dir + "/stopped.img";
    TestKit kit;
    // Each cell is shown only once its pixel is in the file.
    long shown_before_stored = 0;
    kit.on_pixel = [&](int16_t sx, int16_t sy) {
        if (sx % 2 != 0 || sy % 2 != 0) return;
        uint8_t bytes[3] = {};
        int fd = open(name.c_str(), O_RDONLY);
        if (pread(fd, bytes, 3, 256 + 3 * ((sy / 2) * 320 + sx / 2)) != 3 ||
            std::memcmp(bytes, PIXEL, 3) != 0) {
            ++shown_before_stored;
        }
        close(fd);
    };
    const Drawing d = draw(kit, "Yqq", 3568 + 5, name, name);

    EXPECT_EQ(d.output, DRAW_QUESTION + "Y\n" + DATA_FILE_PROMPT);
    EXPECT_EQ(shown_before_stored, 0);
    const Bytes file = read_bytes(name);
    expect_header(file);
    expect_picture(file, kit, [](int x, int y) {
        return (x % 4 == 0 && y % 4 == 0) || (y == 0 && x % 4 == 1 && x <= 17);
    });
    EXPECT_EQ(kit.pixels, 4 * (3520 + 5));
    EXPECT_EQ(kit.calls, ENTER_AND_LEAVE);
    // The answer, the two keys typed during the drawing, the final wait.
    ASSERT_EQ(d.reads.size(), 4u);
    for (std::size_t i = 1; i < d.reads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(d.reads[i].file_open);
        EXPECT_EQ(d.reads[i].display, DISPLAY_GRAPHICS);
    }
}

TEST(DrawField, EightKitCallsAPixel) {
    // Two pixels, (0, 0) and (4, 0), and then a key.
    TestKit kit;
    kit.every_call = true;
    const Drawing d = draw(kit, "nq", 5, "", "/nonexistent");
    const std::vector<std::string> expected = {
        "set_display 256", "get_record", "set_record", PALETTE,
        // (0, 0)
        "set_colour 14", "set_pixel 0 0", "set_colour 14", "set_pixel 1 0", "set_colour 12",
        "set_pixel 0 1", "set_colour 14", "set_pixel 1 1",
        // (4, 0)
        "set_colour 14", "set_pixel 8 0", "set_colour 14", "set_pixel 9 0", "set_colour 12",
        "set_pixel 8 1", "set_colour 14", "set_pixel 9 1",  //
        "set_display 0", "finish"};
    EXPECT_EQ(kit.calls, expected);
}

TEST(DrawField, FileThatCannotBeMadeEndsTheCommand) {
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string missing = dir + "/no/such/place.img";
    const std::string too_long = dir + "/" + std::string(79 - dir.size(), 'n');  // 80 characters
    const struct {
        const char* name;
        std::string answers;
        std::string message;
        std::string left;  // the next answer word afterwards
    } cases[] = {
        {"a directory that is not there", missing + " next", "Cannot write to " + missing + ".\n",
         "next"},
        {"a directory", dir, "Cannot write to " + dir + ".\n", ""},
        {"a name of 80 characters", too_long + " next",
         "File name too long: at most 79 characters.\n", "next"},
        {"no name before the end of the answers", "", "Cannot write to .\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestKit kit;
        const Drawing d = draw(kit, "yq", 0, c.answers, missing);
        EXPECT_EQ(d.output, DRAW_QUESTION + "y\n" + DATA_FILE_PROMPT + c.message);
        EXPECT_EQ(d.answers_left, c.left);
        EXPECT_TRUE(kit.calls.empty());  // never in graphics mode
        EXPECT_EQ(d.reads.size(), 1u);   // no wait for a key
        EXPECT_EQ(d.tests, 0);
        EXPECT_EQ(entries(dir), 0);
    }
}

TEST(DrawField, NameOf79CharactersIsUsed) {
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string longest = dir + "/" + std::string(78 - dir.size(), 'n');
    ASSERT_EQ(longest.size(), 79u);
    TestKit kit;
    const Drawing d = draw(kit, "yq", 0, longest, longest);
    EXPECT_EQ(d.output, DRAW_QUESTION + "y\n" + DATA_FILE_PROMPT);
    EXPECT_EQ(read_bytes(longest).size(), FILE_LENGTH);
}

TEST(DrawField, NoRoomForTheFile) {
    // A file-size limit below the image's length makes the reservation
    // fail for real.
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string name = dir + "/big.img";
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    TestKit kit;
    const Drawing d = draw(kit, "yq", 0, name, name);

    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(d.output, DRAW_QUESTION + "y\n" + DATA_FILE_PROMPT + "Out of disk space.\n");
    EXPECT_FALSE(exists(name));
    EXPECT_TRUE(kit.calls.empty());
    EXPECT_EQ(d.reads.size(), 1u);
}

// A pipe, a device or a link to one cannot hold the picture: the command
// ends before graphics mode, and the name stays what it was.
TEST(DrawField, ANameThatIsNoRegularFileCannotBeWritten) {
    const TempDir temp;
    std::vector<std::string> names;
    ASSERT_EQ(mkfifo(temp.file("pipe").c_str(), 0666), 0);
    names.push_back(temp.file("pipe"));
    // A device with the numbers of /dev/null, of the test's own.
    if (mknod(temp.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        names.push_back(temp.file("null"));
        std::filesystem::create_symlink("null", temp.file("to-null"));
        names.push_back(temp.file("to-null"));
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::filesystem::file_type type = std::filesystem::symlink_status(name).type();
        TestKit kit;
        const Drawing d = draw(kit, "yq", 0, name, name);
        EXPECT_EQ(d.output,
                  DRAW_QUESTION + "y\n" + DATA_FILE_PROMPT + "Cannot write to " + name + ".\n");
        EXPECT_TRUE(kit.calls.empty());
        EXPECT_EQ(d.reads.size(), 1u);
        EXPECT_EQ(std::filesystem::symlink_status(name).type(), type);
    }
    EXPECT_EQ(entries(temp.path()), static_cast<int>(names.size()));
}

// The old picture of that name stays whole when the disk has no room for
// the new one.
TEST(DrawField, AFullDiskKeepsTheOldPicture) {
    const TempDir temp;
    const std::string folder = temp.file("small");
    std::filesystem::create_directory(folder);
    const std::string name = folder + "/picture.img";
    Bytes old_picture(FILE_LENGTH, 0x3C);
    // Room for one picture of 168,256 bytes (42 pages) but not for two.
    const ChildRun run = in_small_filesystem(folder, 64 * 4096, [&] {
        write_bytes(name, old_picture);
        TestKit kit;
        const Drawing d = draw(kit, "yq", 0, name, name);
        std::printf("%s| %d calls | %d files | %s", d.output.c_str(),
                    static_cast<int>(kit.calls.size()), entries(folder),
                    read_bytes(name) == old_picture ? "old" : "changed");
        return 0;
    });
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == NO_SMALL_FILESYSTEM) {
        GTEST_SKIP() << "no small filesystem here";
    }
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.out, DRAW_QUESTION + "y\n" + DATA_FILE_PROMPT +
                           "Out of disk space.\n| 0 calls | 1 files | old");
}

// Pixels that do not reach the file are reported once the text screen is
// back. The file is not mapped, so that each pixel is a write of its own,
// and a file-size limit set with the first pixel fails the writes beyond it.
TEST(DrawField, PixelsThatCannotBeWrittenAreReportedAfterTheDrawing) {
    const TempDir temp;
    const std::string name = temp.file("picture.img");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    image_file_use_mapping(false);

    TestKit kit;
    kit.on_pixel = [&](int16_t, int16_t) {
        if (kit.pixels != 0) return;
        struct rlimit small = saved;
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
    };
    // The text screen is back before the message.
    kit.on_display = [](int16_t mode) {
        if (mode == DISPLAY_TEXT) std::fputs("[text screen]", stdout);
    };
    const Drawing d = draw(kit, "y", 0, name, name);

    image_file_use_mapping(true);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(d.output,
              DRAW_QUESTION + "y\n" + DATA_FILE_PROMPT + "[text screen]Error writing to file.\n");
    EXPECT_EQ(kit.pixels, 4 * CELLS);  // the drawing went on to its end
    // What was within the limit is in the file.
    const Bytes file = read_bytes(name);
    expect_header(file);
    EXPECT_EQ(pixel_bytes(file, 0, 0), Bytes(PIXEL, PIXEL + 3));
    EXPECT_EQ(pixel_bytes(file, 319, 174), Bytes(3, 0));
}

}  // namespace

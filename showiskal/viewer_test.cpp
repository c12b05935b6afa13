#include "showiskal/viewer.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/image_rows.h"
#include "image_file/image_file.h"
#include "testing/byte_file.h"
#include "testing/program_text.h"
#include "testing/stand_ins.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t UNDRAWN = 0xFF;  // no colour index is this

// A kit that keeps the screen, so that a test can look at what was drawn.
struct PaintKit final : KitBackend {
    uint8_t screen[KIT_SCREEN_WIDTH][KIT_SCREEN_HEIGHT];
    int16_t check_result = 0;
    int16_t colour = 0;
    long pixels = 0;
    std::vector<std::string> others;  // every call but colour and pixel

    PaintKit() { std::memset(screen, UNDRAWN, sizeof screen); }

    int16_t check(int16_t argument) override {
        others.push_back("check " + std::to_string(argument));
        return check_result;
    }
    void set_display(int16_t mode) override {
        others.push_back("set_display " + std::to_string(mode));
    }
    void get_record(KitRecord*) override { others.push_back("get_record"); }
    void set_record(const KitRecord*) override { others.push_back("set_record"); }
    void set_palette(int16_t, int16_t, const uint16_t*) override {
        others.push_back("set_palette");
    }
    void set_colour(int16_t index) override { colour = index; }
    void set_pixel(int16_t x, int16_t y) override {
        ++pixels;
        if (x >= 0 && x < KIT_SCREEN_WIDTH && y >= 0 && y < KIT_SCREEN_HEIGHT) {
            screen[x][y] = static_cast<uint8_t>(colour);
        }
    }
    void finish() override { others.push_back("finish"); }

    // The four colour indices of the cell of image pixel (x, y), as one
    // number, for comparisons.
    uint32_t cell(int x, int y) const {
        return uint32_t{screen[2 * x][2 * y]} << 24 | uint32_t{screen[2 * x + 1][2 * y]} << 16 |
               uint32_t{screen[2 * x][2 * y + 1]} << 8 | screen[2 * x + 1][2 * y + 1];
    }
};

// A kit that keeps only the last cell drawn.
struct CellKit final : KitBackend {
    uint8_t sub[2][2] = {};
    int16_t colour = 0;
    int16_t check(int16_t) override { return 0; }
    void set_display(int16_t) override {}
    void get_record(KitRecord*) override {}
    void set_record(const KitRecord*) override {}
    void set_palette(int16_t, int16_t, const uint16_t*) override {}
    void set_colour(int16_t index) override { colour = index; }
    void set_pixel(int16_t x, int16_t y) override {
        sub[x & 1][y & 1] = static_cast<uint8_t>(colour);
    }
    void finish() override {}
};

// The cell that plot_cell draws for a colour, in PaintKit::cell's form.
uint32_t expected_cell(int red, int green, int blue) {
    CellKit kit;
    ScopedKit use(kit);
    plot_cell(0, 0, static_cast<int16_t>(red), static_cast<int16_t>(green),
              static_cast<int16_t>(blue));
    return uint32_t{kit.sub[0][0]} << 24 | uint32_t{kit.sub[1][0]} << 16 |
           uint32_t{kit.sub[0][1]} << 8 | kit.sub[1][1];
}

constexpr uint32_t UNDRAWN_CELL = 0xFFFFFFFF;

// The sample at index i of a file's pixel data: scrambled, so that samples
// read from the wrong place show.
uint8_t sample_at(long i) {
    return static_cast<uint8_t>((static_cast<uint64_t>(i) * 2654435761u) >> 13);
}

class Viewer : public testing::Test {
  protected:
    // Writes an image file with the given header sizes and pixel_count
    // pixels (sample_at), then one odd byte if asked.
    std::string write_image(int16_t width, int16_t height, long pixel_count,
                            bool odd_byte = false) {
        Bytes bytes(256, 0);
        bytes[0] = 0x5C;
        bytes[1] = 0x01;
        bytes[2] = static_cast<uint8_t>(width);
        bytes[3] = static_cast<uint8_t>(static_cast<uint16_t>(width) >> 8);
        bytes[4] = static_cast<uint8_t>(height);
        bytes[5] = static_cast<uint8_t>(static_cast<uint16_t>(height) >> 8);
        for (long i = 0; i < 3 * pixel_count; ++i) bytes.push_back(sample_at(i));
        if (odd_byte) bytes.push_back(sample_at(3 * pixel_count));
        std::string name = dir + "/image";
        write_bytes(name, bytes);
        return name;
    }

    const TempDir temp;
    const std::string dir = temp.path();
};

ImageFile* open_image(const std::string& name) {
    ImageFile* file = nullptr;
    EXPECT_EQ(image_file_open(name.c_str(), &file), IMAGE_FILE_OK);
    return file;
}

// The next nine samples that the reader gives, and the nine that a reader
// standing at sample index next of the pixel data would give (next -1: at
// the end of the file).
std::vector<int> next_samples(ImageFile* file) {
    std::vector<int> got;
    for (int i = 0; i < 3; ++i) {
        ImageSample s = image_file_read_pixel(file);
        got.insert(got.end(), {s.red, s.green, s.blue});
    }
    return got;
}

std::vector<int> samples_from(long next, long file_samples) {
    std::vector<int> want;
    for (long i = next; i < next + 9; ++i) {
        want.push_back(next >= 0 && i < file_samples ? sample_at(i) : -1);
    }
    return want;
}

// The drawing of rows: what is read, what is drawn where, and when the key
// test is made.
TEST_F(Viewer, RowsDrawnAndSamplesRead) {
    const struct {
        const char* what;
        int16_t width, height;  // in the header
        long pixels;            // in the file
        int drawn_width, drawn_height;
        long next;  // the file index of the sample the reader stands at afterwards
        long key_tests;
    } cases[] = {
        {"complete file", 320, 175, 320 * 175, 320, 175, -1, 175},
        // 15,000 sample bytes are read, and the next is the one after them
        {"100 x 50", 100, 50, 100 * 50 + 10, 100, 50, 15000, 50},
        // rows past the screen are never read
        {"taller", 320, 200, 320 * 200, 320, 175, 3 * 320 * 175, 175},
        // the rest of a wider row is passed over: cell (x, y) is pixel (x, y)
        {"wider", 400, 3, 400 * 3 + 1, 320, 3, 3 * 400 * 3, 3},
        {"zero width", 0, 5, 10, 0, 0, 0, 5},
        {"zero height", 320, 0, 10, 0, 0, 0, 0},
        {"negative width", -320, 175, 10, 0, 0, 0, 175},
        {"negative height", 320, -1, 10, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = write_image(c.width, c.height, c.pixels);
        ScriptedKeys keys("");
        ScopedKeys use_keys(keys);
        PaintKit kit;
        ScopedKit use_kit(kit);
        ImageFile* file = open_image(name);
        ASSERT_NE(file, nullptr);
        draw_image_rows(file, IMAGE_WIDTH, IMAGE_HEIGHT);

        EXPECT_EQ(kit.pixels, 4L * c.drawn_width * c.drawn_height);
        EXPECT_EQ(keys.tests, c.key_tests);
        int wrong = 0;
        for (int y = 0; y < IMAGE_HEIGHT; ++y) {
            for (int x = 0; x < IMAGE_WIDTH; ++x) {
                uint32_t expected = UNDRAWN_CELL;
                if (x < c.drawn_width && y < c.drawn_height) {
                    long i = 3 * (static_cast<long>(y) * c.width + x);
                    expected = expected_cell(sample_at(i), sample_at(i + 1), sample_at(i + 2));
                }
                if (kit.cell(x, y) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(next_samples(file), samples_from(c.next, 3 * c.pixels));
        image_file_close(file);
    }
}

// Past the end of a short file every sample is -1, shown as black.
TEST_F(Viewer, FileThatEndsEarlyIsBlackPastItsEnd) {
    std::string name = write_image(320, 175, 1000, true);
    ScriptedKeys keys("");
    ScopedKeys use_keys(keys);
    PaintKit kit;
    ScopedKit use_kit(kit);
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    draw_image_rows(file, IMAGE_WIDTH, IMAGE_HEIGHT);
    image_file_close(file);

    EXPECT_EQ(kit.pixels, 4L * 320 * 175);
    // pixel 1000 has its red sample only
    EXPECT_EQ(kit.cell(1000 % 320, 1000 / 320), expected_cell(sample_at(3000), -1, -1));
    int black = 0;
    for (int i = 1001; i < 320 * 175; ++i) black += kit.cell(i % 320, i / 320) == 0;
    EXPECT_EQ(black, 320 * 175 - 1001);
}

// A key is looked for before each row only: one that comes during a row
// stops the drawing when the row is complete, and it is not taken.
TEST_F(Viewer, KeyDuringARowStopsAfterIt) {
    std::string name = write_image(320, 175, 320 * 175);
    ScriptedKeys keys("k", 3);  // not there for the first three tests
    ScopedKeys use_keys(keys);
    PaintKit kit;
    ScopedKit use_kit(kit);
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    draw_image_rows(file, IMAGE_WIDTH, IMAGE_HEIGHT);
    image_file_close(file);
    EXPECT_EQ(kit.pixels, 4L * 320 * 3);
    EXPECT_EQ(keys.tests, 4);
    EXPECT_EQ(keys.reads, 0);
    EXPECT_NE(kit.cell(319, 2), UNDRAWN_CELL);
    EXPECT_EQ(kit.cell(0, 3), UNDRAWN_CELL);
}

int open_descriptors() {
    int count = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    while (dirent* e = readdir(d)) count += e->d_name[0] != '.';
    closedir(d);
    return count;
}

// The question with the line end that follows its answer.
const std::string QUESTION = DISPLAY_QUESTION + "\n";

using Calls = std::vector<std::string>;
const Calls ENTER = {"set_display 256", "get_record", "set_record", "set_palette"};
const Calls LEAVE = {"set_display 0", "finish"};

Calls concat(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The whole of show_image_file: messages, exit status, kit calls, keys read,
// and no file left open on any path.
TEST_F(Viewer, ShowImageFilePaths) {
    const std::string good = write_image(100, 50, 5000);
    const std::string bad = dir + "/bad";
    write_text(bad, "not an image");
    const std::string missing = dir + "/missing";
    const struct {
        const char* what;
        std::string name;
        const char* keys;
        bool kit_missing;
        int status;
        std::string out;
        Calls calls;
        long pixels;
        long reads;
    } cases[] = {
        {"missing file",
         missing,
         "y",
         false,
         VIEWER_CANNOT_OPEN,
         "Could not access " + missing + ".\n",
         {},
         0,
         0},
        {"not an image file",
         bad,
         "y",
         false,
         VIEWER_NOT_IMAGE_FILE,
         bad + " is not is not an ISKAL image file or is an incompatable version.\n",
         {},
         0,
         0},
        {"refused", good, "n", false, VIEWER_NO_DISPLAY, QUESTION, {}, 0, 1},
        {"no kit", good, "y", true, VIEWER_NO_DISPLAY, QUESTION + KIT_MISSING, {"check 560"}, 0, 1},
        // the keyboard ends after the answer: the wait for a key is one more read
        {"shown", good, "Y", false, VIEWER_SHOWN, QUESTION, concat({{"check 560"}, ENTER, LEAVE}),
         4L * 100 * 50, 2},
        // keys typed after the answer are waiting before the first row:
        // nothing is drawn, both are dropped, and one more key is waited for
        {"key before the first row", good, "yab", false, VIEWER_SHOWN, QUESTION,
         concat({{"check 560"}, ENTER, LEAVE}), 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedKeys keys(c.keys);
        ScopedKeys use_keys(keys);
        PaintKit kit;
        kit.check_result = c.kit_missing ? -1 : 0;
        ScopedKit use_kit(kit);
        int before = open_descriptors();
        testing::internal::CaptureStdout();
        int status = show_image_file(c.name.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(kit.others, c.calls);
        EXPECT_EQ(kit.pixels, c.pixels);
        EXPECT_EQ(keys.reads, c.reads);
        EXPECT_EQ(keys.echoed, "");
        EXPECT_EQ(open_descriptors(), before);
    }
}

TEST(ViewerUsage, BannerNoticeAndUsage) {
    testing::internal::CaptureStdout();
    print_viewer_usage();
    std::string out = testing::internal::GetCapturedStdout();
    const std::string& banner = VIEWER_BANNER_FIRST_LINE;
    const std::string usage = "\n" + VIEWER_USAGE;
    ASSERT_GT(out.size(), banner.size() + usage.size());
    EXPECT_EQ(out.substr(0, banner.size()), banner);
    EXPECT_EQ(out.substr(out.size() - usage.size()), usage);
    // the notice between them is one line
    std::string notice = out.substr(banner.size(), out.size() - banner.size() - usage.size());
    EXPECT_EQ(notice.find('\n'), notice.size() - 1);
}

}  // namespace

// An image data file's rows drawn as cells: what is read, what is drawn
// where, and when a waiting key stops the drawing.
#include "display/image_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "image_file/image_file.h"
#include "testing/byte_file.h"
#include "testing/image_bytes.h"
#include "testing/stand_ins.h"
#include "testing/temp_dir.h"

namespace {

constexpr uint32_t UNDRAWN_CELL = TestKit::UNDRAWN_CELL;

// The cell that plot_cell draws for a colour, in TestKit::cell's form.
uint32_t expected_cell(int red, int green, int blue) {
    TestKit kit;
    plot_cell(kit.kit, 0, 0, static_cast<int16_t>(red), static_cast<int16_t>(green),
              static_cast<int16_t>(blue));
    return kit.cell(0, 0);
}

class ImageRows : public testing::Test {
  protected:
    // Writes an image file with the given header sizes and pixel_count
    // pixels (scrambled_sample), then one odd byte if asked.
    std::string write_image(int16_t width, int16_t height, long pixel_count,
                            bool odd_byte = false) {
        const std::string name = temp.file("image");
        write_bytes(name,
                    image_file_bytes(width, height,
                                     scrambled_samples(3 * pixel_count + (odd_byte ? 1 : 0))));
        return name;
    }

    const TempDir temp;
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
        want.push_back(next >= 0 && i < file_samples ? scrambled_sample(i) : -1);
    }
    return want;
}

// The drawing of rows: what is read, what is drawn where, and when the key
// test is made.
TEST_F(ImageRows, RowsDrawnAndSamplesRead) {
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
        TestKit kit;
        ImageFile* file = open_image(name);
        ASSERT_NE(file, nullptr);
        draw_image_rows(kit.kit, file, IMAGE_WIDTH, IMAGE_HEIGHT, key_waiting);

        EXPECT_EQ(kit.pixels, 4L * c.drawn_width * c.drawn_height);
        EXPECT_EQ(keys.tests, c.key_tests);
        int wrong = 0;
        for (int y = 0; y < IMAGE_HEIGHT; ++y) {
            for (int x = 0; x < IMAGE_WIDTH; ++x) {
                uint32_t expected = UNDRAWN_CELL;
                if (x < c.drawn_width && y < c.drawn_height) {
                    long i = 3 * (static_cast<long>(y) * c.width + x);
                    expected = expected_cell(scrambled_sample(i), scrambled_sample(i + 1),
                                             scrambled_sample(i + 2));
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
TEST_F(ImageRows, FileThatEndsEarlyIsBlackPastItsEnd) {
    std::string name = write_image(320, 175, 1000, true);
    ScriptedKeys keys("");
    ScopedKeys use_keys(keys);
    TestKit kit;
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    draw_image_rows(kit.kit, file, IMAGE_WIDTH, IMAGE_HEIGHT, key_waiting);
    image_file_close(file);

    EXPECT_EQ(kit.pixels, 4L * 320 * 175);
    // pixel 1000 has its red sample only
    EXPECT_EQ(kit.cell(1000 % 320, 1000 / 320), expected_cell(scrambled_sample(3000), -1, -1));
    int black = 0;
    for (int i = 1001; i < 320 * 175; ++i) black += kit.cell(i % 320, i / 320) == 0;
    EXPECT_EQ(black, 320 * 175 - 1001);
}

// A key is looked for before each row only: one that comes during a row
// stops the drawing when the row is complete, and it is not taken.
TEST_F(ImageRows, KeyDuringARowStopsAfterIt) {
    std::string name = write_image(320, 175, 320 * 175);
    ScriptedKeys keys("k", 3);  // not there for the first three tests
    ScopedKeys use_keys(keys);
    TestKit kit;
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    draw_image_rows(kit.kit, file, IMAGE_WIDTH, IMAGE_HEIGHT, key_waiting);
    image_file_close(file);
    EXPECT_EQ(kit.pixels, 4L * 320 * 3);
    EXPECT_EQ(keys.tests, 4);
    EXPECT_EQ(keys.reads, 0);
    EXPECT_NE(kit.cell(319, 2), UNDRAWN_CELL);
    EXPECT_EQ(kit.cell(0, 3), UNDRAWN_CELL);
}

}  // namespace

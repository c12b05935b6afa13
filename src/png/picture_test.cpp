// The two pictures of an image data file: its own samples, and the screen
// as the viewer draws it.
#include "png/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_file/image_file.h"
#include "testing/byte_file.h"
#include "testing/image_bytes.h"
#include "testing/rgb_print.h"
#include "testing/temp_dir.h"

namespace {

ImageFile* open_image(const std::string& name) {
    ImageFile* file = nullptr;
    EXPECT_EQ(image_file_open(name.c_str(), &file), IMAGE_FILE_OK);
    return file;
}

std::string hex(const Picture& p, int x, int y) {
    const uint8_t* c = p.rgb.data() + (static_cast<std::size_t>(y) * p.width + x) * 3;
    return rgb_hex(c[0], c[1], c[2]);
}

TEST(PictureFromSamples, RowZeroIsTheBottomRow) {
    TempDir dir;
    const std::string name = dir.file("small.dat");
    // 3 x 2: row 0 is 01 02 03 | 04 05 06 | 07 08 09, row 1 is 0A ... 12.
    std::vector<uint8_t> samples;
    for (int i = 1; i <= 18; ++i) samples.push_back(static_cast<uint8_t>(i));
    write_bytes(name, image_file_bytes(3, 2, samples));
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    Picture picture;
    ASSERT_EQ(picture_from_samples(file, &picture), PICTURE_OK);
    image_file_close(file);
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(hex(picture, 0, 1), "010203");
    EXPECT_EQ(hex(picture, 2, 1), "070809");
    EXPECT_EQ(hex(picture, 0, 0), "0A0B0C");
    EXPECT_EQ(hex(picture, 2, 0), "101112");
}

TEST(PictureFromSamples, MissingSamplesAreBlack) {
    TempDir dir;
    const std::string name = dir.file("short.dat");
    // 2 x 2 with four sample bytes: pixel (0, 0) whole, (1, 0) only its red.
    write_bytes(name, image_file_bytes(2, 2, {0xFF, 0x80, 0x40, 0x20}));
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    Picture picture;
    ASSERT_EQ(picture_from_samples(file, &picture), PICTURE_OK);
    image_file_close(file);
    EXPECT_EQ(hex(picture, 0, 1), "FF8040");
    EXPECT_EQ(hex(picture, 1, 1), "200000");
    EXPECT_EQ(hex(picture, 0, 0), "000000");
    EXPECT_EQ(hex(picture, 1, 0), "000000");
}

TEST(PictureFromSamples, SizesWithoutAPicture) {
    const struct {
        int16_t width, height;
        PictureStatus status;
    } cases[] = {
        {0, 175, PICTURE_NO_PIXELS},     {320, 0, PICTURE_NO_PIXELS},
        {-320, 175, PICTURE_NO_PIXELS},  {320, -1, PICTURE_NO_PIXELS},
        {4097, 4096, PICTURE_TOO_LARGE}, {32767, 32767, PICTURE_TOO_LARGE},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string name = dir.file("odd.dat");
        write_bytes(name, image_file_bytes(c.width, c.height, {}));
        ImageFile* file = open_image(name);
        ASSERT_NE(file, nullptr);
        Picture picture;
        EXPECT_EQ(picture_from_samples(file, &picture), c.status);
        image_file_close(file);
    }
}

// A full 320 x 175 file whose pixels are all black except those given.
struct Pixel {
    int x, y;
    uint8_t red, green, blue;
};
std::vector<uint8_t> full_image(const std::vector<Pixel>& pixels) {
    std::vector<uint8_t> samples(3 * IMAGE_WIDTH * IMAGE_HEIGHT, 0);
    for (const Pixel& p : pixels) {
        uint8_t* s = samples.data() + 3 * (p.y * IMAGE_WIDTH + p.x);
        s[0] = p.red;
        s[1] = p.green;
        s[2] = p.blue;
    }
    return image_file_bytes(IMAGE_WIDTH, IMAGE_HEIGHT, samples);
}

TEST(PictureFromScreen, CellsInThePaletteColours) {
    TempDir dir;
    const std::string name = dir.file("cells.dat");
    // (10, 5) at levels red 3, green 6, blue 1 lights kit pixels (20, 10) in
    // colour 7, (21, 10) in 14, (20, 11) in 10 and (21, 11) in 6; the cell
    // of (319, 174) in white covers (638, 348) to (639, 349).
    write_bytes(name, full_image({{10, 5, 100, 200, 30}, {319, 174, 255, 255, 255}}));
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    const Picture picture = picture_from_screen(file);
    image_file_close(file);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 350);
    // Kit row y is picture row 349 - y.
    EXPECT_EQ(hex(picture, 20, 339), "AAAAAA");
    EXPECT_EQ(hex(picture, 21, 339), "FFFF55");
    EXPECT_EQ(hex(picture, 20, 338), "55FF55");
    EXPECT_EQ(hex(picture, 21, 338), "AAAA00");
    EXPECT_EQ(hex(picture, 638, 0), "FFFFFF");
    EXPECT_EQ(hex(picture, 639, 1), "FFFFFF");
    EXPECT_EQ(hex(picture, 637, 0), "000000");
    EXPECT_EQ(hex(picture, 0, 349), "000000");
}

TEST(PictureFromScreen, ShowsOnlyWhatTheViewerReads) {
    TempDir dir;
    const std::string name = dir.file("part.dat");
    // A white image of 100 x 50 fills kit pixels x 0 to 199, y 0 to 99.
    write_bytes(name, image_file_bytes(100, 50, std::vector<uint8_t>(3 * 100 * 50, 0xFF)));
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    const Picture picture = picture_from_screen(file);
    image_file_close(file);
    EXPECT_EQ(hex(picture, 0, 349), "FFFFFF");
    EXPECT_EQ(hex(picture, 199, 250), "FFFFFF");
    EXPECT_EQ(hex(picture, 200, 349), "000000");
    EXPECT_EQ(hex(picture, 0, 249), "000000");
}

TEST(PictureFromScreen, AFileWithoutPixelsIsBlack) {
    TempDir dir;
    const std::string name = dir.file("empty.dat");
    write_bytes(name, image_file_bytes(IMAGE_WIDTH, IMAGE_HEIGHT, {}));
    ImageFile* file = open_image(name);
    ASSERT_NE(file, nullptr);
    const Picture picture = picture_from_screen(file);
    image_file_close(file);
    EXPECT_EQ(picture.rgb, std::vector<uint8_t>(640 * 350 * 3, 0));
}

// A picture 2 pixels wide whose row r, from the top, tells r in both its
// pixels: red r / 256, green r % 256, blue 0.
Picture numbered_rows(int height) {
    Picture p;
    p.width = 2;
    p.height = height;
    for (int r = 0; r < height; ++r) {
        const auto high = static_cast<uint8_t>(r / 256);
        const auto low = static_cast<uint8_t>(r % 256);
        p.rgb.insert(p.rgb.end(), {high, low, 0, high, low, 0});
    }
    return p;
}

// The rows of a 4:3 picture as the numbers of the rows they repeat.
std::vector<int> source_rows(const Picture& p) {
    std::vector<int> rows;
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = p.rgb.data() + static_cast<std::size_t>(y) * p.width * 3;
        EXPECT_EQ(hex(p, 0, y), hex(p, 1, y)) << y;
        EXPECT_EQ(row[2], 0) << y;
        rows.push_back(row[0] * 256 + row[1]);
    }
    return rows;
}

TEST(PictureAtFourThirds, EveryThirtyFiveRowsBecomeFortyEight) {
    // Of each 35 rows from the top, 0, 2, 5, 8, 10, 13, 16, 18, 21, 24, 26,
    // 29 and 32 are written twice.
    const std::vector<int> block = {0,  0,  1,  2,  2,  3,  4,  5,  5,  6,  7,  8,  8,  9,  10, 10,
                                    11, 12, 13, 13, 14, 15, 16, 16, 17, 18, 18, 19, 20, 21, 21, 22,
                                    23, 24, 24, 25, 26, 26, 27, 28, 29, 29, 30, 31, 32, 32, 33, 34};
    std::vector<int> two_blocks = block;
    for (int r : block) two_blocks.push_back(r + 35);

    const Picture tall = picture_at_four_thirds(numbered_rows(70));
    EXPECT_EQ(tall.width, 2);
    ASSERT_EQ(tall.height, 96);
    EXPECT_EQ(source_rows(tall), two_blocks);
}

TEST(PictureAtFourThirds, HeightsRoundUp) {
    const struct {
        int height, tall;
    } cases[] = {{1, 2}, {34, 47}, {35, 48}, {36, 50}, {175, 240}, {350, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const Picture tall = picture_at_four_thirds(numbered_rows(c.height));
        ASSERT_EQ(tall.height, c.tall);
        const std::vector<int> rows = source_rows(tall);
        // Every row is there, in order, the last one last.
        EXPECT_EQ(rows.front(), 0);
        EXPECT_EQ(rows.back(), c.height - 1);
        for (std::size_t y = 1; y < rows.size(); ++y) {
            EXPECT_LE(rows[y] - rows[y - 1], 1) << y;
            EXPECT_GE(rows[y] - rows[y - 1], 0) << y;
        }
    }
}

}  // namespace

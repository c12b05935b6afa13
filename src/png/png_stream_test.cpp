// A PNG written as its rows come: the bytes of the whole picture's PNG,
// however the rows are split, and a failed write told.
#include "png/png_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png/png_bytes.h"
#include "testing/byte_file.h"
#include "testing/read_png.h"
#include "testing/temp_dir.h"

namespace {

// A picture whose every byte differs from its neighbours, so that the
// compression has work to do and fills more than one IDAT chunk.
Picture scrambled(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = static_cast<uint8_t>(i * 37 ^ i >> 5);
    return p;
}

bool into_vector(void* data, const uint8_t* bytes, std::size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(data);
    out->insert(out->end(), bytes, bytes + length);
    return true;
}

// Takes `room` bytes, then fails.
struct Narrow {
    std::size_t room;
    std::size_t taken = 0;
};

bool into_narrow(void* data, const uint8_t*, std::size_t length) {
    Narrow& n = *static_cast<Narrow*>(data);
    if (length > n.room - n.taken) return false;
    n.taken += length;
    return true;
}

TEST(PngStream, TheBytesOfTheWholePictureHoweverTheRowsCome) {
    const struct {
        int width, height;
        int rows;  // rows given at a time
    } cases[] = {
        {1, 1, 1},      {2, 3, 1},     {320, 175, 175}, {320, 175, 1},
        {320, 175, 40}, {640, 350, 7}, {1600, 30, 4},   {640, 480, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " by " +
                     std::to_string(c.rows));
        const Picture picture = scrambled(c.width, c.height);
        std::vector<uint8_t> whole;
        ASSERT_TRUE(png_bytes(picture, &whole));
        std::vector<uint8_t> streamed;
        PngStream* stream = png_stream_start(c.width, c.height, {into_vector, &streamed});
        ASSERT_NE(stream, nullptr);
        const std::size_t row_bytes = static_cast<std::size_t>(c.width) * 3;
        for (int row = 0; row < c.height; row += c.rows) {
            const int rows = std::min(c.rows, c.height - row);
            EXPECT_TRUE(png_stream_rows(stream, picture.rgb.data() + row_bytes * row, rows));
        }
        EXPECT_TRUE(png_stream_finish(stream));
        EXPECT_EQ(streamed, whole);
    }
}

// Beyond 640 x 480 the rows go unfiltered: other bytes, the same pixels.
TEST(PngStream, ALargerPictureHasItsPixels) {
    TempDir dir;
    const struct { int width, height; } sizes[] = {{641, 480}, {2000, 300}, {7, 50000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const Picture picture = scrambled(size.width, size.height);
        std::vector<uint8_t> streamed;
        PngStream* stream = png_stream_start(size.width, size.height, {into_vector, &streamed});
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(png_stream_rows(stream, picture.rgb.data(), size.height));
        EXPECT_TRUE(png_stream_finish(stream));
        write_bytes(dir.file("large.png"), streamed);
        const PngPixels read = read_png(dir.file("large.png"));
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.width, size.width);
        EXPECT_EQ(read.height, size.height);
        EXPECT_TRUE(read.rgb == picture.rgb);
    }
}

TEST(PngStream, AFailedWriteOrAWrongNumberOfRowsIsNoPng) {
    const Picture picture = scrambled(320, 175);
    // A sink that takes nothing: not even the header.
    Narrow none = {0};
    EXPECT_EQ(png_stream_start(320, 175, {into_narrow, &none}), nullptr);
    // One that fails in the middle of the rows.
    Narrow some = {20000};
    PngStream* stream = png_stream_start(320, 175, {into_narrow, &some});
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(png_stream_rows(stream, picture.rgb.data(), 175));
    EXPECT_FALSE(png_stream_finish(stream));
    // Rows missing, and rows too many.
    std::vector<uint8_t> bytes;
    stream = png_stream_start(320, 175, {into_vector, &bytes});
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(png_stream_rows(stream, picture.rgb.data(), 174));
    EXPECT_FALSE(png_stream_finish(stream));
    stream = png_stream_start(2, 2, {into_vector, &bytes});
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(png_stream_rows(stream, picture.rgb.data(), 3));
    EXPECT_FALSE(png_stream_finish(stream));
    EXPECT_EQ(png_stream_start(0, 5, {into_vector, &bytes}), nullptr);
}

}  // namespace

// A PNG made in memory: the very bytes that save_png stores.
#include "png/png_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png/png_file.h"
#include "testing/byte_file.h"
#include "testing/read_png.h"
#include "testing/temp_dir.h"

namespace {

// A picture of width x height whose every byte differs from its
// neighbours, so that the compression has work to do.
Picture scrambled(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = static_cast<uint8_t>(i * 37 ^ i >> 5);
    return p;
}

TEST(PngBytes, TheBytesThatSavePngStores) {
    TempDir dir;
    const struct { int width, height; } sizes[] = {{1, 1}, {2, 2}, {320, 175}, {640, 350}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const Picture picture = scrambled(size.width, size.height);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(png_bytes(picture, &bytes));
        const std::string name = dir.file("saved.png");
        ASSERT_EQ(save_png(name.c_str(), picture), PNG_FILE_OK);
        EXPECT_EQ(bytes, read_bytes(name));
        write_bytes(dir.file("made.png"), bytes);
        const PngPixels read = read_png(dir.file("made.png"));
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.rgb, picture.rgb);
    }
}

}  // namespace

// A PNG picture traced in bands and written as they come: the image's PNG
// as iskal2png makes it of the Draw's file, at the shape and scale asked
// for; and a stop or a failed write told.
#include "iskalrender/render_picture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "image_file/image_file.h"
#include "png/picture.h"
#include "png/png_bytes.h"

namespace {

// The casts are written out because braces refuse to narrow an int to int16_t.
Rgb rgb(int red, int green, int blue) {
    return {static_cast<int16_t>(red), static_cast<int16_t>(green), static_cast<int16_t>(blue)};
}

// A floor, a white ball, a red mirror ball and a lamp.
const std::vector<FieldObject> FIELD = {
    make_plane({0, 1, 0}, {0, -1100, 0}, {rgb(90, 90, 90)}),
    make_sphere({-200, -450, -600}, 650, {rgb(100, 100, 100)}),
    make_sphere({700, -700, 0}, 300, {rgb(40, 0, 0), rgb(60, 60, 60)}),
    make_sphere({1700, 1500, 600}, 120, {.luminance = rgb(480, 470, 420)}),
};

// Appends the bytes to the vector that data points to; true tells the writer that they were taken.
bool into_vector(void* data, const uint8_t* bytes, std::size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(data);
    out->insert(out->end(), bytes, bytes + length);
    return true;
}

// Fails at the first write and looks at no data, so nullptr will do for it.
bool refuse(void*, const uint8_t*, std::size_t) { return false; }

// The image's picture as iskal2png makes it of the data file.
Picture data_file_picture() {
    std::vector<uint8_t> image = image_file_new_bytes(IMAGE_WIDTH, IMAGE_HEIGHT);
    FrameProgress progress;
    const std::atomic<bool> never{false};
    // The reference goes by way of the data file and not through render_picture, so the two ways
    // to a PNG check each other.
    render_frame(FIELD.data(), static_cast<int16_t>(FIELD.size()), 1, progress, never, image);
    ImageFile* file = nullptr;
    EXPECT_EQ(image_file_open_bytes(image.data(), image.size(), &file), IMAGE_FILE_OK);
    Picture picture;
    EXPECT_EQ(picture_from_samples(file, &picture), PICTURE_OK);
    image_file_close(file);
    return picture;
}

// After the size come one sample, rows 0 to 175, no 4:3 shape and scale 1. Each call gives a new
// job, which a test may change.
PictureJob whole_image() {
    return {FIELD.data(), static_cast<int16_t>(FIELD.size()), 320, 175, 1, 0, 175, false, 1};
}

// The PNG has to be the same to the byte on any of these numbers of threads, so the bands must be
// written top first, whichever is traced first.
TEST(RenderPicture, TheImagesPngOnAnyThreads) {
    const Picture picture = data_file_picture();
    std::vector<uint8_t> expected, expected_tall;
    ASSERT_TRUE(png_bytes(picture, &expected));
    ASSERT_TRUE(png_bytes(picture_at_four_thirds(picture), &expected_tall));
    for (int threads : {1, 2, 15}) {
        for (bool aspect : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + " threads" + (aspect ? ", 4:3" : ""));
            PictureJob job = whole_image();
            job.aspect = aspect;
            std::vector<uint8_t> bytes;
            FrameProgress progress;
            const std::atomic<bool> never{false};
            EXPECT_EQ(render_picture(job, threads, progress, never, {into_vector, &bytes}),
                      RENDER_PICTURE_WRITTEN);
            EXPECT_TRUE(bytes == (aspect ? expected_tall : expected));
            // Pixels traced, 56000, and not pixels written: at 4:3 the PNG has 240 rows, but a
            // repeated row is not traced again.
            EXPECT_EQ(progress.pixels_done.load(), 320 * 175);
        }
    }
}

// In the last case 36 x 48 / 35 is about 49.4, which rounds up to 50 rows. At 640 x 350 the 4:3
// shape comes first, 480 rows, and the scale then makes them 960.
TEST(RenderPicture, ShapesAndScales) {
    const struct {
        int width, height;
        bool aspect;
        int scale;
        int png_width, png_height;
    } cases[] = {
        {320, 175, false, 1, 320, 175}, {320, 175, true, 1, 320, 240},
        {640, 350, true, 2, 1280, 960}, {7, 3, false, 16, 112, 48},
        {1, 35, true, 3, 3, 144},       {1, 36, true, 1, 1, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const PictureShape shape = {c.width, c.height, c.aspect, c.scale};
        EXPECT_EQ(shaped_width(shape), c.png_width);
        EXPECT_EQ(shaped_height(shape), c.png_height);
    }
}

// With stop set before the start, the result must be a stop and not a failure, although the PNG is
// not whole in either case.
TEST(RenderPicture, AStopOrAFailedWriteIsNoPicture) {
    for (int threads : {1, 15}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<uint8_t> bytes;
        FrameProgress progress;
        const std::atomic<bool> stopped{true};
        EXPECT_EQ(render_picture(whole_image(), threads, progress, stopped, {into_vector, &bytes}),
                  RENDER_PICTURE_STOPPED);
        const std::atomic<bool> never{false};
        EXPECT_EQ(render_picture(whole_image(), threads, progress, never, {refuse, nullptr}),
                  RENDER_PICTURE_FAILED);
    }
}

}  // namespace

/*
 * Turns an image data file into RGB pixels by two routes: straight from its samples, or by running
 * the viewer's drawing code into an off-screen frame and converting that. The sample route checks
 * the header's size before it allocates, then reads pixels in file order. The 4:3 stretch takes a
 * finished picture from either route and returns a new one.
 */
#include "png/picture.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "display/display.h"
#include "display/image_rows.h"
#include "image_file/image_file.h"
#include "kit/kit.h"

namespace {

// A negative sample, such as the -1 of a read past the end, becomes 0; above 255 the cast would
// keep just the low 8 bits.
uint8_t sample_byte(int16_t sample) { return static_cast<uint8_t>(sample < 0 ? 0 : sample); }

}  // namespace

PictureStatus picture_size_status(int width, int height) {
    if (width <= 0 || height <= 0) return PICTURE_NO_PIXELS;
    // 4096 x 4096 itself still passes; 4097 x 4096 is 16,781,312 pixels against a limit of
    // 16,777,216.
    if (static_cast<long>(width) * height > PICTURE_MAX_PIXELS) return PICTURE_TOO_LARGE;
    return PICTURE_OK;
}

PictureStatus picture_from_samples(ImageFile* file, Picture* picture) {
    const int width = image_file_width(file);
    const int height = image_file_height(file);
    const PictureStatus status = picture_size_status(width, height);
    // A refused size leaves *picture as it was.
    if (status != PICTURE_OK) return status;
    picture->width = width;
    picture->height = height;
    picture->rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    for (int row = 0; row < height; ++row) {
        // Row 0 of the image is the bottom row of the picture.
        uint8_t* line =
            picture->rgb.data() + static_cast<std::size_t>(height - 1 - row) * width * 3;
        for (int column = 0; column < width; ++column) {
            // Each read advances the file, so the loops must keep file order; the flip lies in
            // where a row is stored.
            const ImageSample s = image_file_read_pixel(file);
            line[3 * column] = sample_byte(s.red);
            line[3 * column + 1] = sample_byte(s.green);
            line[3 * column + 2] = sample_byte(s.blue);
        }
    }
    return PICTURE_OK;
}

Picture picture_from_screen(ImageFile* file) {
    // The viewer's screen in a frame of its own, with no screen to show it
    // and no keys: the drawing runs to its end.
    auto screen = std::make_unique<FrameKit>();  // 224 kB: kept off the stack
    enter_graphics(*screen);
    draw_image_rows(*screen, file, IMAGE_WIDTH, IMAGE_HEIGHT);
    leave_graphics(*screen);

    Picture picture;
    picture.width = KIT_SCREEN_WIDTH;
    picture.height = KIT_SCREEN_HEIGHT;
    picture.rgb.resize(static_cast<std::size_t>(KIT_SCREEN_WIDTH) * KIT_SCREEN_HEIGHT * 3);
    frame_rgb(screen->frame, 3, picture.rgb.data());
    return picture;
}

Picture picture_at_four_thirds(const Picture& picture) {
    Picture tall;
    tall.width = picture.width;
    // Adding 34 rounds up: 36 rows give (1728 + 34) / 35 = 50, and the last of them, y = 49,
    // copies row 1715 / 48 = 35, still in range.
    tall.height = (picture.height * 48 + 34) / 35;
    const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
    tall.rgb.resize(row_bytes * tall.height);
    for (int y = 0; y < tall.height; ++y) {
        const int from = y * 35 / 48;
        std::copy_n(picture.rgb.begin() + static_cast<std::ptrdiff_t>(row_bytes * from), row_bytes,
                    tall.rgb.begin() + static_cast<std::ptrdiff_t>(row_bytes * y));
    }
    return tall;
}

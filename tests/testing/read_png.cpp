/*
 * Decodes a whole PNG through libpng's simplified API into packed RGB bytes, which at() then
 * indexes; a failed read shows only as ok staying false.
 */
#include "testing/read_png.h"

#include <png.h>

#include <cstring>

#include "testing/rgb_print.h"

std::string PngPixels::at(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) return "outside";
    // Three bytes a pixel and no row padding: in a picture 10 wide, pixel (2, 1) starts at byte
    // 36.
    const uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return rgb_hex(p[0], p[1], p[2]);
}

PngPixels read_png(const std::string& path) {
    PngPixels pixels;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return pixels;
    image.format = PNG_FORMAT_RGB;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    pixels.ok = png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return pixels;
}

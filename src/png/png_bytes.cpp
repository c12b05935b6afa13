/*
 * Encodes a picture as a PNG in memory by calling libpng's whole-picture writer twice: once
 * without a buffer to learn the size, once to fill the vector. The vector is cleared first, so a
 * failure in either pass leaves it empty.
 */
#include "png/png_bytes.h"

#include <png.h>

#include <cstring>

bool png_bytes(const Picture& picture, std::vector<uint8_t>* bytes) {
    bytes->clear();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const png_int_32 stride = static_cast<png_int_32>(picture.width * 3);
    // The first pass only measures; the second writes into room of that size.
    png_alloc_size_t size = 0;
    bool made = png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), stride,
                                          nullptr) != 0;
    if (made) {
        bytes->resize(size);
        made = png_image_write_to_memory(&image, bytes->data(), &size, 0, picture.rgb.data(),
                                         stride, nullptr) != 0;
        // The second call sets size to the bytes it really wrote, and the vector is cut to that.
        bytes->resize(made ? size : 0);
    }
    png_image_free(&image);
    return made;
}

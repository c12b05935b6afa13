// A picture made from an image data file, ready to be stored as a PNG: the
// image from its own samples, or the screen exactly as the viewer shows it.
// Either way it is oriented as the screen shows it, the image's row 0 at the
// bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "image_file/image_file.h"

// Red, green and blue bytes for each pixel, the top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// The biggest image that picture_from_samples converts: the tracer writes
// 320 x 175; a header beyond this is not worth gigabytes of memory.
inline constexpr long PICTURE_MAX_PIXELS = 4096L * 4096L;

enum PictureStatus {
    PICTURE_OK,
    PICTURE_NO_PIXELS,  // the header's width or height is 0 or below
    PICTURE_TOO_LARGE,  // more than PICTURE_MAX_PIXELS
};

// The header's width x height pixels, read from where the reader stands (the
// first sample), one image pixel per picture pixel. A sample past the end of
// the file (-1) shows as 0: a short file's missing pixels are black.
PictureStatus picture_from_samples(ImageFile* file, Picture* picture);

// The 640 x 350 screen of the viewer showing the file: the same cells drawn
// through the same display code, in the colours of the palette that it
// loads. Samples past the end of the file show as level 0, black; screen
// pixels that no cell covers stay black.
Picture picture_from_screen(ImageFile* file);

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

// Whether an image of width x height pixels makes a picture of its samples.
PictureStatus picture_size_status(int width, int height);

// The header's width x height pixels, read from where the reader stands (the
// first sample), one image pixel per picture pixel. A sample past the end of
// the file (-1) shows as 0: a short file's missing pixels are black.
PictureStatus picture_from_samples(ImageFile* file, Picture* picture);

// The 640 x 350 screen of the viewer showing the file: the same cells drawn
// through the same display code, in the colours of the palette that it
// loads. Samples past the end of the file show as level 0, black; screen
// pixels that no cell covers stay black.
Picture picture_from_screen(ImageFile* file);

// The picture at the shape it is seen in. The screen shows its 640 x 350
// pixels (and the image its 320 x 175) at 4:3, so each pixel is 48/35 times
// as high as it is wide; here every 35 rows become 48 by writing 13 of them
// twice. Row y of the result, counted from the top, is row 35y/48 (rounded
// down) of the picture, so the colours stay exactly the picture's: 350
// rows become 480 and 175 become 240; a height that is no multiple of 35
// is rounded up.
Picture picture_at_four_thirds(const Picture& picture);

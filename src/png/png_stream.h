// A PNG written row by row as its rows come, for a picture too large to
// hold whole: up to PNG_STREAM_FILTERED_PIXELS, the same bytes as png_bytes
// gives for the same rows.
#pragma once

#include <cstddef>
#include <cstdint>

// Beyond this many pixels (640 x 480, the largest picture of the screen),
// rows go unfiltered: libpng's choice of a filter for every row takes
// twice as long as the compression itself, which then becomes the slowest
// part of a large picture, and on traced pictures, with their flat areas,
// it makes the file larger rather than smaller.
inline constexpr long PNG_STREAM_FILTERED_PIXELS = 640L * 480L;

// Where the PNG's bytes go, in order: false when they could not be taken,
// which ends the PNG.
struct PngSink {
    bool (*write)(void* data, const uint8_t* bytes, std::size_t length);
    void* data;
};

struct PngStream;

// Starts the 8-bit RGB PNG of a width x height picture (each 1 or more)
// and writes its header; nullptr when it cannot (libpng failed, or the sink
// took nothing).
PngStream* png_stream_start(int width, int height, PngSink sink);

// The next rows of the picture, top first: rows x width x 3 bytes, red,
// green and blue of each pixel. False once writing has failed, or for rows
// beyond the picture's height.
bool png_stream_rows(PngStream* stream, const uint8_t* rgb, int rows);

// Writes the end of the PNG, once every row is written, and frees the
// stream; false when any write failed or rows are missing. Every start is
// paired with a finish.
bool png_stream_finish(PngStream* stream);

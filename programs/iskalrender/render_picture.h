// A PNG picture of a field traced in bands and written row by row as they
// come, with no terminal and no keys; and the rows of any picture written
// so at the shape and scale it is asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "field/field.h"
#include "iskalrender/render_frame.h"
#include "png/png_stream.h"

// How the rows of a picture become the PNG's: at 4:3 (each row written
// once or twice, as picture_at_four_thirds has it), then every pixel
// repeated scale x scale.
struct PictureShape {
    int width;   // of the picture's rows
    int height;  // rows of the picture
    bool aspect;
    int scale;  // 1 or more
};

// The PNG's width and height for the shape.
int shaped_width(const PictureShape& shape);
int shaped_height(const PictureShape& shape);

// A PNG being written from the rows of a picture, top first.
struct ShapedPng {
    PictureShape shape;
    PngStream* stream = nullptr;
    int rows_taken = 0;           // of the picture
    int rows_made = 0;            // of the PNG before its scale
    std::vector<uint8_t> scaled;  // one row of the PNG
};

// Starts the PNG of a picture of that shape into sink; false when it
// cannot be started (nothing to finish then).
bool shaped_png_start(ShapedPng& png, const PictureShape& shape, PngSink sink);
// The picture's next rows, top first, width x 3 bytes each.
bool shaped_png_rows(ShapedPng& png, const uint8_t* rgb, int rows);
// Ends the PNG; false when any write failed or rows are missing.
bool shaped_png_finish(ShapedPng& png);

// What to trace: the first object_count objects of slots, rows first_row
// to end_row - 1 (from the top) of the width x height picture of samples x
// samples rays a pixel, at 4:3 when aspect (the whole picture only) and
// every pixel repeated scale x scale.
struct PictureJob {
    const FieldObject* slots;
    int16_t object_count;
    int16_t width;
    int16_t height;
    int samples;
    int32_t first_row;
    int32_t end_row;
    bool aspect;
    int scale;
};

enum RenderPictureStatus {
    RENDER_PICTURE_WRITTEN,  // the whole PNG went to the sink
    RENDER_PICTURE_STOPPED,  // stop ended the tracing: the PNG is not whole
    RENDER_PICTURE_FAILED,   // the sink or libpng failed
};

// Traces the job on `threads` threads (0: one for every processor) and
// writes its PNG to sink, band by band, on the caller's thread while the
// tracers go on; progress counts the pixels traced. stop is tested before
// every pixel and within a pixel that takes long. The PNG of the 320 x 175
// picture of one sample is the very file that iskal2png makes of the
// image data file of the same field.
RenderPictureStatus render_picture(const PictureJob& job, int threads, FrameProgress& progress,
                                   const std::atomic<bool>& stop, PngSink sink);

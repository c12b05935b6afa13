/*
 * Traces a field in bands and writes the rows as a PNG while they arrive. The order is start,
 * rows, finish: render_picture opens the PNG at its final size, band_run hands each band to
 * shaped_png_rows, and the counts in ShapedPng carry the place in the picture from one band to the
 * next.
 */
#include "iskalrender/render_picture.h"

#include <algorithm>
#include <cstddef>

#include "pipeline/band_tracer.h"
#include "pipeline/frame_tracer.h"

int shaped_width(const PictureShape& shape) { return shape.width * shape.scale; }

// Rounds 48/35 of the height up, to count every y whose 35y/48 lies below the height: 175 rows
// give 8434 / 35 = 240, and 36 give 1762 / 35 = 50.
int shaped_height(const PictureShape& shape) {
    const int tall = shape.aspect ? (shape.height * 48 + 34) / 35 : shape.height;
    return tall * shape.scale;
}

bool shaped_png_start(ShapedPng& png, const PictureShape& shape, PngSink sink) {
    png.shape = shape;
    png.rows_taken = png.rows_made = 0;
    png.scaled.assign(static_cast<std::size_t>(shaped_width(shape)) * 3, 0);
    png.stream = png_stream_start(shaped_width(shape), shaped_height(shape), sink);
    return png.stream != nullptr;
}

bool shaped_png_rows(ShapedPng& png, const uint8_t* rgb, int rows) {
    const PictureShape& shape = png.shape;
    const int tall = shaped_height(shape) / shape.scale;
    const std::size_t row_bytes = static_cast<std::size_t>(shape.width) * 3;
    for (int i = 0; i < rows; ++i, ++png.rows_taken) {
        const uint8_t* row = rgb + row_bytes * static_cast<std::size_t>(i);
        const uint8_t* out = row;
        if (shape.scale > 1) {
            for (int x = 0; x < shape.width; ++x) {
                for (int k = 0; k < shape.scale; ++k) {
                    std::copy_n(row + 3 * x, 3, png.scaled.data() + 3 * (x * shape.scale + k));
                }
            }
            out = png.scaled.data();
        }
        // Row y of the 4:3 picture is row 35y/48 of this one.
        int copies = 1;
        // Row 0 is written for y = 0 and 1 (35 / 48 = 0), row 1 only for y = 2 (70 / 48 = 1, but
        // 105 / 48 = 2).
        if (shape.aspect) {
            copies = 0;
            while (png.rows_made + copies < tall &&
                   (png.rows_made + copies) * 35 / 48 == png.rows_taken) {
                ++copies;
            }
        }
        png.rows_made += copies;
        for (int c = 0; c < copies * shape.scale; ++c) {
            if (!png_stream_rows(png.stream, out, 1)) return false;
        }
    }
    return true;
}

bool shaped_png_finish(ShapedPng& png) {
    const bool written = png_stream_finish(png.stream);
    png.stream = nullptr;
    return written;
}

RenderPictureStatus render_picture(const PictureJob& job, int threads, FrameProgress& progress,
                                   const std::atomic<bool>& stop, PngSink sink) {
    const PictureShape shape = {job.width, job.end_row - job.first_row, job.aspect, job.scale};
    ShapedPng png;
    if (!shaped_png_start(png, shape, sink)) return RENDER_PICTURE_FAILED;
    const BandJob bands = {{job.slots, job.object_count, job.width, job.height},
                           job.samples,
                           job.first_row,
                           job.end_row};
    std::atomic<long>& done = progress.pixels_done;
    const BandStatus status = band_run(
        bands, threads > 0 ? threads : frame_tracer_threads(), &stop,
        [&](const uint8_t* rgb, int32_t, int32_t rows) { return shaped_png_rows(png, rgb, rows); },
        &done);
    // Finished whatever the status, so that the stream is ended after a stop too. The stop is told
    // first, since a stopped picture lacks rows and its finish may fail as well.
    const bool finished = shaped_png_finish(png);
    if (status == BAND_STOPPED) return RENDER_PICTURE_STOPPED;
    return status == BAND_DONE && finished ? RENDER_PICTURE_WRITTEN : RENDER_PICTURE_FAILED;
}

// A picture of any size traced in bands of rows, top to bottom, on every
// core, and handed band by band, in order, to whoever stores it.
//
// The picture is W x H pixels of the view that primary_ray gives at that
// size, each pixel the mean of N x N samples: sample (i, j) of pixel (x, y)
// is the ray through (x + i / N, y + j / N) (primary_ray_at). Its rows are
// counted from the top, as a PNG shows them: row r is the image's row
// H - 1 - r, as the image data file has its row 0 at the bottom.
//
// The tracers claim chunks of pixels of the bands in row order from a
// shared counter, up to BAND_RING bands ahead of the band being taken; the
// caller's thread takes each band as soon as its last chunk is done, while
// the tracers go on with the next ones. Memory stays at BAND_RING bands of
// BAND_PIXELS or so whatever the size. Every pixel is the same whatever
// the number of threads and whichever thread traced it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "field/field.h"
#include "pipeline/frame_tracer.h"

inline constexpr int MOST_SAMPLES = 16;           // N at most: 256 rays a pixel
inline constexpr int32_t BAND_PIXELS = 65536;     // pixels of a band, about (whole rows)
inline constexpr int BAND_RING = 4;               // bands traced or held at a time
inline constexpr int32_t BAND_CHUNK_RAYS = 1024;  // rays a tracer takes at a time, about

// The part of a picture to trace: rows first_row to end_row - 1 of the
// frame's width x height picture, counted from the top, N x N samples a
// pixel.
struct BandJob {
    FrameJob frame;  // the field and the whole picture's size
    int samples;     // N, 1 to MOST_SAMPLES (brought within them)
    int32_t first_row;
    int32_t end_row;
};

enum BandStatus {
    BAND_DONE,     // every band was taken
    BAND_STOPPED,  // the stop was set first
    BAND_REFUSED,  // take said no
};

// What takes the bands, on the caller's thread, top first: rows x width
// pixels of red, green and blue bytes, the top row first, for the rows
// from first_row (of the whole picture) on. False ends the picture.
using BandTake = std::function<bool(const uint8_t* rgb, int32_t first_row, int32_t rows)>;

// Traces the job on `threads` tracers (1 or more) besides the caller's
// thread, which takes the bands. *stop (if not nullptr) may be set from any
// thread or a signal handler: the picture then ends at the next pixel, or
// inside a pixel that takes long. *pixels_done (if not nullptr) counts the
// pixels traced so far, for a progress bar.
BandStatus band_run(const BandJob& job, int threads, const std::atomic<bool>* stop,
                    const BandTake& take, std::atomic<long>* pixels_done = nullptr);

// A channel of a pixel of n x n samples from the sum of its samples'
// channels as the image data file stores them (the low eight bits of each):
// their mean, rounded half up.
inline uint8_t sample_mean(int32_t sum, int n) {
    const int32_t count = n * n;
    return static_cast<uint8_t>((sum + count / 2) / count);
}

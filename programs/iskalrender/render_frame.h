// The picture of a field traced into memory, with no terminal and no keys.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "field/field.h"

// How far a frame has come, read by another thread while it is traced.
struct FrameProgress {
    std::atomic<long> pixels_done{0};
};

// Traces the first object_count objects of slots into image, the bytes of
// a new image data file (image_file_new_bytes) whose header gives the
// size: every pixel exactly as the Draw command traces and stores it, in
// its pass order, until all are done or stop is set (tested before every
// pixel, and within a pixel that takes long). threads is how many threads
// trace, 1 or more, or 0 for one on every processor; the pixels are the
// same for any number. Returns the number of pixels traced: when stop
// ended the frame, a data file of image keeps them as a drawing stopped by
// a key keeps what it traced.
long render_frame(const FieldObject* slots, int16_t object_count, int threads,
                  FrameProgress& progress, const std::atomic<bool>& stop,
                  std::vector<uint8_t>& image);

// A frame traced on every core and taken pixel by pixel in pass order.
//
// One thread, the committer, takes the pixels: it calls frame_tracer_next
// for the first pixel of the pass order, then the second, and so on, and
// does with each what it must (the Draw command tests for a key before every
// pixel, then writes the pixel to its file and its cell to the screen). The
// other threads, the tracers, trace ahead of it in pass order, in chunks of
// FRAME_CHUNK_PIXELS taken from a shared counter, never more than
// FRAME_LOOKAHEAD_PIXELS beyond the pixel the committer takes; the committer
// traces a chunk itself when nobody has taken it. Every colour is the one
// trace_ray gives, whatever the number of threads and whichever thread
// traced it, so what the committer does is exactly what it would do alone.
//
// A stop: the committer's caller stops taking pixels whenever it likes (a
// key, a signal) and finishes the frame; the tracers stop between pixels,
// and inside a pixel that takes long. While frame_tracer_next has to wait
// for a pixel or trace one itself, it asks the caller's FrameStop; when that
// says yes it gives the pixel up and answers FRAME_STOPPED, and what was
// taken before is the traced prefix of the pass order. A FrameStop may read
// a flag that a signal handler sets (a volatile sig_atomic_t or a lock-free
// std::atomic): the handler need do nothing more.
//
// Waiting threads spin briefly and then block. With one thread (one
// processor) there are no tracers: each pixel is traced when it is taken.
//
//     FrameTracer* tracer = frame_tracer_start(job, frame_tracer_threads());
//     TracedPixel pixel;
//     while (!stop_flag && frame_tracer_next(tracer, stop, pixel) == FRAME_PIXEL) {
//         store(pixel.x, pixel.y, pixel.colour);
//     }
//     frame_tracer_finish(tracer);
//
// frame_trace does all of that for a caller that only wants the colours.
#pragma once

#include <atomic>
#include <cstdint>

#include "field/field.h"

inline constexpr int32_t FRAME_CHUNK_PIXELS = 32;        // pixels a tracer takes at a time
inline constexpr int32_t FRAME_LOOKAHEAD_PIXELS = 2048;  // how far tracers may run ahead

// What a frame is: the field (the first object_count objects of slots,
// which must outlive the frame) and the image's size. Every pixel's ray is
// primary_ray's, traced with PRIMARY_PATH_LIMIT.
struct FrameJob {
    const FieldObject* slots;
    int16_t object_count;
    int16_t width;
    int16_t height;
};

// Asked on the committer's thread, now and then, while the pixel it wants
// is not traced yet: true gives that pixel up.
struct FrameStop {
    bool (*requested)(void* data);
    void* data;
};

struct TracedPixel {
    int32_t index;  // its place in the pass order, from 0
    int16_t x;
    int16_t y;
    Rgb colour;  // what trace_ray gives for the pixel
};

enum FrameStatus : int16_t {
    FRAME_PIXEL = 0,    // the next pixel is given
    FRAME_DONE = 1,     // every pixel has been given
    FRAME_STOPPED = 2,  // the stop said yes before the next pixel was traced
};

struct FrameTracer;

// The processors this process may run on (its affinity), at least 1; or
// what a test forced.
int frame_tracer_threads();

// For tests: makes frame_tracer_threads() answer threads (0: the
// processors again) and gives back what it answered before. Not a setting
// of any program.
int frame_tracer_threads_force(int threads);

// Starts a frame on `threads` threads, the committer's own included (so
// threads - 1 tracers; none for 1 or less). The tracers block every signal,
// so signals still reach the thread that started them. Never fails: when
// no thread can be started, the committer traces alone.
FrameTracer* frame_tracer_start(const FrameJob& job, int threads);

// The next pixel of the pass order, on the committer's thread only.
FrameStatus frame_tracer_next(FrameTracer* tracer, FrameStop stop, TracedPixel& pixel);

// Stops the tracers, waits for them and frees the frame: at once, even in
// the middle of a pixel of minutes. Every start is paired with a finish.
void frame_tracer_finish(FrameTracer* tracer);

// The whole frame, or the prefix of the pass order traced until *stop (if
// not nullptr) reads true, on `threads` threads: each pixel's colour into
// colours[y * width + x] (width x height entries), pixels not traced left as
// they were. Returns how many pixels of the pass order were traced. *stop
// may be set from any thread or from a signal handler.
int32_t frame_trace(const FrameJob& job, int threads, const std::atomic<bool>* stop, Rgb* colours);

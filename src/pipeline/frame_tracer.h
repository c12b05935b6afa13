// A frame traced on every core and taken pixel by pixel in pass order.
//
// frame_run is the one loop over a frame: it walks the pass order
// (visit_passes) and hands each pixel's colour, in that order, to whoever
// takes the pixels (the Draw command writes it to its file and its cell to
// the screen; iskalrender into memory). Its thread is the committer. The
// other threads, the tracers, trace ahead of it in pass order, in chunks of
// FRAME_CHUNK_PIXELS taken from a shared counter, never more than
// FRAME_LOOKAHEAD_PIXELS beyond the pixel the committer takes; the committer
// traces a chunk itself when nobody has taken it. Every colour is the one
// trace_ray gives, whatever the number of threads and whichever thread
// traced it, so what the committer does is exactly what it would do alone.
//
// A stop: the loop's test before every pixel ends the frame whenever it
// likes (a key, a signal); the tracers stop between pixels, and inside a
// pixel that takes long. While the committer has to wait for a pixel or
// trace one itself, it asks the caller's FrameStop; when that says yes it
// gives the pixel up and the frame ends, and what was taken before is the
// traced prefix of the pass order. A FrameStop may read a flag that a
// signal handler sets (a volatile sig_atomic_t or a lock-free std::atomic):
// the handler need do nothing more.
//
// Waiting threads spin briefly and then block. With one thread (one
// processor) there are no tracers: each pixel is traced when it is taken.
#pragma once

#include <atomic>
#include <cstdint>

#include "field/field.h"
#include "pipeline/pass_order.h"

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

// The colour of the next pixel of the pass order, which is (x, y), on the
// committer's thread only: the caller walks the pass order, from its first
// pixel on.
FrameStatus frame_tracer_next(FrameTracer* tracer, int16_t x, int16_t y, FrameStop stop,
                              Rgb& colour);

// Stops the tracers, waits for them and frees the frame: at once, even in
// the middle of a pixel of minutes. Every start is paired with a finish.
void frame_tracer_finish(FrameTracer* tracer);

// The frame's one loop, on `threads` threads: for each pixel of the pass
// order, tested for before it as visit_passes tests (`ended()` true ends
// the frame there), take(x, y, colour) with the colour trace_ray gives. The
// committer asks `inside` while the pixel is not traced yet; yes ends the
// frame too. Returns how many pixels were taken: a prefix of the pass
// order.
template <typename Ended, typename Take>
int32_t frame_run(const FrameJob& job, int threads, Ended&& ended, FrameStop inside, Take&& take) {
    FrameTracer* tracer = frame_tracer_start(job, threads);
    bool given_up = false;
    int32_t taken = 0;
    visit_passes(
        job.width, job.height, [&] { return given_up || ended(); },
        [&](int16_t x, int16_t y) {
            Rgb colour;
            if (frame_tracer_next(tracer, x, y, inside, colour) != FRAME_PIXEL) {
                given_up = true;
                return;
            }
            take(x, y, colour);
            ++taken;
        });
    frame_tracer_finish(tracer);
    return taken;
}

// The whole frame, or the prefix of the pass order traced until *stop (if
// not nullptr) reads true, on `threads` threads: each pixel's colour into
// colours[y * width + x] (width x height entries), pixels not traced left as
// they were. Returns how many pixels of the pass order were traced. *stop
// may be set from any thread or from a signal handler.
int32_t frame_trace(const FrameJob& job, int threads, const std::atomic<bool>* stop, Rgb* colours);

#include "pipeline/frame_tracer.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "pipeline/pass_order.h"
#include "pipeline/primary_ray.h"
#include "trace/trace.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr int32_t RING_CHUNKS = FRAME_LOOKAHEAD_PIXELS / FRAME_CHUNK_PIXELS;
static_assert(RING_CHUNKS * FRAME_CHUNK_PIXELS == FRAME_LOOKAHEAD_PIXELS);
// Tracers waiting for room are woken when the committer has freed this
// many chunks, not at every one.
constexpr int32_t WAKE_CHUNKS = RING_CHUNKS / 4;
// A wait spins this often (some ten microseconds: a chunk of a simple field
// is done sooner) before it blocks.
constexpr int SPINS = 2000;
// A tracer's stack: a trace takes under 64 KiB whatever its depth. Small
// stacks stay in the C library's cache of stacks from frame to frame; the
// default of 8 MiB each is unmapped and mapped again every time.
constexpr std::size_t TRACER_STACK_BYTES = std::size_t{1} << 20;
// A blocked committer looks at its stop this often, nanoseconds.
constexpr long COMMITTER_NAP_NS = 1000000;

std::atomic<int> forced_threads{0};

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Threads that block until something changes: a waiter notes the epoch,
// says it waits, looks at its condition once more and sleeps on the epoch
// unless it changed. A notifier, after a change made with a sequentially
// consistent store, looks whether anybody waits and only then bumps the
// epoch and wakes them: either it sees the waiter, or the waiter's last
// look sees the change. On a futex: std::atomic::wait has no timeout (the
// committer looks at its stop every millisecond), and a condition variable,
// with a lock on both sides, measured no faster (3.1 ms a full bench frame
// on 15 threads, 13.8 ms on 2, either way).
struct WaitEvent {
    std::atomic<uint32_t> epoch{0};
    std::atomic<int32_t> waiters{0};
};
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

void futex_wait(std::atomic<uint32_t>& word, uint32_t seen, long timeout_ns) {
    struct timespec timeout = {timeout_ns / 1000000000, timeout_ns % 1000000000};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen,
            timeout_ns > 0 ? &timeout : nullptr, nullptr, 0);
}

void event_wake(WaitEvent& e) {
    e.epoch.fetch_add(1, std::memory_order_seq_cst);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&e.epoch), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
}

void event_notify(WaitEvent& e) {
    if (e.waiters.load(std::memory_order_seq_cst) > 0) event_wake(e);
}

// Spins, then blocks (for at most timeout_ns, 0: no limit) until ready().
// Whether ready() holds afterwards is for the caller to see.
template <typename Ready>
void event_wait(WaitEvent& e, Ready ready, long timeout_ns) {
    for (int i = 0; i < SPINS; ++i) {
        if (ready()) return;
        spin_pause();
    }
    const uint32_t seen = e.epoch.load(std::memory_order_seq_cst);
    e.waiters.fetch_add(1, std::memory_order_seq_cst);
    if (!ready()) futex_wait(e.epoch, seen, timeout_ns);
    e.waiters.fetch_sub(1, std::memory_order_seq_cst);
}

// A chunk's colours, in one place of the ring, published pixel by pixel.
struct alignas(64) ChunkSlot {
    // One more than the index of the last pixel published in the slot.
    // While the slot holds an earlier chunk (or nothing yet) it is at most
    // the chunk's first index, so "done > index" says whether a pixel is
    // there. It has a cache line of its own, apart from the colours that a
    // tracer writes while the committer looks at the count.
    std::atomic<int32_t> done{0};
    alignas(64) Rgb colours[FRAME_CHUNK_PIXELS];
};

// A tracer publishes its pixels this many at a time, at the end of its
// chunk, at once while the committer sleeps waiting for one, and whenever
// its trace asks its stop (inside a pixel that takes long): every
// publication takes the count's line away from the committer.
constexpr int32_t PUBLISH_PIXELS = 8;

}  // namespace

struct FrameTracer {
    FrameJob job;
    TraceField field;
    int32_t pixels;  // width x height
    int32_t chunks;

    alignas(64) std::atomic<int32_t> next_chunk{0};    // the first chunk nobody has taken
    alignas(64) std::atomic<int32_t> commit_chunk{0};  // the chunk the committer takes from
    alignas(64) std::atomic<bool> stop{false};         // the tracers are to stop
    WaitEvent committer_event;                         // a pixel is done
    WaitEvent tracer_event;                            // room ahead, or the stop

    ChunkSlot ring[RING_CHUNKS];
    // The first tracer, started by frame_tracer_start, starts the others
    // (`wanted` in all), so that the committer need not wait for them all.
    bool pool = false;  // the first tracer runs
    pthread_t first_tracer{};
    int wanted = 0;
    std::vector<pthread_t> others;  // the first tracer's alone until it is joined
    pthread_attr_t attributes;      // the tracers' stack size

    // The committer's own.
    int32_t next_index = 0;
    TraceScratch scratch;
    int32_t own_chunk = -1;  // a chunk the committer took, traced by it between its waits
    int32_t own_next = 0;    // the next pixel of it to trace
    PassCursor own_cursor;
};

namespace {

bool tracers_stopped(void* data) {
    return static_cast<FrameTracer*>(data)->stop.load(std::memory_order_relaxed);
}

bool pixel_done(const FrameTracer& t, int32_t index) {
    const ChunkSlot& slot = t.ring[index / FRAME_CHUNK_PIXELS % RING_CHUNKS];
    return slot.done.load(std::memory_order_seq_cst) > index;
}

// Traces the pixel into its slot, unpublished; false when it was given up.
bool trace_into_slot(FrameTracer& t, int32_t index, const PassCursor& c, TraceScratch& scratch,
                     TraceStop& trace_stop) {
    const PrimaryRay ray = primary_ray(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                                       t.job.width, t.job.height);
    const Rgb colour = trace_field_ray(t.field, scratch, ray.origin, ray.direction, &trace_stop);
    if (trace_stop.stopped) return false;
    t.ring[index / FRAME_CHUNK_PIXELS % RING_CHUNKS].colours[index % FRAME_CHUNK_PIXELS] = colour;
    return true;
}

// Makes the pixels of the slot before `end` count as traced.
void publish_pixels(FrameTracer& t, int32_t end) {
    t.ring[(end - 1) / FRAME_CHUNK_PIXELS % RING_CHUNKS].done.store(end, std::memory_order_seq_cst);
}

// Takes the first chunk nobody has taken, if it lies within the look-ahead
// of the committer; -1 when there is none.
int32_t claim_chunk(FrameTracer& t) {
    int32_t chunk = t.next_chunk.load(std::memory_order_relaxed);
    while (chunk < t.chunks &&
           chunk < t.commit_chunk.load(std::memory_order_acquire) + RING_CHUNKS) {
        if (t.next_chunk.compare_exchange_weak(chunk, chunk + 1, std::memory_order_acq_rel)) {
            return chunk;
        }
    }
    return -1;
}

// Traces a tracer's chunk; false when the tracers are stopped.
// A tracer's pixels traced but not yet published, and its stop: asked
// now and then inside a pixel that takes long, it publishes them first, so
// that nobody waits for them behind that pixel.
struct TracerProgress {
    FrameTracer* tracer;
    int32_t traced_end = 0;     // one more than the last pixel traced
    int32_t published_end = 0;  // ... and published
};

void publish_progress(TracerProgress& p) {
    if (p.traced_end == p.published_end) return;
    publish_pixels(*p.tracer, p.traced_end);
    p.published_end = p.traced_end;
    event_notify(p.tracer->committer_event);
}

bool tracer_stop(void* data) {
    TracerProgress& p = *static_cast<TracerProgress*>(data);
    publish_progress(p);
    return tracers_stopped(p.tracer);
}

bool trace_chunk(FrameTracer& t, int32_t chunk, TraceScratch& scratch, TraceStop& trace_stop,
                 TracerProgress& progress) {
    const int32_t first = chunk * FRAME_CHUNK_PIXELS;
    const int32_t end = std::min(first + FRAME_CHUNK_PIXELS, t.pixels);
    progress.traced_end = progress.published_end = first;
    PassCursor c = pass_cursor_at(first, t.job.width, t.job.height);
    for (int32_t i = first; i < end; ++i) {
        if (tracers_stopped(&t)) return false;
        if (!trace_into_slot(t, i, c, scratch, trace_stop)) return false;
        progress.traced_end = i + 1;
        if ((i + 1 - first) % PUBLISH_PIXELS == 0 || i + 1 == end ||
            t.committer_event.waiters.load(std::memory_order_seq_cst) > 0) {
            publish_progress(progress);
        }
        pass_cursor_step(c, t.job.width, t.job.height);
    }
    return true;
}

void* run_tracer(void* data) {
    FrameTracer& t = *static_cast<FrameTracer*>(data);
    TraceScratch scratch = trace_scratch();
    TracerProgress progress = {&t};
    TraceStop trace_stop = {tracer_stop, &progress};
    while (!t.stop.load(std::memory_order_relaxed)) {
        const int32_t chunk = claim_chunk(t);
        if (chunk >= 0) {
            if (!trace_chunk(t, chunk, scratch, trace_stop, progress)) break;
            continue;
        }
        if (t.next_chunk.load(std::memory_order_relaxed) >= t.chunks) break;  // all taken
        // The look-ahead is full: wait for the committer to move on.
        event_wait(
            t.tracer_event,
            [&] {
                return t.stop.load(std::memory_order_seq_cst) ||
                       t.next_chunk.load(std::memory_order_seq_cst) <
                           t.commit_chunk.load(std::memory_order_seq_cst) + RING_CHUNKS;
            },
            0);
    }
    return nullptr;
}

// The first tracer: starts the others, then traces like them. They inherit
// its signal mask, every signal blocked.
void* run_first_tracer(void* data) {
    FrameTracer& t = *static_cast<FrameTracer*>(data);
    for (int i = 1; i < t.wanted && !t.stop.load(std::memory_order_relaxed); ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &t.attributes, run_tracer, &t) != 0) break;
        t.others.push_back(thread);
    }
    return run_tracer(data);
}

// What the committer's own traces ask: the caller's stop, and, for a pixel
// ahead of the one it wants, whether that one has come meanwhile (then the
// pixel ahead is given up, to be traced again later, rather than keep the
// frame waiting behind it).
struct CommitterStop {
    const FrameTracer* tracer;
    int32_t wanted;  // the pixel the committer waits for
    bool ahead;      // the pixel traced is of a later chunk than the wanted one
    FrameStop caller;
    bool caller_stopped = false;
};

bool committer_stop(void* data) {
    CommitterStop& s = *static_cast<CommitterStop*>(data);
    if (s.ahead && pixel_done(*s.tracer, s.wanted)) return true;
    s.caller_stopped = s.caller.requested(s.caller.data);
    return s.caller_stopped;
}

// The next pixel of the committer's own chunk, traced. False when the
// caller's stop said yes.
bool trace_own_pixel(FrameTracer& t, int32_t wanted, FrameStop stop) {
    CommitterStop s = {&t, wanted, t.own_chunk != wanted / FRAME_CHUNK_PIXELS, stop};
    if (committer_stop(&s)) return !s.caller_stopped;
    TraceStop trace_stop = {committer_stop, &s};
    if (!trace_into_slot(t, t.own_next, t.own_cursor, t.scratch, trace_stop)) {
        return !s.caller_stopped;  // given way: traced again later
    }
    publish_pixels(t, t.own_next + 1);
    pass_cursor_step(t.own_cursor, t.job.width, t.job.height);
    if (++t.own_next % FRAME_CHUNK_PIXELS == 0 || t.own_next == t.pixels) t.own_chunk = -1;
    return true;
}

int processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace

int frame_tracer_threads() {
    const int forced = forced_threads.load(std::memory_order_relaxed);
    if (forced > 0) return forced;
    static const int n = processors();
    return n;
}

int frame_tracer_threads_force(int threads) {
    const int before = frame_tracer_threads();
    forced_threads.store(threads > 0 ? threads : 0, std::memory_order_relaxed);
    return before;
}

FrameTracer* frame_tracer_start(const FrameJob& job, int threads) {
    FrameTracer* t = new FrameTracer;
    t->job = job;
    t->field = trace_field(job.slots, job.object_count, PRIMARY_PATH_LIMIT);
    t->pixels = job.width > 0 && job.height > 0 ? int32_t{job.width} * job.height : 0;
    t->chunks = (t->pixels + FRAME_CHUNK_PIXELS - 1) / FRAME_CHUNK_PIXELS;
    t->scratch = trace_scratch();
    if (threads <= 1 || t->chunks <= 1) return t;

    // Signals keep going to the threads they went to before.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    t->wanted = threads - 1;
    t->others.reserve(static_cast<std::size_t>(threads - 2));
    pthread_attr_init(&t->attributes);
    pthread_attr_setstacksize(&t->attributes, TRACER_STACK_BYTES);
    t->pool = pthread_create(&t->first_tracer, &t->attributes, run_first_tracer, t) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return t;
}

FrameStatus frame_tracer_next(FrameTracer* tracer, int16_t x, int16_t y, FrameStop stop,
                              Rgb& colour) {
    FrameTracer& t = *tracer;
    if (t.next_index >= t.pixels) return FRAME_DONE;
    const int32_t index = t.next_index;
    if (!t.pool) {
        // Alone: the pixel is traced as it is taken.
        TraceStop trace_stop = {stop.requested, stop.data};
        const PrimaryRay ray = primary_ray(x, y, t.job.width, t.job.height);
        colour = trace_field_ray(t.field, t.scratch, ray.origin, ray.direction, &trace_stop);
        if (trace_stop.stopped) return FRAME_STOPPED;
    } else {
        const int32_t chunk = index / FRAME_CHUNK_PIXELS;
        if (index % FRAME_CHUNK_PIXELS == 0 && chunk > 0) {
            // The chunk before is taken: its place in the ring is free.
            t.commit_chunk.store(chunk, std::memory_order_seq_cst);
            if (chunk % WAKE_CHUNKS == 0) event_notify(t.tracer_event);
        }
        const auto traced = [&] { return pixel_done(t, index); };
        while (!traced()) {
            // While the pixel is not there, the committer traces pixels of a
            // chunk nobody has taken (the wanted one's, if nobody has), one
            // at a time.
            if (t.own_chunk < 0) {
                t.own_chunk = claim_chunk(t);
                if (t.own_chunk >= 0) {
                    t.own_next = t.own_chunk * FRAME_CHUNK_PIXELS;
                    t.own_cursor = pass_cursor_at(t.own_next, t.job.width, t.job.height);
                }
            }
            if (t.own_chunk >= 0) {
                if (!trace_own_pixel(t, index, stop)) return FRAME_STOPPED;
                continue;
            }
            if (stop.requested(stop.data)) return FRAME_STOPPED;
            event_wait(t.committer_event, traced, COMMITTER_NAP_NS);
        }
        colour = t.ring[chunk % RING_CHUNKS].colours[index % FRAME_CHUNK_PIXELS];
    }
    ++t.next_index;
    return FRAME_PIXEL;
}

void frame_tracer_finish(FrameTracer* tracer) {
    tracer->stop.store(true, std::memory_order_seq_cst);
    event_wake(tracer->tracer_event);
    if (tracer->pool) {
        pthread_join(tracer->first_tracer, nullptr);
        for (pthread_t thread : tracer->others) pthread_join(thread, nullptr);
    }
    if (tracer->wanted > 0) pthread_attr_destroy(&tracer->attributes);
    delete tracer;
}

namespace {

bool flag_set(void* data) {
    return static_cast<const std::atomic<bool>*>(data)->load(std::memory_order_relaxed);
}

bool never_stop(void*) { return false; }

}  // namespace

int32_t frame_trace(const FrameJob& job, int threads, const std::atomic<bool>* stop, Rgb* colours) {
    const FrameStop frame_stop = stop != nullptr
                                     ? FrameStop{flag_set, const_cast<std::atomic<bool>*>(stop)}
                                     : FrameStop{never_stop, nullptr};
    return frame_run(
        job, threads, [&] { return frame_stop.requested(frame_stop.data); }, frame_stop,
        [&](int16_t x, int16_t y, Rgb colour) { colours[int32_t{y} * job.width + x] = colour; });
}

#include "render/frame_tracer.h"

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

#include "render/pass_order.h"
#include "render/primary_ray.h"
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
// look sees the change.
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
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&e.epoch), FUTEX_WAKE_PRIVATE, INT_MAX,
            nullptr, nullptr, 0);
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

// A chunk's colours, in one place of the ring.
struct alignas(64) ChunkSlot {
    std::atomic<int32_t> ready{0};  // the chunk's number + 1 once its colours are here
    Rgb colours[FRAME_CHUNK_PIXELS];
};

}  // namespace

struct FrameTracer {
    FrameJob job;
    TraceField field;
    int32_t pixels;  // width x height
    int32_t chunks;

    alignas(64) std::atomic<int32_t> next_chunk{0};  // the first chunk nobody has taken
    alignas(64) std::atomic<int32_t> commit_chunk{0};  // the chunk the committer takes from
    alignas(64) std::atomic<bool> stop{false};       // the tracers are to stop
    WaitEvent committer_event;                       // a chunk is done
    WaitEvent tracer_event;                          // room ahead, or the stop

    ChunkSlot ring[RING_CHUNKS];
    std::vector<pthread_t> threads;

    // The committer's own.
    int32_t next_index = 0;
    PassCursor cursor;
    TraceScratch scratch;
};

namespace {

bool tracers_stopped(void* data) {
    return static_cast<FrameTracer*>(data)->stop.load(std::memory_order_relaxed);
}

bool stop_requested(void* data) {
    const FrameStop* stop = static_cast<const FrameStop*>(data);
    return stop->requested(stop->data);
}

// Traces the chunk into its slot, asking trace_stop between pixels and
// within deep ones. False when it was given up.
bool trace_chunk(FrameTracer& t, int32_t chunk, TraceScratch& scratch, TraceStop& trace_stop) {
    ChunkSlot& slot = t.ring[chunk % RING_CHUNKS];
    const int32_t first = chunk * FRAME_CHUNK_PIXELS;
    const int32_t end = std::min(first + FRAME_CHUNK_PIXELS, t.pixels);
    PassCursor c = pass_cursor_at(first, t.job.width, t.job.height);
    for (int32_t i = first; i < end; ++i) {
        if (trace_stop.requested(trace_stop.data)) return false;
        const PrimaryRay ray = primary_ray(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                                           t.job.width, t.job.height);
        slot.colours[i - first] =
            trace_field_ray(t.field, scratch, ray.origin, ray.direction, &trace_stop);
        if (trace_stop.stopped) return false;
        pass_cursor_step(c, t.job.width, t.job.height);
    }
    slot.ready.store(chunk + 1, std::memory_order_seq_cst);
    return true;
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

void* run_tracer(void* data) {
    FrameTracer& t = *static_cast<FrameTracer*>(data);
    TraceScratch scratch = trace_scratch();
    TraceStop trace_stop = {tracers_stopped, &t};
    while (!t.stop.load(std::memory_order_relaxed)) {
        const int32_t chunk = claim_chunk(t);
        if (chunk >= 0) {
            if (!trace_chunk(t, chunk, scratch, trace_stop)) break;
            event_notify(t.committer_event);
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
    t->cursor = pass_cursor_at(0, job.width, job.height);
    t->scratch = trace_scratch();
    if (threads <= 1 || t->chunks <= 1) return t;

    // Signals keep going to the threads they went to before.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    t->threads.reserve(static_cast<std::size_t>(threads - 1));
    for (int i = 1; i < threads; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, run_tracer, t) != 0) break;
        t->threads.push_back(thread);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return t;
}

FrameStatus frame_tracer_next(FrameTracer* tracer, FrameStop stop, TracedPixel& pixel) {
    FrameTracer& t = *tracer;
    if (t.next_index >= t.pixels) return FRAME_DONE;
    const int32_t index = t.next_index;
    TraceStop trace_stop = {stop_requested, &stop};
    Rgb colour;
    if (t.threads.empty()) {
        // Alone: the pixel is traced as it is taken.
        const PrimaryRay ray = primary_ray(static_cast<int16_t>(t.cursor.x),
                                           static_cast<int16_t>(t.cursor.y), t.job.width,
                                           t.job.height);
        colour = trace_field_ray(t.field, t.scratch, ray.origin, ray.direction, &trace_stop);
        if (trace_stop.stopped) return FRAME_STOPPED;
    } else {
        const int32_t chunk = index / FRAME_CHUNK_PIXELS;
        if (index % FRAME_CHUNK_PIXELS == 0 && chunk > 0) {
            // The chunk before is taken: its place in the ring is free.
            t.commit_chunk.store(chunk, std::memory_order_seq_cst);
            if (chunk % WAKE_CHUNKS == 0) event_notify(t.tracer_event);
        }
        ChunkSlot& slot = t.ring[chunk % RING_CHUNKS];
        const auto traced = [&] {
            return slot.ready.load(std::memory_order_seq_cst) == chunk + 1;
        };
        while (!traced()) {
            // While the chunk is being traced, trace one that nobody has
            // taken, this one first.
            const int32_t own = claim_chunk(t);
            if (own >= 0) {
                if (!trace_chunk(t, own, t.scratch, trace_stop)) return FRAME_STOPPED;
                continue;
            }
            if (stop.requested(stop.data)) return FRAME_STOPPED;
            event_wait(t.committer_event, traced, COMMITTER_NAP_NS);
        }
        colour = slot.colours[index % FRAME_CHUNK_PIXELS];
    }
    pixel = {index, static_cast<int16_t>(t.cursor.x), static_cast<int16_t>(t.cursor.y), colour};
    pass_cursor_step(t.cursor, t.job.width, t.job.height);
    ++t.next_index;
    return FRAME_PIXEL;
}

void frame_tracer_finish(FrameTracer* tracer) {
    tracer->stop.store(true, std::memory_order_seq_cst);
    event_wake(tracer->tracer_event);
    for (pthread_t thread : tracer->threads) pthread_join(thread, nullptr);
    delete tracer;
}

#include "pipeline/band_tracer.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "pipeline/primary_ray.h"
#include "trace/colour.h"
#include "trace/trace.h"

namespace {

// A tracer's stack, as the frame tracer's: a trace takes under 64 KiB.
constexpr std::size_t TRACER_STACK_BYTES = std::size_t{1} << 20;
// The caller looks at the stop this often while it waits for a band.
constexpr std::chrono::milliseconds STOP_LOOK{1};

struct BandSlot {
    std::vector<uint8_t> rgb;             // band_rows x width pixels
    std::atomic<int32_t> chunks_done{0};  // of the band the slot holds
};

struct BandRun {
    BandJob job;
    TraceField field;
    // The x of each sample's origin and direction, by column and i, as
    // primary_ray_at gives them, worked out once for every row: a sample's
    // divisions are most of what its primary ray costs.
    std::vector<double> sample_x;  // width x N pairs (origin.x, direction.x)
    const std::atomic<bool>* outer_stop;
    std::atomic<long>* pixels_done;
    int32_t width;
    int32_t band_rows;
    int32_t bands;
    int32_t chunk_pixels;
    int32_t chunks_per_band;
    int64_t chunks;  // bands x chunks_per_band; a last band's chunks past its end are empty

    std::atomic<int64_t> next_chunk{0};
    std::atomic<int32_t> bands_taken{0};
    std::atomic<bool> stop{false};  // the tracers are to stop
    std::mutex mutex;
    std::condition_variable room;        // bands_taken moved, or the stop
    std::condition_variable band_ready;  // a band's last chunk is done
    BandSlot ring[BAND_RING];
};

bool run_stopped(const BandRun& r) {
    return r.stop.load(std::memory_order_relaxed) ||
           (r.outer_stop != nullptr && r.outer_stop->load(std::memory_order_relaxed));
}

bool trace_stop_asked(void* data) { return run_stopped(*static_cast<const BandRun*>(data)); }

int32_t rows_of_band(const BandRun& r, int32_t band) {
    const int32_t first = r.job.first_row + band * r.band_rows;
    return std::min(r.band_rows, r.job.end_row - first);
}

// The y of a row's samples, origin and direction, by j.
struct RowSamples {
    int32_t y = -1;
    double origin_y[MOST_SAMPLES];
    double direction_y[MOST_SAMPLES];
};

void row_samples(const BandRun& r, int32_t y, RowSamples& row) {
    const int n = r.job.samples;
    for (int j = 0; j < n; ++j) {
        const PrimaryRay ray = primary_ray_at(0.0, y + static_cast<double>(j) / n,
                                              r.job.frame.width, r.job.frame.height);
        row.origin_y[j] = ray.origin.y;
        row.direction_y[j] = ray.direction.y;
    }
    row.y = y;
}

// The pixel's colour into rgb, false when the stop gave it up. Samples
// are summed as the data file would store each: its low eight bits. Each
// sample's ray is primary_ray_at's for (x + i / N, y + j / N), its x and y
// parts taken from where they were worked out.
bool trace_pixel(const BandRun& r, TraceScratch& scratch, int32_t x, const RowSamples& row,
                 TraceStop& stop, uint8_t* rgb) {
    const int n = r.job.samples;
    const double* column = r.sample_x.data() + std::size_t{2} * n * x;
    // Every sample's direction normalised first, one after the other: the
    // divisions of one need not wait for those of the last.
    Vector units[MOST_SAMPLES * MOST_SAMPLES];
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            Vector& unit = units[j * n + i];
            unit = {column[2 * i + 1], row.direction_y[j], -1.0};
            vector_normalize(unit);
        }
    }
    int32_t red = 0, green = 0, blue = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const Vector origin = {column[2 * i], row.origin_y[j], VIEW_PLANE_Z};
            const Rgb c = trace_field_unit_ray(r.field, scratch, origin, units[j * n + i], &stop);
            if (stop.stopped) return false;
            red += static_cast<uint8_t>(c.red);
            green += static_cast<uint8_t>(c.green);
            blue += static_cast<uint8_t>(c.blue);
        }
    }
    rgb[0] = sample_mean(red, n);
    rgb[1] = sample_mean(green, n);
    rgb[2] = sample_mean(blue, n);
    return true;
}

// Traces one chunk into its band's slot; false when stopped.
bool trace_chunk(BandRun& r, int64_t chunk, TraceScratch& scratch, TraceStop& stop) {
    const int32_t band = static_cast<int32_t>(chunk / r.chunks_per_band);
    const int32_t within = static_cast<int32_t>(chunk % r.chunks_per_band);
    const int32_t band_pixels = rows_of_band(r, band) * r.width;
    const int32_t first = within * r.chunk_pixels;
    const int32_t end = std::min(first + r.chunk_pixels, band_pixels);
    const int32_t top = r.job.first_row + band * r.band_rows;
    uint8_t* rgb = r.ring[band % BAND_RING].rgb.data();
    RowSamples row;
    for (int32_t p = first; p < end; ++p) {
        if (run_stopped(r)) return false;
        const int32_t x = p % r.width;
        const int32_t y = r.job.frame.height - 1 - (top + p / r.width);
        if (y != row.y) row_samples(r, y, row);
        if (!trace_pixel(r, scratch, x, row, stop, rgb + std::size_t{3} * p)) return false;
    }
    if (end > first && r.pixels_done != nullptr) {
        r.pixels_done->fetch_add(end - first, std::memory_order_relaxed);
    }
    return true;
}

void* run_tracer(void* data) {
    BandRun& r = *static_cast<BandRun*>(data);
    TraceScratch scratch = trace_scratch();
    TraceStop stop = {trace_stop_asked, &r};
    while (!run_stopped(r)) {
        int64_t chunk = r.next_chunk.load(std::memory_order_relaxed);
        if (chunk >= r.chunks) break;
        const int32_t band = static_cast<int32_t>(chunk / r.chunks_per_band);
        if (band >= r.bands_taken.load(std::memory_order_acquire) + BAND_RING) {
            // The ring is full: wait for the caller to take a band.
            std::unique_lock<std::mutex> lock(r.mutex);
            r.room.wait(lock, [&] {
                return r.stop.load(std::memory_order_relaxed) ||
                       band < r.bands_taken.load(std::memory_order_relaxed) + BAND_RING;
            });
            continue;
        }
        if (!r.next_chunk.compare_exchange_weak(chunk, chunk + 1, std::memory_order_relaxed)) {
            continue;
        }
        if (!trace_chunk(r, chunk, scratch, stop)) break;
        BandSlot& slot = r.ring[band % BAND_RING];
        if (slot.chunks_done.fetch_add(1, std::memory_order_acq_rel) + 1 == r.chunks_per_band) {
            std::lock_guard<std::mutex> lock(r.mutex);
            r.band_ready.notify_one();
        }
    }
    return nullptr;
}

}  // namespace

BandStatus band_run(const BandJob& job, int threads, const std::atomic<bool>* stop,
                    const BandTake& take, std::atomic<long>* pixels_done) {
    BandRun r;
    r.job = job;
    r.job.samples = std::clamp(job.samples, 1, MOST_SAMPLES);
    r.outer_stop = stop;
    r.pixels_done = pixels_done;
    r.width = job.frame.width;
    const int32_t rows = job.end_row - job.first_row;
    if (r.width < 1 || rows < 1) return BAND_DONE;
    r.field = trace_field(job.frame.slots, job.frame.object_count, PRIMARY_PATH_LIMIT);
    const int n = r.job.samples;
    r.sample_x.resize(std::size_t{2} * n * r.width);
    for (int32_t x = 0; x < r.width; ++x) {
        for (int i = 0; i < n; ++i) {
            const PrimaryRay ray = primary_ray_at(x + static_cast<double>(i) / n, 0.0,
                                                  job.frame.width, job.frame.height);
            r.sample_x[std::size_t{2} * (n * x + i)] = ray.origin.x;
            r.sample_x[std::size_t{2} * (n * x + i) + 1] = ray.direction.x;
        }
    }
    r.band_rows = std::clamp((BAND_PIXELS + r.width - 1) / r.width, 1, rows);
    r.bands = (rows + r.band_rows - 1) / r.band_rows;
    r.chunk_pixels = std::max(1, BAND_CHUNK_RAYS / (r.job.samples * r.job.samples));
    r.chunks_per_band = (r.band_rows * r.width + r.chunk_pixels - 1) / r.chunk_pixels;
    r.chunks = int64_t{r.bands} * r.chunks_per_band;
    for (BandSlot& slot : r.ring) {
        slot.rgb.resize(std::size_t{3} * static_cast<std::size_t>(r.band_rows) * r.width);
    }

    // The tracers block every signal: signals keep going where they went.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, TRACER_STACK_BYTES);
    std::vector<pthread_t> tracers;
    for (int i = 0; i < std::max(threads, 1); ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, run_tracer, &r) != 0) break;
        tracers.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    BandStatus status = BAND_DONE;
    if (tracers.empty()) {
        // No thread could be started: the caller traces alone, band by band.
        TraceScratch scratch = trace_scratch();
        TraceStop trace_stop = {trace_stop_asked, &r};
        for (int32_t band = 0; band < r.bands && status == BAND_DONE; ++band) {
            for (int32_t c = 0; c < r.chunks_per_band; ++c) {
                if (!trace_chunk(r, int64_t{band} * r.chunks_per_band + c, scratch, trace_stop)) {
                    status = BAND_STOPPED;
                    break;
                }
            }
            if (status == BAND_DONE &&
                !take(r.ring[band % BAND_RING].rgb.data(), job.first_row + band * r.band_rows,
                      rows_of_band(r, band))) {
                status = BAND_REFUSED;
            }
            r.bands_taken.store(band + 1);
        }
        return status;
    }
    for (int32_t band = 0; band < r.bands; ++band) {
        BandSlot& slot = r.ring[band % BAND_RING];
        // A stop ends the picture even when bands ahead are already traced.
        const auto ready = [&] {
            return slot.chunks_done.load(std::memory_order_acquire) == r.chunks_per_band;
        };
        {
            std::unique_lock<std::mutex> lock(r.mutex);
            while (!run_stopped(r) && !ready()) r.band_ready.wait_for(lock, STOP_LOOK);
        }
        if (run_stopped(r)) {
            status = BAND_STOPPED;
            break;
        }
        if (!take(slot.rgb.data(), job.first_row + band * r.band_rows, rows_of_band(r, band))) {
            status = BAND_REFUSED;
            break;
        }
        slot.chunks_done.store(0, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            r.bands_taken.store(band + 1, std::memory_order_release);
        }
        r.room.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.stop.store(true, std::memory_order_relaxed);
    }
    r.room.notify_all();
    for (pthread_t thread : tracers) pthread_join(thread, nullptr);
    return status;
}

// band_bench FIELD_FILE WxH SAMPLES [RUNS]: a picture of any size traced in
// bands on every processor, timed in wall-clock seconds, best of the runs,
// two ways: the tracing alone (each band thrown away as it comes), and the
// tracing with each band made into PNG bytes as iskalrender does (counted
// and thrown away): how much of the writing the tracing hides.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/scene.h"
#include "pipeline/band_tracer.h"
#include "pipeline/frame_tracer.h"
#include "png/png_stream.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool count_bytes(void* data, const uint8_t*, std::size_t length) {
    *static_cast<std::size_t*>(data) += length;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0, samples = 0;
    if (argc < 4 || argc > 5 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 1 ||
        height < 1 || width > 32767 || height > 32767 || (samples = std::atoi(argv[3])) < 1 ||
        samples > MOST_SAMPLES) {
        std::fprintf(stderr, "usage: band_bench FIELD_FILE WxH SAMPLES [RUNS]\n");
        return 2;
    }
    const int runs = argc == 5 ? std::max(1, std::atoi(argv[4])) : 3;
    static Field field;
    if (!scene_read(argv[1], field)) {
        std::fprintf(stderr, "band_bench: %s is no field file\n", argv[1]);
        return 1;
    }
    const BandJob job = {{field.slots, field.object_count, static_cast<int16_t>(width),
                          static_cast<int16_t>(height)},
                         samples,
                         0,
                         height};
    const char* forced = std::getenv("BAND_BENCH_THREADS");
    const int threads = forced != nullptr ? std::max(1, std::atoi(forced)) : frame_tracer_threads();
    double tracing = 1e30, with_png = 1e30, writing = 0;
    std::size_t png_length = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        band_run(job, threads, nullptr, [](const uint8_t*, int32_t, int32_t) { return true; });
        tracing = std::min(tracing, seconds_since(start));

        start = std::chrono::steady_clock::now();
        std::size_t length = 0;
        PngStream* png = png_stream_start(width, height, {count_bytes, &length});
        double run_writing = 0;
        band_run(job, threads, nullptr, [&](const uint8_t* rgb, int32_t, int32_t rows) {
            const auto band_start = std::chrono::steady_clock::now();
            const bool written = png_stream_rows(png, rgb, rows);
            run_writing += seconds_since(band_start);
            return written;
        });
        png_stream_finish(png);
        const double elapsed = seconds_since(start);
        if (elapsed < with_png) {
            with_png = elapsed;
            writing = run_writing;
        }
        png_length = length;
    }
    std::printf("%dx%d, %d x %d samples, %d threads, best of %d\n", width, height, samples, samples,
                threads, runs);
    std::printf("tracing alone:        %.3f s\n", tracing);
    std::printf("tracing and the PNG:  %.3f s  (%.2fx the tracing; %zu bytes of PNG)\n", with_png,
                with_png / tracing, png_length);
    std::printf("of which writing:     %.3f s  (on its own thread, beside the tracing)\n", writing);
    return 0;
}

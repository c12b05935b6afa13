// trace_bench [FIELD_FILE ...] [--threads=N|all] [--benchmark_...]: traces
// whole 320 x 175 frames of each field file, in pass order as the Draw
// command takes them, and reports the time per frame and per pixel. Without
// files it traces the fields kept in tests/bench/scenes.
//
// Each field is traced three ways, side by side in one run, so that every
// run shows its own speed-ups: by the plain scalar definition on one thread
// ("plain"), by the fast path this processor offers on one thread ("fast"),
// and by the fast path on N threads ("threads:N", the frame tracer of the
// Draw command; with --threads=all, every processor this process may use).
// The ratios follow the table. Times are wall-clock times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/scene.h"
#include "image_file/image_file.h"
#include "pipeline/frame_tracer.h"
#include "trace/prepared_field.h"

namespace {

const char* const DEFAULT_SCENES[] = {
    BENCH_SCENES_DIR "/simple.fld",
    BENCH_SCENES_DIR "/mirrors.fld",
    BENCH_SCENES_DIR "/full.fld",
};

bool never(void*) { return false; }

// One frame through the frame tracer, every pixel taken; the colours are
// summed so that none can be left out.
long trace_frame(const Field& field, int threads) {
    long sum = 0;
    frame_run(
        {field.slots, field.object_count, IMAGE_WIDTH, IMAGE_HEIGHT}, threads, [] { return false; },
        {never, nullptr},
        [&](int16_t, int16_t, Rgb colour) { sum += colour.red + colour.green + colour.blue; });
    return sum;
}

void bench_frame(benchmark::State& state, const Field& field, TracePath path, int threads) {
    const TracePath before = trace_path_force(path);
    for (auto _ : state) benchmark::DoNotOptimize(trace_frame(field, threads));
    trace_path_force(before);
    // Seconds per pixel: pixels per second, inverted.
    state.counters["per_pixel"] = benchmark::Counter(
        IMAGE_WIDTH * IMAGE_HEIGHT,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The console's table, and each benchmark's time kept for the ratios: the
// median where there are repetitions.
struct RatioReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) continue;
            seconds[run.run_name.function_name] =
                run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int threads = 1;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads=all") == 0) {
            threads = frame_tracer_threads();
        } else if (std::strncmp(argv[i], "--threads=", 10) == 0 && std::atoi(argv[i] + 10) > 0) {
            threads = std::atoi(argv[i] + 10);
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "trace_bench: unknown option %s\n", argv[i]);
            return 2;
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty()) paths.assign(std::begin(DEFAULT_SCENES), std::end(DEFAULT_SCENES));
    const TracePath fast = trace_path();
    std::printf("instruction set: %s; threads: %d of %d processors\n", trace_path_name(fast),
                threads, frame_tracer_threads());
    std::fflush(stdout);

    // The fields live until the benchmarks have run.
    std::vector<Field> fields(paths.size());
    std::vector<std::string> names;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!scene_read(paths[i].c_str(), fields[i])) {
            std::fprintf(stderr, "trace_bench: %s is no field file\n", paths[i].c_str());
            return 1;
        }
        const Field* field = &fields[i];
        const std::string name = base_name(paths[i]);
        names.push_back(name);
        auto add = [&](const std::string& variant, TracePath path, int n) {
            benchmark::RegisterBenchmark(
                (name + "/" + variant).c_str(),
                [field, path, n](benchmark::State& state) { bench_frame(state, *field, path, n); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        add("plain", TRACE_PLAIN, 1);
        add("fast", fast, 1);
        if (threads > 1) add("threads:" + std::to_string(threads), fast, threads);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nspeed-ups (times as wall-clock medians or single runs)\n");
    for (const std::string& name : names) {
        const double plain = reporter.seconds[name + "/plain"];
        const double one = reporter.seconds[name + "/fast"];
        const double all = reporter.seconds[name + "/threads:" + std::to_string(threads)];
        if (plain <= 0 || one <= 0) continue;
        std::printf("%-14s plain %8.2f ms  fast %8.2f ms  %5.2fx", name.c_str(), plain * 1e3,
                    one * 1e3, plain / one);
        if (all > 0) {
            std::printf("  %d threads %8.2f ms  %5.2fx of fast, %5.2fx of plain", threads,
                        all * 1e3, one / all, plain / all);
        }
        std::printf("\n");
    }
    return 0;
}

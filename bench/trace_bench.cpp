// trace_bench [FIELD_FILE ...] [--benchmark_...]: traces whole 320 x 175
// frames of each field file, one benchmark per file named after it, and
// reports the time per frame and per pixel. Without files it traces the
// fields kept in bench/scenes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/scene.h"
#include "display/display.h"
#include "render/primary_ray.h"
#include "trace/trace.h"

namespace {

const char* const DEFAULT_SCENES[] = {
    BENCH_SCENES_DIR "/simple.fld",
    BENCH_SCENES_DIR "/mirrors.fld",
    BENCH_SCENES_DIR "/full.fld",
};

void trace_frame(benchmark::State& state, const Field& field) {
    for (auto _ : state) {
        for (int y = 0; y < IMAGE_HEIGHT; ++y) {
            for (int x = 0; x < IMAGE_WIDTH; ++x) {
                PrimaryRay ray = primary_ray(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                             IMAGE_WIDTH, IMAGE_HEIGHT);
                Rgb c = trace_ray(ray.origin, ray.direction, field.slots, field.object_count,
                                  PRIMARY_PATH_LIMIT);
                benchmark::DoNotOptimize(c);
            }
        }
    }
    // Seconds per pixel: pixels per second, inverted.
    state.counters["per_pixel"] = benchmark::Counter(
        IMAGE_WIDTH * IMAGE_HEIGHT,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "trace_bench: unknown option %s\n", argv[i]);
            return 2;
        }
        paths.push_back(argv[i]);
    }
    if (paths.empty()) paths.assign(std::begin(DEFAULT_SCENES), std::end(DEFAULT_SCENES));

    // The fields live until the benchmarks have run.
    std::vector<Field> fields(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!scene_read(paths[i].c_str(), fields[i])) {
            std::fprintf(stderr, "trace_bench: %s is no field file\n", paths[i].c_str());
            return 1;
        }
        const Field* field = &fields[i];
        benchmark::RegisterBenchmark(base_name(paths[i]).c_str(), [field](benchmark::State& state) {
            trace_frame(state, *field);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

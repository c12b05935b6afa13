#include "pipeline/frame_tracer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "field/field.h"
#include "pipeline/pass_order.h"
#include "pipeline/primary_ray.h"
#include "testing/rgb_print.h"
#include "trace/prepared_field.h"
#include "trace/trace.h"

namespace {

const Rgb WHITE = {255, 255, 255};

struct ForcedPath {
    TracePath before;
    explicit ForcedPath(TracePath path) : before(trace_path_force(path)) {}
    ~ForcedPath() { trace_path_force(before); }
};

bool never(void*) { return false; }

struct Traced {
    int16_t x, y;
    Rgb colour;
    bool operator==(const Traced&) const = default;
};

// Fields with a bit of everything: shadows, mirrors, a wrapping sum.
std::vector<std::vector<FieldObject>> fields() {
    const FieldObject floor = make_plane({0, 1, 0}, {0, -600, 0}, {.diffusion = {90, 80, 70}});
    const FieldObject mirror = make_sphere(
        {-300, -200, -500}, 350, {.diffusion = {20, 20, 20}, .reflectivity = {70, 70, 70}});
    const FieldObject ball = make_sphere({400, -300, -200}, 250, {.diffusion = {100, 100, 100}});
    const FieldObject lamp = make_sphere({900, 1200, 400}, 100, {.luminance = {480, 470, 420}});
    const FieldObject blue = make_sphere({-900, 900, 0}, 80, {.luminance = WHITE});
    return {
        {},
        {lamp},
        {floor, ball, lamp},
        {floor, mirror, ball, lamp, blue, ball,
         make_plane({0, 0, 1}, {0, 0, -3000}, {.reflectivity = {30, 0, 90}})},
    };
}

// What the frame must give: every pixel's trace by the plain definition,
// in pass order.
std::vector<Traced> expected_frame(const std::vector<FieldObject>& field, int16_t width,
                                   int16_t height) {
    const TraceField plain = trace_field(field.data(), static_cast<int16_t>(field.size()),
                                         PRIMARY_PATH_LIMIT, TRACE_PLAIN);
    TraceScratch scratch = trace_scratch();
    std::vector<Traced> frame;
    visit_passes(
        width, height, [] { return false; },
        [&](int16_t x, int16_t y) {
            const PrimaryRay ray = primary_ray(x, y, width, height);
            frame.push_back({x, y, trace_field_ray(plain, scratch, ray.origin, ray.direction)});
        });
    return frame;
}

TEST(FrameTracer, EveryPixelInPassOrderWithAnyThreadsAndPath) {
    const struct { int16_t width, height; } sizes[] = {{320, 175}, {37, 11}, {3, 2}};
    const int thread_counts[] = {1, 2, 3, 15};
    const TracePath paths[] = {TRACE_PLAIN, TRACE_SCALAR, TRACE_SSE2, TRACE_AVX2};
    const std::vector<std::vector<FieldObject>> all = fields();
    for (std::size_t f = 0; f < all.size(); ++f) {
        const std::vector<FieldObject>& field = all[f];
        for (const auto& size : sizes) {
            const std::vector<Traced> expected = expected_frame(field, size.width, size.height);
            const FrameJob job = {field.data(), static_cast<int16_t>(field.size()), size.width,
                                  size.height};
            for (TracePath path : paths) {
                const ForcedPath forced(path);
                for (int threads : thread_counts) {
                    SCOPED_TRACE("field " + std::to_string(f) + ", " + std::to_string(size.width) +
                                 " x " + std::to_string(size.height) + ", " +
                                 trace_path_name(path) + ", " + std::to_string(threads) +
                                 " threads");
                    std::vector<Traced> taken;
                    const int32_t count = frame_run(
                        job, threads, [] { return false; }, {never, nullptr},
                        [&](int16_t x, int16_t y, Rgb colour) {
                            taken.push_back({x, y, colour});
                        });
                    EXPECT_EQ(count, static_cast<int32_t>(expected.size()));
                    ASSERT_EQ(taken.size(), expected.size());
                    for (std::size_t i = 0; i < expected.size(); ++i) {
                        ASSERT_EQ(taken[i], expected[i]) << "pixel " << i;
                    }
                }
            }
        }
    }
}

// Taken one by one, the tracer hands out the pass order and then says it
// is done, as often as it is asked.
TEST(FrameTracer, DoneAfterTheLastPixel) {
    const std::vector<FieldObject> field = fields()[3];
    const std::vector<Traced> expected = expected_frame(field, 37, 11);
    for (int threads : {1, 2, 15}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        FrameTracer* tracer = frame_tracer_start({field.data(), 7, 37, 11}, threads);
        Rgb colour;
        for (const Traced& e : expected) {
            ASSERT_EQ(frame_tracer_next(tracer, e.x, e.y, {never, nullptr}, colour), FRAME_PIXEL);
            ASSERT_EQ(colour, e.colour) << e.x << ", " << e.y;
        }
        EXPECT_EQ(frame_tracer_next(tracer, 0, 0, {never, nullptr}, colour), FRAME_DONE);
        EXPECT_EQ(frame_tracer_next(tracer, 0, 0, {never, nullptr}, colour), FRAME_DONE);
        frame_tracer_finish(tracer);
    }
}

// The loop's own test ends the frame before any pixel: what was taken is
// the prefix before it.
TEST(FrameTracer, EndedBetweenPixels) {
    const std::vector<FieldObject> field = fields()[3];
    const std::vector<Traced> expected = expected_frame(field, 37, 11);
    for (int threads : {1, 2, 15}) {
        for (int after : {0, 1, 100, 37 * 11 - 1}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(after));
            std::vector<Traced> taken;
            const int32_t count = frame_run(
                {field.data(), 7, 37, 11}, threads,
                [&] { return static_cast<int>(taken.size()) >= after; }, {never, nullptr},
                [&](int16_t x, int16_t y, Rgb colour) {
                    taken.push_back({x, y, colour});
                });
            EXPECT_EQ(count, after);
            EXPECT_EQ(taken, std::vector<Traced>(expected.begin(), expected.begin() + after));
        }
    }
}

TEST(FrameTracer, FinishedAtAnyPixel) {
    const std::vector<FieldObject> field = fields()[3];
    for (int threads : {1, 2, 15}) {
        for (int taken : {0, 1, 31, 32, 33, 2047, 2048, 2049, 5000}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(taken));
            FrameTracer* tracer = frame_tracer_start({field.data(), 7, 320, 175}, threads);
            PassCursor at = pass_cursor_at(0, 320, 175);
            Rgb colour;
            for (int i = 0; i < taken; ++i) {
                ASSERT_EQ(frame_tracer_next(tracer, static_cast<int16_t>(at.x),
                                            static_cast<int16_t>(at.y), {never, nullptr}, colour),
                          FRAME_PIXEL);
                pass_cursor_step(at, 320, 175);
            }
            frame_tracer_finish(tracer);
        }
    }
}

// A 16 x 4 frame whose second pixel, (4, 0), starts at x = -500 between
// two mirror planes 1.4e-6 apart and runs along them: every segment is just
// over MIN_HIT_DISTANCE long, so the ray is reflected some 800 million times
// before its path reaches the limit, a minute and more. Every other pixel is
// done at once; (0, 0) sees the glowing backdrop.
std::vector<FieldObject> endless_second_pixel() {
    const ObjectColours mirror = {.reflectivity = {50, 50, 50}};
    return {make_plane({1, 0, 0}, {-500 - 1.3e-6, 0, 0}, mirror),
            make_plane({1, 0, 0}, {-500 + 1e-7, 0, 0}, mirror),
            make_plane({0, 0, 1}, {0, 0, 0}, {.luminance = {100, 150, 200}})};
}

// Once armed, says yes at its `yes_at`-th question.
struct CountingStop {
    bool armed = false;
    int asked = 0;
    int yes_at;
};

bool count_and_answer(void* data) {
    CountingStop* stop = static_cast<CountingStop*>(data);
    return stop->armed && ++stop->asked >= stop->yes_at;
}

TEST(FrameTracer, AStopGivesUpAPixelThatTakesMinutes) {
    const std::vector<FieldObject> field = endless_second_pixel();
    for (int threads : {1, 2, 15}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        FrameTracer* tracer = frame_tracer_start({field.data(), 3, 16, 4}, threads);
        Rgb colour;
        CountingStop stop = {.yes_at = 3};
        ASSERT_EQ(frame_tracer_next(tracer, 0, 0, {count_and_answer, &stop}, colour), FRAME_PIXEL);
        EXPECT_NE(colour, (Rgb{0, 0, 0}));
        // The stop is asked while the pixel is traced or waited for, and the
        // pixel is given up when it says so.
        stop.armed = true;
        EXPECT_EQ(frame_tracer_next(tracer, 4, 0, {count_and_answer, &stop}, colour),
                  FRAME_STOPPED);
        EXPECT_EQ(stop.asked, 3);
        // The tracers stop within the pixel they trace.
        frame_tracer_finish(tracer);
    }
}

TEST(FrameTracer, WholeFrameIntoRowOrder) {
    const std::vector<FieldObject> field = fields()[3];
    const std::vector<Traced> expected = expected_frame(field, 37, 11);
    for (int threads : {1, 2, 15}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<Rgb> colours(37 * 11, Rgb{-1, -1, -1});
        EXPECT_EQ(frame_trace({field.data(), 7, 37, 11}, threads, nullptr, colours.data()),
                  37 * 11);
        for (const Traced& e : expected) {
            ASSERT_EQ(colours[e.y * 37 + e.x], e.colour) << e.x << ", " << e.y;
        }
        // A stop already set: nothing is traced, nothing written.
        std::vector<Rgb> untouched(37 * 11, Rgb{-1, -1, -1});
        const std::atomic<bool> stop{true};
        EXPECT_EQ(frame_trace({field.data(), 7, 37, 11}, threads, &stop, untouched.data()), 0);
        EXPECT_EQ(untouched, std::vector<Rgb>(37 * 11, Rgb{-1, -1, -1}));
    }
}

// A stop set from another thread, before the first pixel or while the
// second takes minutes: the pixels traced are the prefix of the pass order
// before it.
TEST(FrameTracer, WholeFrameStoppedFromAnotherThread) {
    const std::vector<FieldObject> field = endless_second_pixel();
    for (int threads : {1, 2, 15}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<Rgb> colours(16 * 4, Rgb{-1, -1, -1});
        std::atomic<bool> stop{false};
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            stop.store(true);
        });
        const int32_t traced =
            frame_trace({field.data(), 3, 16, 4}, threads, &stop, colours.data());
        stopper.join();
        ASSERT_LE(traced, 1);
        EXPECT_EQ(colours[0] != (Rgb{-1, -1, -1}), traced == 1);
        for (std::size_t i = 1; i < colours.size(); ++i) {
            ASSERT_EQ(colours[i], (Rgb{-1, -1, -1})) << i;
        }
    }
}

TEST(FrameTracer, ThreadsCanBeForced) {
    const int processors = frame_tracer_threads();
    EXPECT_GE(processors, 1);
    EXPECT_EQ(frame_tracer_threads_force(7), processors);
    EXPECT_EQ(frame_tracer_threads(), 7);
    EXPECT_EQ(frame_tracer_threads_force(0), 7);
    EXPECT_EQ(frame_tracer_threads(), processors);
}

}  // namespace

// Pictures traced in bands: every pixel the mean of its samples as
// trace_ray gives each, one at a time; the bands in order, whatever the
// threads; parts of a picture that join into the whole; and a stop.
#include "pipeline/band_tracer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "field/field.h"
#include "pipeline/primary_ray.h"
#include "trace/trace.h"

namespace {

// Six objects, two planes and four spheres; a test below writes that count as a literal 6, so
// adding or removing one here means changing it there too.
std::vector<FieldObject> mirrors_and_lamp() {
    return {
        make_plane({0, 1, 0}, {0, -600, 0}, {.diffusion = {90, 80, 70}}),
        make_sphere({-300, -200, -500}, 350,
                    {.diffusion = {20, 20, 20}, .reflectivity = {70, 70, 70}}),
        make_sphere({400, -300, -200}, 250, {.diffusion = {100, 100, 100}}),
        make_sphere({900, 1200, 400}, 100, {.luminance = {480, 470, 420}}),
        make_sphere({-900, 900, 0}, 80, {.luminance = {255, 255, 255}}),
        make_plane({0, 0, 1}, {0, 0, -3000}, {.reflectivity = {30, 0, 90}}),
    };
}

// Rows first_row to end_row - 1 from the top, worked out sample by sample
// with trace_ray, from the definition: the mean of the low bytes.
std::vector<uint8_t> expected_rows(const std::vector<FieldObject>& field, int16_t width,
                                   int16_t height, int n, int32_t first_row, int32_t end_row) {
    std::vector<uint8_t> rgb;
    for (int32_t row = first_row; row < end_row; ++row) {
        // Rows count down from the top while y counts up from the bottom: with height 70, row 0 is
        // y 69 and row 69 is y 0.
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            int32_t sum[3] = {0, 0, 0};
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    // The cast keeps the fraction: with n = 2 the samples lie at x and x + 0.5,
                    // where an integer i / n would put every one of them at x.
                    const double fx = x + static_cast<double>(i) / n;
                    const double fy = y + static_cast<double>(j) / n;
                    const PrimaryRay ray = primary_ray_at(fx, fy, width, height);
                    const Rgb c = trace_ray(ray.origin, ray.direction, field.data(),
                                            static_cast<int16_t>(field.size()), PRIMARY_PATH_LIMIT);
                    // Each sample is cut to its low byte before it is added, not the sum
                    // afterwards: a channel of 480 counts as 224. With n = 16 a sum reaches at
                    // most 256 * 255 = 65280.
                    sum[0] += static_cast<uint8_t>(c.red);
                    sum[1] += static_cast<uint8_t>(c.green);
                    sum[2] += static_cast<uint8_t>(c.blue);
                }
            }
            // Worked out here without sample_mean, so that a change of rounding there shows as a
            // mismatch.
            for (int32_t s : sum) rgb.push_back(static_cast<uint8_t>((s + n * n / 2) / (n * n)));
        }
    }
    return rgb;
}

// What one run handed over: the bytes of its bands joined in the order taken, and how it ended.
struct Taken {
    std::vector<uint8_t> rgb;
    std::vector<int32_t> firsts;  // first_row of each band, in the order taken
    BandStatus status;
};

// Runs band_run and checks on the way that each band starts where the one before ended, the first
// at first_row. The job only points into `field`, which has to live until band_run returns.
Taken run_bands(const std::vector<FieldObject>& field, int16_t width, int16_t height, int n,
                int32_t first_row, int32_t end_row, int threads,
                const std::atomic<bool>* stop = nullptr) {
    Taken t;
    int32_t next_row = first_row;
    const BandJob job = {
        {field.data(), static_cast<int16_t>(field.size()), width, height}, n, first_row, end_row};
    // The lambda runs on this thread, so it changes t and next_row without a lock.
    t.status = band_run(job, threads, stop, [&](const uint8_t* rgb, int32_t first, int32_t rows) {
        EXPECT_EQ(first, next_row);
        next_row = first + rows;
        t.firsts.push_back(first);
        // The bytes are copied, as the tracer holds only BAND_RING bands at a time. Starting the
        // product with a std::size_t keeps it from being worked out in 32 bits.
        t.rgb.insert(t.rgb.end(), rgb, rgb + std::size_t{3} * rows * width);
        return true;
    });
    return t;
}

TEST(BandTracer, EveryPixelTheMeanOfItsSamplesOnAnyThreads) {
    const std::vector<FieldObject> field = mirrors_and_lamp();
    // The sizes reach different edges: a single pixel, pictures that fit in one band, 3000 x 23
    // with one row left over after a band of 22, and N up to MOST_SAMPLES.
    const struct {
        int16_t width, height;
        int n;
    } cases[] = {
        {1, 1, 1},     {320, 175, 1}, {37, 11, 1}, {5, 1200, 1},
        {3000, 23, 1}, {16, 12, 2},   {9, 7, 3},   {4, 3, 16},
    };
    for (const auto& c : cases) {
        // Worked out once per case, since the same bytes must come out for every number of
        // threads.
        const std::vector<uint8_t> expected =
            expected_rows(field, c.width, c.height, c.n, 0, c.height);
        for (int threads : {1, 2, 15}) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", N = " +
                         std::to_string(c.n) + ", " + std::to_string(threads) + " threads");
            const Taken t = run_bands(field, c.width, c.height, c.n, 0, c.height, threads);
            EXPECT_EQ(t.status, BAND_DONE);
            EXPECT_TRUE(t.rgb == expected);
        }
    }
}

TEST(BandTracer, PartsOfAPictureJoinIntoTheWhole) {
    // 3000 wide: bands of 22 rows, so a part starts and ends inside them.
    const std::vector<FieldObject> field = mirrors_and_lamp();
    const Taken whole = run_bands(field, 3000, 70, 1, 0, 70, 15);
    ASSERT_EQ(whole.status, BAND_DONE);
    // Three bands of 22 rows make 66, which leaves 4 rows for the last.
    EXPECT_EQ(whole.firsts, (std::vector<int32_t>{0, 22, 44, 66}));
    // Each list holds the borders of its parts: {0, 30, 31, 69, 70} gives parts of 30, 1, 38 and 1
    // rows.
    const std::vector<std::vector<int32_t>> splits = {{0, 70}, {0, 1, 70}, {0, 30, 31, 69, 70}};
    for (const auto& split : splits) {
        SCOPED_TRACE(std::to_string(split.size() - 1) + " parts");
        std::vector<uint8_t> joined;
        for (std::size_t i = 0; i + 1 < split.size(); ++i) {
            const Taken part = run_bands(field, 3000, 70, 1, split[i], split[i + 1], 2);
            ASSERT_EQ(part.status, BAND_DONE);
            joined.insert(joined.end(), part.rgb.begin(), part.rgb.end());
        }
        EXPECT_TRUE(joined == whole.rgb);
    }
    // Joined parts are compared with another run of the tracer; this single row is held against
    // the sample-by-sample result instead.
    EXPECT_TRUE(run_bands(field, 3000, 70, 1, 30, 31, 3).rgb ==
                expected_rows(field, 3000, 70, 1, 30, 31));
}

TEST(BandTracer, AStopOrARefusalEndsThePicture) {
    const std::vector<FieldObject> field = mirrors_and_lamp();
    std::atomic<bool> stop{true};
    for (int threads : {1, 15}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // Stopped before the start: nothing is taken.
        stop = true;
        Taken t = run_bands(field, 3000, 70, 2, 0, 70, threads, &stop);
        EXPECT_EQ(t.status, BAND_STOPPED);
        EXPECT_TRUE(t.firsts.empty());
        // Stopped by whoever takes the first band: no band after it.
        stop = false;
        std::vector<int32_t> firsts;
        const BandJob job = {{field.data(), 6, 3000, 70}, 2, 0, 70};
        // The lambda returns true, so the status can come only from the stop, set while 48 rows
        // are still to be taken.
        EXPECT_EQ(band_run(job, threads, &stop,
                           [&](const uint8_t*, int32_t first, int32_t) {
                               firsts.push_back(first);
                               stop = true;
                               return true;
                           }),
                  BAND_STOPPED);
        EXPECT_EQ(firsts, std::vector<int32_t>{0});
        // A band refused.
        stop = false;
        // The list still holds the 0 of the stopped run.
        firsts.clear();
        // The band at row 0 is accepted and the one at 22 refused. It is noted before the answer
        // is given, so 22 is in the list, and 44 must never follow.
        EXPECT_EQ(band_run(job, threads, &stop,
                           [&](const uint8_t*, int32_t first, int32_t) {
                               firsts.push_back(first);
                               return first < 22;
                           }),
                  BAND_REFUSED);
        EXPECT_EQ(firsts, (std::vector<int32_t>{0, 22}));
    }
}

// Half the count is added before the division: for n = 2, a sum of 5 gives 7 / 4 = 1 and 6 gives 8
// / 4 = 2. An odd count has no exact half: for n = 3, 4 gives 8 / 9 = 0 and 5 gives 9 / 9 = 1. The
// largest sum, 255 * 256 with n = 16, must stay 255 and not round up past a byte.
TEST(BandTracer, TheMeanRoundsHalfUp) {
    const struct {
        int32_t sum;
        int n;
        uint8_t mean;
    } cases[] = {
        {0, 1, 0},    {255, 1, 255}, {1, 2, 0},
        {2, 2, 1},    {5, 2, 1},     {6, 2, 2},
        {4, 3, 0},    {5, 3, 1},     {255 * 256, 16, 255},
        {128, 16, 1}, {127, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sum) + " of " + std::to_string(c.n * c.n));
        EXPECT_EQ(sample_mean(c.sum, c.n), c.mean);
    }
}

}  // namespace

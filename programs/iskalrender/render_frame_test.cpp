// A frame traced into memory: the very file of the Draw command, and what
// a stop leaves of it.
#include "iskalrender/render_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "image_file/image_file.h"
#include "kit/kit.h"
#include "pipeline/pass_order.h"
#include "render/render.h"
#include "testing/byte_file.h"
#include "testing/stand_ins.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Rgb rgb(int red, int green, int blue) {
    return {static_cast<int16_t>(red), static_cast<int16_t>(green), static_cast<int16_t>(blue)};
}

// A floor, a white ball, a red mirror ball and a lamp: lit, shadowed,
// mirrored and black pixels.
const std::vector<FieldObject> FIELD = {
    make_plane({0, 1, 0}, {0, -1100, 0}, {rgb(90, 90, 90)}),
    make_sphere({-200, -450, -600}, 650, {rgb(100, 100, 100)}),
    make_sphere({700, -700, 0}, 300, {rgb(40, 0, 0), rgb(60, 60, 60)}),
    make_sphere({1700, 1500, 600}, 120, {.luminance = rgb(480, 470, 420)}),
};
const int16_t COUNT = static_cast<int16_t>(FIELD.size());

// The data file that the Draw command writes of the field: the answer y,
// then no key, so that it draws to the end and does not wait.
Bytes drawn_file() {
    TempDir dir;
    const std::string name = dir.file("drawn.dat");
    ScriptedKeys keys("y");
    auto screen = std::make_unique<FrameKit>();
    ScopedKeys scoped_keys(keys);
    AnswerStream answers = answer_stream_from_text(name + "\n");
    draw_field(*screen, FIELD.data(), COUNT, IMAGE_WIDTH, IMAGE_HEIGHT, answers);
    return read_bytes(name);
}

// The offsets of the pixels in pass order.
std::vector<std::size_t> pass_order_offsets() {
    std::vector<std::size_t> offsets;
    visit_passes(
        IMAGE_WIDTH, IMAGE_HEIGHT, [] { return false; },
        [&](int16_t x, int16_t y) {
            offsets.push_back(IMAGE_HEADER_SIZE + 3 * (static_cast<std::size_t>(y) * 320 + x));
        });
    return offsets;
}

TEST(RenderFrame, TheDrawCommandsFileOnAnyNumberOfThreads) {
    const Bytes drawn = drawn_file();
    ASSERT_EQ(drawn.size(), 168256u);
    for (int threads : {1, 2, 15}) {
        SCOPED_TRACE(threads);
        Bytes image = image_file_new_bytes(IMAGE_WIDTH, IMAGE_HEIGHT);
        FrameProgress progress;
        const std::atomic<bool> stop{false};
        EXPECT_EQ(render_frame(FIELD.data(), COUNT, threads, progress, stop, image), 56000);
        EXPECT_EQ(progress.pixels_done.load(), 56000);
        EXPECT_TRUE(image == drawn);
    }
}

TEST(RenderFrame, AStopKeepsWhatWasTracedInPassOrder) {
    const Bytes drawn = drawn_file();
    Bytes image;
    long traced = 0;
    // Stopped from another thread once a third is done. The frame takes
    // milliseconds, so on a busy machine the stopping thread may not run
    // until it has ended: then the frame is traced again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        image = image_file_new_bytes(IMAGE_WIDTH, IMAGE_HEIGHT);
        FrameProgress progress;
        std::atomic<bool> stop{false};
        std::thread stopper([&] {
            while (progress.pixels_done.load() < 20000) std::this_thread::yield();
            stop.store(true);
        });
        traced = render_frame(FIELD.data(), COUNT, 1, progress, stop, image);
        stopper.join();
        EXPECT_EQ(progress.pixels_done.load(), traced);
        if (traced < 56000) break;
    }
    ASSERT_GE(traced, 20000);
    ASSERT_LT(traced, 56000);
    // The first traced pixels of the order are the drawing's, every other
    // one is black, and the header is the file's.
    const std::vector<std::size_t> order = pass_order_offsets();
    long wrong = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            const uint8_t expected = static_cast<long>(i) < traced ? drawn[order[i] + c] : 0;
            if (image[order[i] + c] != expected) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(Bytes(image.begin(), image.begin() + 256) ==
                Bytes(drawn.begin(), drawn.begin() + 256));
}

TEST(RenderFrame, AStopBeforeTheStartTracesNothing) {
    Bytes image = image_file_new_bytes(IMAGE_WIDTH, IMAGE_HEIGHT);
    FrameProgress progress;
    const std::atomic<bool> stop{true};
    EXPECT_EQ(render_frame(FIELD.data(), COUNT, 1, progress, stop, image), 0);
    EXPECT_TRUE(image == image_file_new_bytes(IMAGE_WIDTH, IMAGE_HEIGHT));
}

}  // namespace

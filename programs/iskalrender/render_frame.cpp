#include "iskalrender/render_frame.h"

#include "files/byte_order.h"
#include "image_file/image_file.h"
#include "pipeline/frame_tracer.h"

namespace {

bool stop_set(void* data) {
    return static_cast<const std::atomic<bool>*>(data)->load(std::memory_order_relaxed);
}

}  // namespace

// The pixels are taken in the pass order itself, however many threads trace
// them: the prefix of the order that a stop leaves is the one a key leaves
// in the Draw command.
long render_frame(const FieldObject* slots, int16_t object_count, int threads,
                  FrameProgress& progress, const std::atomic<bool>& stop,
                  std::vector<uint8_t>& image) {
    if (image.size() < static_cast<std::size_t>(IMAGE_HEADER_SIZE)) return 0;
    const int16_t width = get_le_int16(image.data() + 2);
    const int16_t height = get_le_int16(image.data() + 4);
    // The tracer only reads the flag.
    const FrameStop frame_stop = {stop_set, const_cast<std::atomic<bool>*>(&stop)};
    long traced = 0;
    frame_run(
        {slots, object_count, width, height}, threads > 0 ? threads : frame_tracer_threads(),
        [&] { return stop.load(std::memory_order_relaxed); }, frame_stop,
        [&](int16_t x, int16_t y, Rgb colour) {
            image_file_put_pixel_bytes(image, x, y, colour);
            progress.pixels_done.store(++traced, std::memory_order_relaxed);
        });
    return traced;
}

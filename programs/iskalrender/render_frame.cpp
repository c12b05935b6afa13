#include "iskalrender/render_frame.h"

#include "files/byte_order.h"
#include "image_file/image_file.h"
#include "render/frame_tracer.h"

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
    FrameTracer* tracer = frame_tracer_start({slots, object_count, width, height},
                                             threads > 0 ? threads : frame_tracer_threads());
    // The tracer only reads the flag.
    const FrameStop frame_stop = {stop_set, const_cast<std::atomic<bool>*>(&stop)};
    long traced = 0;
    TracedPixel pixel;
    while (!stop.load(std::memory_order_relaxed) &&
           frame_tracer_next(tracer, frame_stop, pixel) == FRAME_PIXEL) {
        image_file_put_pixel_bytes(image, pixel.x, pixel.y, pixel.colour);
        progress.pixels_done.store(++traced, std::memory_order_relaxed);
    }
    frame_tracer_finish(tracer);
    return traced;
}

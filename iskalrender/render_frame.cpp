#include "iskalrender/render_frame.h"

#include "files/byte_order.h"
#include "image_file/image_file.h"
#include "render/pass_order.h"
#include "render/primary_ray.h"
#include "trace/trace.h"

// One thread for now, in the pass order itself: the prefix of the order
// that a stop leaves is the one a key leaves in the Draw command.
long render_frame(const FieldObject* slots, int16_t object_count, int threads,
                  FrameProgress& progress, const std::atomic<bool>& stop,
                  std::vector<uint8_t>& image) {
    (void)threads;
    if (image.size() < static_cast<std::size_t>(IMAGE_HEADER_SIZE)) return 0;
    const int16_t width = get_le_int16(image.data() + 2);
    const int16_t height = get_le_int16(image.data() + 4);
    long traced = 0;
    visit_passes(
        width, height, [&] { return stop.load(std::memory_order_relaxed); },
        [&](int16_t x, int16_t y) {
            const PrimaryRay ray = primary_ray(x, y, width, height);
            const Rgb colour =
                trace_ray(ray.origin, ray.direction, slots, object_count, PRIMARY_PATH_LIMIT);
            image_file_put_pixel_bytes(image, x, y, colour);
            progress.pixels_done.store(++traced, std::memory_order_relaxed);
        });
    return traced;
}

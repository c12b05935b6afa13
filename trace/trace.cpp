#include "trace/trace.h"

#include "trace/geometry.h"
#include "trace/shading.h"

namespace {

// 417 becomes 255, while -246 stays as it is.
int16_t clamp_channel(int16_t c) { return c > CHANNEL_MAX ? CHANNEL_MAX : c; }

}  // namespace

Rgb trace_ray(Vector origin, Vector direction, const FieldObject* slots, int16_t object_count,
              double path_limit) {
    // The context belongs to this call alone, so traces of different pixels
    // may run at the same time.
    const TraceContext context = {slots, object_count, path_limit};
    Rgb c = shade_ray(context, origin, direction, 0.0);
    return {clamp_channel(c.red), clamp_channel(c.green), clamp_channel(c.blue)};
}

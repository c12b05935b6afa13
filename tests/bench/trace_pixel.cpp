// trace_pixel FIELD_FILE X Y: prints the colour that trace_ray gives for
// pixel (X, Y) of the 320 x 175 picture of the field, as three integers.
// Run under /usr/bin/time -v it shows what one deep pixel costs.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "bench/scene.h"
#include "image_file/image_file.h"
#include "pipeline/primary_ray.h"
#include "trace/trace.h"

namespace {

bool parse_coordinate(const char* text, int limit, int& value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v >= limit) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int x = 0;
    int y = 0;
    if (argc != 4 || !parse_coordinate(argv[2], IMAGE_WIDTH, x) ||
        !parse_coordinate(argv[3], IMAGE_HEIGHT, y)) {
        std::fprintf(stderr, "usage: trace_pixel FIELD_FILE X Y   (0 <= X < %d, 0 <= Y < %d)\n",
                     IMAGE_WIDTH, IMAGE_HEIGHT);
        return 2;
    }
    static Field field;
    if (!scene_read(argv[1], field)) {
        std::fprintf(stderr, "trace_pixel: %s is no field file\n", argv[1]);
        return 1;
    }
    PrimaryRay ray =
        primary_ray(static_cast<int16_t>(x), static_cast<int16_t>(y), IMAGE_WIDTH, IMAGE_HEIGHT);
    Rgb c =
        trace_ray(ray.origin, ray.direction, field.slots, field.object_count, PRIMARY_PATH_LIMIT);
    std::printf("%d %d %d\n", c.red, c.green, c.blue);
    return 0;
}

// Field files, as R reads them, and the fields they give, traced.
//
// The input is a field file. It is read at every room that R can have, and
// merged by R into a field that holds some objects already: the whole
// records within the room are the ones taken, byte for byte, and nothing
// else changes. The field is then traced at a few pixels: every channel is
// at most 255, every way of searching the objects (the definition, and the
// prepared field one, two and four objects at a time) gives the same
// colour, a chain of mirrors gives the same colour however it is cut into
// stretches, and no sanitizer has anything to say.
//
// Two mirrors a hair's breadth apart reflect a ray once for every
// hundred-thousandth of a unit of its path, so the Draw command's path
// limit of 10000 would make one pixel take minutes. Here the limit is
// FUZZ_PATH_LIMIT, and each pixel's ray is also started again just short of
// the first object it meets, so that what lies far from the view plane is
// shaded too, within the short limit.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "editor/file_commands.h"
#include "field/field.h"
#include "field/field_file.h"
#include "field/record.h"
#include "fuzz/fuzz_support.h"
#include "pipeline/primary_ray.h"
#include "trace/colour.h"
#include "trace/geometry.h"
#include "trace/prepared_field.h"
#include "trace/shading.h"
#include "trace/trace.h"

namespace {

// At most 0.05 / MIN_HIT_DISTANCE = 5,000 reflections: milliseconds.
constexpr double FUZZ_PATH_LIMIT = 0.05;
// How far short of the first object a restarted ray begins.
constexpr double RESTART_SHORT = 0.01;
// Some pixels of the 320 x 175 image: the corners, the middle, a few more.
constexpr int16_t PIXELS[][2] = {{0, 0}, {319, 174}, {160, 87}, {37, 150}};
// Layouts that cut a chain otherwise than the tracer's own.
constexpr ChainLayout OTHER_LAYOUTS[] = {{16, 4}, {3, 2}};

MemoryFile input;

bool same_rgb(Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

void check_capped(Rgb c) {
    FUZZ_CHECK(c.red <= CHANNEL_MAX && c.green <= CHANNEL_MAX && c.blue <= CHANNEL_MAX);
}

int16_t capped(int16_t c) { return c > CHANNEL_MAX ? CHANNEL_MAX : c; }

// The ways the objects can be searched; a processor without one of them
// gets the fastest it has below it.
constexpr TracePath PATHS[] = {TRACE_PLAIN, TRACE_SCALAR, TRACE_SSE2, TRACE_AVX2};
constexpr int PATH_COUNT = sizeof PATHS / sizeof PATHS[0];

// The field made ready once for each search, and each search's scratch,
// kept from ray to ray as a tracing thread keeps it.
struct Tracers {
    TraceField fields[PATH_COUNT];
    TraceScratch scratches[PATH_COUNT];
};

// The ray from origin in direction, traced as the Draw command does, by
// every search, and by the definition cut into other stretches: all give
// the same colour, to the last bit.
void trace_every_way(Tracers& tracers, const FieldObject* slots, int16_t count, Vector origin,
                     Vector direction) {
    const Rgb traced = trace_ray(origin, direction, slots, count, FUZZ_PATH_LIMIT);
    check_capped(traced);
    const TraceContext context = {slots, count, FUZZ_PATH_LIMIT};
    const Rgb shaded = shade_ray(context, origin, direction, 0.0);
    const Rgb defined = {capped(shaded.red), capped(shaded.green), capped(shaded.blue)};
    FUZZ_CHECK(same_rgb(traced, defined));
    for (int p = 0; p < PATH_COUNT; ++p) {
        const Rgb c = trace_field_ray(tracers.fields[p], tracers.scratches[p], origin, direction);
        FUZZ_CHECK(same_rgb(c, defined));
    }
    for (const ChainLayout& layout : OTHER_LAYOUTS) {
        FUZZ_CHECK(same_rgb(shade_chain(context, origin, direction, 0.0, layout), shaded));
    }
}

void trace_at_pixels(const FieldObject* slots, int16_t count) {
    Tracers tracers;
    for (int p = 0; p < PATH_COUNT; ++p) {
        tracers.fields[p] = trace_field(slots, count, FUZZ_PATH_LIMIT, PATHS[p]);
        tracers.scratches[p] = trace_scratch();
    }
    for (const auto& pixel : PIXELS) {
        const PrimaryRay ray = primary_ray(pixel[0], pixel[1], 320, 175);
        trace_every_way(tracers, slots, count, ray.origin, ray.direction);
        // Again from just short of what the pixel sees.
        Vector unit = ray.direction;
        vector_normalize(unit);
        const TraceContext context = {slots, count, FUZZ_PATH_LIMIT};
        const Hit hit = nearest_hit(context, ray.origin, unit);
        if (hit.object == NO_OBJECT) continue;
        const double t = hit.distance - RESTART_SHORT;
        const Vector near = {ray.origin.x + t * unit.x, ray.origin.y + t * unit.y,
                             ray.origin.z + t * unit.z};
        trace_every_way(tracers, slots, count, near, ray.direction);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input = memory_file_make("field file");
    standard_output_to_memory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    memory_file_fill(input, data, size);
    // Whole records in the file, counted up to one more than a field holds.
    const int records =
        static_cast<int>(std::min<std::size_t>(size / FIELD_RECORD_SIZE, FIELD_CAPACITY + 1));

    // Read at every room: the whole records within it, byte for byte.
    FieldObject slots[FIELD_CAPACITY];
    for (int room = 0; room <= FIELD_CAPACITY; ++room) {
        std::memset(slots, 0xEE, sizeof slots);
        const FieldFileContents read = read_field_file(input.path.c_str(), slots, room);
        const int expected = records < room ? records : room;
        FUZZ_CHECK(read.status == FIELD_FILE_OK);
        FUZZ_CHECK(read.count == expected);
        FUZZ_CHECK(read.complete == (size % FIELD_RECORD_SIZE == 0 &&
                                     size <= std::size_t{FIELD_RECORD_SIZE} * room));
        for (int i = 0; i < FIELD_CAPACITY; ++i) {
            uint8_t image[FIELD_RECORD_SIZE];
            encode_record(slots[i], image);
            if (i < expected) {
                FUZZ_CHECK(std::memcmp(image, data + i * FIELD_RECORD_SIZE, sizeof image) == 0);
            } else {
                FUZZ_CHECK(
                    std::all_of(image, image + sizeof image, [](uint8_t b) { return b == 0xEE; }));
            }
        }
    }

    // R into a field that holds some objects: they stay, the file's follow.
    Field field;
    std::memset(&field, 0xAB, sizeof field);
    const int16_t before = static_cast<int16_t>(size > 0 ? data[0] % (FIELD_CAPACITY + 1) : 0);
    field.object_count = before;
    const Field untouched = field;
    AnswerStream answers = answer_stream_from_text(input.path);
    load_field(field, answers);
    standard_output_discard();
    const int room = FIELD_CAPACITY - before;
    const int added = records < room ? records : room;
    FUZZ_CHECK(field.object_count == before + added);
    for (int i = 0; i < FIELD_CAPACITY; ++i) {
        uint8_t image[FIELD_RECORD_SIZE];
        uint8_t expected[FIELD_RECORD_SIZE];
        encode_record(field.slots[i], image);
        if (i >= before && i < before + added) {
            std::memcpy(expected, data + (i - before) * FIELD_RECORD_SIZE, sizeof expected);
        } else {
            encode_record(untouched.slots[i], expected);
        }
        FUZZ_CHECK(std::memcmp(image, expected, sizeof image) == 0);
    }

    // The field R would give an empty field, traced.
    const int16_t count = static_cast<int16_t>(records < FIELD_CAPACITY ? records : FIELD_CAPACITY);
    for (int i = 0; i < count; ++i) slots[i] = decode_record(data + i * FIELD_RECORD_SIZE);
    trace_at_pixels(slots, count);
    return 0;
}

/*
 * Reads a field file straight into the caller's slots, refusing incomplete reads.
 */
#include "bench/scene.h"

#include "field/field_file.h"

bool scene_read(const char* path, Field& field) {
    const FieldFileContents read = read_field_file(path, field.slots, FIELD_CAPACITY);
    // Failure leaves object_count as it was.
    if (read.status != FIELD_FILE_OK || !read.complete) return false;
    field.object_count = static_cast<int16_t>(read.count);
    return true;
}

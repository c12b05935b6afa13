#include "bench/scene.h"

#include <cstdio>

#include "field/record.h"

bool scene_read(const char* path, Field& field) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    // One byte more than a full field, to tell a full field from a longer file.
    uint8_t bytes[FIELD_CAPACITY * FIELD_RECORD_SIZE + 1];
    size_t size = std::fread(bytes, 1, sizeof bytes, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || size % FIELD_RECORD_SIZE != 0 || size == sizeof bytes) return false;
    field.object_count = static_cast<int16_t>(size / FIELD_RECORD_SIZE);
    for (int i = 0; i < field.object_count; ++i) {
        field.slots[i] = decode_record(bytes + i * FIELD_RECORD_SIZE);
    }
    return true;
}

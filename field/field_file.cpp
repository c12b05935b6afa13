#include "field/field_file.h"

#include <cstdio>

#include "field/record.h"
#include "terminal/file_name.h"

namespace {

using FieldImage = uint8_t[FIELD_CAPACITY * FIELD_RECORD_SIZE];

}  // namespace

FieldFileWrite write_field_file(const char* path, const FieldObject* slots, int count) {
    if (count < 0 || count > FIELD_CAPACITY) return FIELD_FILE_WRITE_FAILED;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return FIELD_FILE_CANNOT_OPEN;
    FieldImage image;
    for (int i = 0; i < count; ++i) encode_record(slots[i], image + i * FIELD_RECORD_SIZE);
    const std::size_t records = static_cast<std::size_t>(count);
    // The records go out as one block. A full disk or a size limit often
    // shows only when the buffer is flushed, or even when the file is
    // closed, so all three results count.
    bool written = std::fwrite(image, FIELD_RECORD_SIZE, records, file) == records;
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    return written ? FIELD_FILE_WRITTEN : FIELD_FILE_WRITE_FAILED;
}

void save_field(const FieldObject* slots, int16_t object_count, AnswerStream& in) {
    char name[FILE_NAME_SIZE];
    if (!ask_file_name(name, in)) return;
    switch (write_field_file(name, slots, object_count)) {
        case FIELD_FILE_CANNOT_OPEN:
            console_print("Couldn't open file.\n");
            return;
        case FIELD_FILE_WRITE_FAILED:
            console_print("Error writing to file.\n");
            return;
        case FIELD_FILE_WRITTEN:
            console_print("%d objects written to %s.\n", object_count, name);
            return;
    }
}

void load_field(Field& field, AnswerStream& in) {
    char name[FILE_NAME_SIZE];
    if (!ask_file_name(name, in)) return;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        console_print("Couldn't open file.\n");
        return;
    }
    // Records beyond the room are not read. A read error or the end of the
    // file ends the block; the whole records before it count.
    FieldImage image;
    std::size_t room = static_cast<std::size_t>(FIELD_CAPACITY - field.object_count);
    std::size_t read = std::fread(image, FIELD_RECORD_SIZE, room, file);
    for (std::size_t i = 0; i < read; ++i) {
        field.slots[field.object_count + i] = decode_record(image + i * FIELD_RECORD_SIZE);
    }
    field.object_count = static_cast<int16_t>(field.object_count + read);
    std::fclose(file);
    console_print("%d objects read from %s.\n", static_cast<int>(read), name);
}

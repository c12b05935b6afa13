#include "field/field_file.h"

#include <cstdio>

#include "field/file_name.h"
#include "field/record.h"

namespace {

using FieldImage = uint8_t[FIELD_CAPACITY * FIELD_RECORD_SIZE];

}  // namespace

void save_field(const FieldObject* slots, int16_t object_count, AnswerStream& in) {
    char name[FILE_NAME_SIZE];
    if (!ask_file_name(name, in)) return;
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
        console_print("Couldn't open file.\n");
        return;
    }
    FieldImage image;
    for (int i = 0; i < object_count; ++i) encode_record(slots[i], image + i * FIELD_RECORD_SIZE);
    std::size_t count = static_cast<std::size_t>(object_count);
    // The records go out as one block. A full disk or a size limit often
    // shows only when the buffer is flushed, or even when the file is
    // closed, so all three results count.
    bool written = std::fwrite(image, FIELD_RECORD_SIZE, count, file) == count;
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written) {
        console_print("Error writing to file.\n");
        return;
    }
    console_print("%d objects written to %s.\n", object_count, name);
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

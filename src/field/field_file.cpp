#include "field/field_file.h"

#include <cstdio>

#include "field/record.h"
#include "files/output_file.h"

namespace {

using FieldImage = uint8_t[FIELD_CAPACITY * FIELD_RECORD_SIZE];

}  // namespace

FieldFileContents read_field_file(const char* path, FieldObject* slots, int room) {
    if (room < 0) room = 0;
    if (room > FIELD_CAPACITY) room = FIELD_CAPACITY;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return {FIELD_FILE_CANNOT_OPEN, 0, false};
    // One byte more than the room, to tell a file of exactly that many
    // records from a longer one.
    uint8_t image[FIELD_CAPACITY * FIELD_RECORD_SIZE + 1];
    const std::size_t wanted = static_cast<std::size_t>(room) * FIELD_RECORD_SIZE + 1;
    const std::size_t size = std::fread(image, 1, wanted, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A part of a record at the end is no record.
    const int count = static_cast<int>(size / FIELD_RECORD_SIZE);
    for (int i = 0; i < count; ++i) slots[i] = decode_record(image + i * FIELD_RECORD_SIZE);
    const bool complete = !failed && size < wanted && size % FIELD_RECORD_SIZE == 0;
    return {failed ? FIELD_FILE_READ_FAILED : FIELD_FILE_OK, count, complete};
}

FieldFileStatus write_field_file(const char* path, const FieldObject* slots, int count) {
    if (count < 0 || count > FIELD_CAPACITY) return FIELD_FILE_WRITE_FAILED;
    // The records go to a new copy that replaces the file only once all of
    // them are on the disk: a full disk, a size limit or the end of the
    // program on the way leaves the old file as it was. A file in a folder
    // that takes no new file is written in place, as it always could be.
    OutputOptions options;
    options.in_place_allowed = true;
    OutputFile file;
    if (output_file_open(path, options, &file) != OUTPUT_FILE_OK) return FIELD_FILE_CANNOT_OPEN;
    FieldImage image;
    for (int i = 0; i < count; ++i) encode_record(slots[i], image + i * FIELD_RECORD_SIZE);
    output_file_write(file, image, static_cast<std::size_t>(count) * FIELD_RECORD_SIZE);
    // The commit reports any failure of the write as well as its own.
    const bool committed = output_file_commit(file) == OUTPUT_FILE_OK;
    const bool closed = output_file_close(file) == OUTPUT_FILE_OK;
    return committed && closed ? FIELD_FILE_OK : FIELD_FILE_WRITE_FAILED;
}

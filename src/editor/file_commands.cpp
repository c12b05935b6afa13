#include "editor/file_commands.h"

#include "field/field_file.h"
#include "terminal/file_name.h"

void save_field(const FieldObject* slots, int16_t object_count, AnswerStream& in) {
    char name[FILE_NAME_SIZE];
    if (!ask_file_name(name, in)) return;
    switch (write_field_file(name, slots, object_count)) {
        case FIELD_FILE_CANNOT_OPEN:
            console_print("Couldn't open file.\n");
            return;
        case FIELD_FILE_READ_FAILED:
        case FIELD_FILE_WRITE_FAILED:
            console_print("Error writing to file.\n");
            return;
        case FIELD_FILE_OK:
            console_print("%d objects written to %s.\n", object_count, name);
            return;
    }
}

void load_field(Field& field, AnswerStream& in) {
    char name[FILE_NAME_SIZE];
    if (!ask_file_name(name, in)) return;
    // Records beyond the room are not read. A file that cannot be read to
    // its end (a directory, a failing disk) adds nothing, not even the
    // records before the failure: they are read apart from the field.
    FieldObject read_slots[FIELD_CAPACITY];
    const int room = FIELD_CAPACITY - field.object_count;
    const FieldFileContents read = read_field_file(name, read_slots, room);
    if (read.status != FIELD_FILE_OK) {
        console_print("Couldn't open file.\n");
        return;
    }
    for (int i = 0; i < read.count; ++i) field.slots[field.object_count + i] = read_slots[i];
    field.object_count = static_cast<int16_t>(field.object_count + read.count);
    console_print("%d objects read from %s.\n", read.count, name);
}

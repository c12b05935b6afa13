// The commands R and W: a field file read into the field and the field
// written to a file, each after asking for the file's name. The file
// itself is field/field_file.h.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "terminal/console.h"

// Asks for a file name and writes slots[0] to slots[object_count - 1] to it
// (object_count 0 to FIELD_CAPACITY) with write_field_file. Prints how many
// objects were written only once every byte is on the disk and the file is
// closed; any failure on the way prints that writing failed instead.
void save_field(const FieldObject* slots, int16_t object_count,
                AnswerStream& in = standard_answers());

// Asks for a file name and appends the file's records to the field: at most
// the room left, whole records only, in file order. Nothing in them is
// checked. Prints how many objects were read. A file that cannot be opened,
// or not read to its end, adds nothing.
void load_field(Field& field, AnswerStream& in = standard_answers());

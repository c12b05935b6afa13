// The field file: a field's records read from a file and written to one.
// The commands R and W (editor/file_commands.h) are built on it.
//
// A field file is the field's records one after another, each the 68-byte
// image of field/record.h, in field order, with nothing else: no header, no
// count. Its number of objects is its size divided by 68; a shorter
// remainder at the end is no record.
#pragma once

#include <cstdint>

#include "field/field.h"

// The result of reading or writing a field file.
enum FieldFileStatus {
    FIELD_FILE_OK,           // read to its end, or every byte written and the file closed
    FIELD_FILE_CANNOT_OPEN,  // not opened for reading; for writing, neither a new copy nor the file
    FIELD_FILE_READ_FAILED,  // a read failed; the whole records before it were decoded
    FIELD_FILE_WRITE_FAILED,  // the write, its flush to the disk, the rename or the close failed
};

// What read_field_file found.
struct FieldFileContents {
    FieldFileStatus status;
    int count;      // records decoded into the slots
    bool complete;  // the file is exactly those records: no more, and no part of one after them
};

// Reads the whole records of the file at path, at most room of them, into
// slots[0] to slots[room - 1], in file order. Nothing in them is checked.
FieldFileContents read_field_file(const char* path, FieldObject* slots, int room);

// Writes slots[0] to slots[count - 1] (count 0 to FIELD_CAPACITY) to the
// file at path as one block, replacing what it held (files/output_file.h):
// a regular file keeps its old copy until every record is on the disk, and
// keeps it whole when the writing fails; a link is written through; what is
// no regular file (a device, a pipe) is written straight to.
FieldFileStatus write_field_file(const char* path, const FieldObject* slots, int count);

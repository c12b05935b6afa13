// A scene read from a file: a field file or a scene text, told apart by
// what the file holds, and the bytes of a field file to write.
//
// A file that holds a control character other than the blanks and line
// ends of a text (a byte 0 to 8, 14 to 31 or 127) is a field file: every
// record of a sphere or a plane begins with such a byte, its kind's low
// and high byte (01 00 or 02 00). So is a file of whole 68-byte records
// that is no UTF-8 text, such as records of a kind R reads but no text
// names (FF FF). Any other file, an empty one included, is a scene text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "field/field.h"
#include "files/output_file.h"
#include "scene_text/scene_text.h"

// The most bytes that a scene's file may hold: a field file of whole
// fields is 1360 bytes and a text of them a few kilobytes, and a device
// that never ends (/dev/zero) must not fill the memory.
inline constexpr std::size_t SCENE_FILE_MOST_BYTES = 64 * 1024 * 1024;

enum SceneFileStatus {
    SCENE_FILE_OK,
    SCENE_FILE_CANNOT_READ,  // the file could not be opened or read; error says why
    SCENE_FILE_TOO_LARGE,    // it holds more than SCENE_FILE_MOST_BYTES
    SCENE_FILE_BAD_TEXT,     // a scene text with a fault; text says where and why
    SCENE_FILE_PART_RECORD,  // a field file that ends in part of a record
};

enum SceneFileKind {
    SCENE_FILE_TEXT,
    SCENE_FILE_FIELD,
};

// Whether bytes are a scene text rather than a field file (above).
bool is_scene_text(std::string_view bytes);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_utf8_text(std::string_view bytes);

// The position of the first byte that no text holds, for a message; the
// size of bytes when there is none.
std::size_t first_binary_byte(std::string_view bytes);

struct SceneContents {
    SceneFileStatus status = SCENE_FILE_OK;
    SceneFileKind kind = SCENE_FILE_TEXT;
    std::vector<FieldObject> objects;  // every object, in order; beyond a field's room too
    std::size_t part_bytes = 0;        // SCENE_FILE_PART_RECORD: the bytes after the last record
    SceneText text;                    // SCENE_FILE_BAD_TEXT: the fault
};

// The objects of a file's bytes, a text's or a field file's as is_scene_text
// tells. A field file that ends in part of a record still gives its whole
// records, with SCENE_FILE_PART_RECORD.
SceneContents scene_from_bytes(std::string_view bytes);

// The whole records of a field file's bytes, however many, and how many
// bytes of a part of a record follow them.
std::vector<FieldObject> records_from_bytes(std::string_view bytes, std::size_t* part_bytes);

// The field file of the objects: their records one after another.
std::vector<uint8_t> field_file_bytes(const std::vector<FieldObject>& objects);

// Opens the file at path ("-": a copy of standard input's descriptor) for
// scene_file_read; -1 with *error the errno when it cannot be, EISDIR for
// a directory.
int scene_file_open(const char* path, int* error);

// Reads what is left of the file open on fd, as read_scene_bytes reads it.
SceneFileStatus scene_file_read(int fd, std::string* bytes, int* error);

// Reads the whole file at path ("-": standard input) into bytes: at most
// SCENE_FILE_MOST_BYTES, SCENE_FILE_TOO_LARGE beyond them. On
// SCENE_FILE_CANNOT_READ *error is the errno; a directory is EISDIR. With
// kept_fd, a descriptor of the file read stays open there (the caller
// closes it), so that an output can be told from it (OutputOptions::input_fd).
SceneFileStatus read_scene_bytes(const char* path, std::string* bytes, int* error,
                                 int* kept_fd = nullptr);

// Writes bytes as the whole of the file name ("-": standard output), as
// files/output_file.h writes a file: an old copy is replaced only once
// every byte is there, and a name that leads to the file open on input_fd
// is refused (OUTPUT_FILE_IS_INPUT). On a failure *error is the errno.
OutputFileStatus write_whole_output(const char* name, const void* bytes, std::size_t length,
                                    int* error, int input_fd = -1);

// Scene texts, as fld2txt prints them and txt2fld and iskalrender read them.
//
// The input is taken three ways. As a scene file's bytes: a text gives its
// objects or one fault, a field file its whole records, and which it is
// follows from the bytes alone. As a text: when it reads, the objects
// printed read back to the same 68 bytes each, and printing that again
// gives the same text; when it does not, the fault has a line and a column
// inside the text and a message, and no objects. As records: whatever 68
// bytes they hold, printed and read they are the same bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "field/field.h"
#include "field/record.h"
#include "fuzz/fuzz_support.h"
#include "scene_text/scene_file.h"
#include "scene_text/scene_text.h"

namespace {

std::vector<uint8_t> bytes_of(const std::vector<FieldObject>& objects) {
    return field_file_bytes(objects);
}

// Printed and read back, the objects are the same records, and the text
// printed of what was read is the text printed before.
void check_round_trip(const std::vector<FieldObject>& objects) {
    const std::string printed = print_scene_text(objects.data(), objects.size());
    const SceneText again = parse_scene_text(printed);
    FUZZ_CHECK(again.status == SCENE_TEXT_OK);
    FUZZ_CHECK(again.objects.size() == objects.size());
    FUZZ_CHECK(bytes_of(again.objects) == bytes_of(objects));
    FUZZ_CHECK(print_scene_text(again.objects.data(), again.objects.size()) == printed);
}

// Where the text has no line as long as the column, or as many lines.
bool inside(std::string_view text, int line, int column) {
    if (line < 1 || column < 1) return false;
    int at_line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size() && at_line < line; ++i) {
        if (text[i] == '\n') {
            ++at_line;
            start = i + 1;
        }
    }
    if (at_line != line) return false;
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // One column past the end of the line: the fault is that it ended.
    return static_cast<std::size_t>(column) <= end - start + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const SceneContents contents = scene_from_bytes(bytes);
    FUZZ_CHECK((contents.kind == SCENE_FILE_TEXT) == is_scene_text(bytes));
    if (contents.kind == SCENE_FILE_FIELD) {
        std::size_t part = 0;
        const std::vector<FieldObject> records = records_from_bytes(bytes, &part);
        FUZZ_CHECK(part == size % FIELD_RECORD_SIZE);
        FUZZ_CHECK(records.size() == size / FIELD_RECORD_SIZE);
        FUZZ_CHECK(contents.status == (part == 0 ? SCENE_FILE_OK : SCENE_FILE_PART_RECORD));
        const std::vector<uint8_t> again = bytes_of(records);
        FUZZ_CHECK(again.size() == size - part);
        FUZZ_CHECK(again.empty() || std::memcmp(again.data(), data, again.size()) == 0);
    }

    const SceneText text = parse_scene_text(bytes);
    if (text.status == SCENE_TEXT_OK) {
        check_round_trip(text.objects);
        if (contents.kind == SCENE_FILE_TEXT) {
            FUZZ_CHECK(contents.status == SCENE_FILE_OK);
            FUZZ_CHECK(bytes_of(contents.objects) == bytes_of(text.objects));
        }
    } else {
        FUZZ_CHECK(text.objects.empty());
        FUZZ_CHECK(!text.message.empty());
        FUZZ_CHECK(inside(bytes, text.line, text.column));
        if (contents.kind == SCENE_FILE_TEXT) FUZZ_CHECK(contents.status == SCENE_FILE_BAD_TEXT);
    }

    std::vector<FieldObject> records;
    for (std::size_t at = 0; at + FIELD_RECORD_SIZE <= size; at += FIELD_RECORD_SIZE)
        records.push_back(decode_record(data + at));
    check_round_trip(records);
    return 0;
}

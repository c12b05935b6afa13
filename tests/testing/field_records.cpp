/*
 * Builds field objects that carry their number in the radius, the unused bytes and the first
 * luminance value, and passes them through the record encoder and decoder.
 */
#include "testing/field_records.h"

#include <cstring>

#include "field/record.h"

std::vector<uint8_t> numbered_record(int i) {
    FieldObject o{};
    o.kind = KIND_SPHERE;
    o.sphere.center = {1, 2, 3};
    o.sphere.radius = i;
    // memset keeps the low byte, so record 5 is filled with C5 and record 64 wraps round to 00.
    std::memset(o.sphere.unused, 0xC0 + i, sizeof o.sphere.unused);
    o.luminance = {static_cast<int16_t>(i), 0, 0};
    return image_of(o);
}

std::vector<uint8_t> numbered_file(int first, std::size_t size) {
    std::vector<uint8_t> bytes;
    for (int i = first; bytes.size() < size; ++i) {
        std::vector<uint8_t> r = numbered_record(i);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    // Whole records were appended, so this cut may fall inside the last one.
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> image_of(const FieldObject& object) {
    std::vector<uint8_t> bytes(FIELD_RECORD_SIZE);
    encode_record(object, bytes.data());
    return bytes;
}

TwentyObjects::TwentyObjects() {
    for (int i = 0; i < FIELD_CAPACITY; ++i) slots[i] = decode_record(numbered_record(i).data());
}

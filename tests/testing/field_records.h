// Records made up for the tests of the field file and of R and W: each
// one told apart from the others by its number, so that a test sees which
// record went where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "field/field.h"

// The image of record i: a sphere of radius i, its unused bytes marked.
std::vector<uint8_t> numbered_record(int i);

// The first `size` bytes of records first, first + 1, ...
std::vector<uint8_t> numbered_file(int first, std::size_t size);

// The FIELD_RECORD_SIZE bytes of object's image.
std::vector<uint8_t> image_of(const FieldObject& object);

// A field of 20 objects: records 0 to 19.
struct TwentyObjects {
    FieldObject slots[FIELD_CAPACITY];
    TwentyObjects();
};

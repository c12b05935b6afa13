// What the benchmarks trace: a field read from a field file.
#pragma once

#include <cstdint>

#include "field/field.h"

// Reads a field file of whole records, at most FIELD_CAPACITY of them, into
// field. False when the file cannot be read or is not such a file.
bool scene_read(const char* path, Field& field);

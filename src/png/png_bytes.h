// A picture as the bytes of its PNG, in memory: for a program that writes
// them where a name cannot lead (standard output) or through a file of
// its own. The same bytes as save_png stores.
#pragma once

#include <cstdint>
#include <vector>

#include "png/picture.h"

// The 8-bit RGB PNG of the picture; false (and nothing in *bytes) when
// libpng could not make it.
bool png_bytes(const Picture& picture, std::vector<uint8_t>* bytes);

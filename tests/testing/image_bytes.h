// Image data files as bytes, for the tests of what reads them: any header
// sizes, any number of samples, a file cut short anywhere.
#pragma once

#include <cstdint>
#include <vector>

// The 256-byte header (the magic 5C 01, then the width and the height,
// little-endian, and zeros) followed by these sample bytes.
std::vector<uint8_t> image_file_bytes(int16_t width, int16_t height,
                                      const std::vector<uint8_t>& samples);

// Sample byte i of a file's pixel data, scrambled so that a sample read
// from the wrong place shows; and the first count of them.
uint8_t scrambled_sample(long i);
std::vector<uint8_t> scrambled_samples(long count);

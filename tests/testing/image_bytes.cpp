/*
 * Lays out image files byte by byte, header first, and makes sample bytes that depend on their
 * index.
 */
#include "testing/image_bytes.h"

#include <algorithm>

#include "image_file/image_file.h"

std::vector<uint8_t> image_file_bytes(int16_t width, int16_t height,
                                      const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> bytes(IMAGE_HEADER_SIZE + samples.size(), 0);
    // Unsigned before the shifts, so that a negative size keeps its bit pattern: -1 is stored as
    // FF FF.
    const auto w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
    bytes[0] = 0x5C;
    bytes[1] = 0x01;
    bytes[2] = static_cast<uint8_t>(w);
    bytes[3] = static_cast<uint8_t>(w >> 8);
    bytes[4] = static_cast<uint8_t>(h);
    bytes[5] = static_cast<uint8_t>(h >> 8);
    std::copy(samples.begin(), samples.end(), bytes.begin() + IMAGE_HEADER_SIZE);
    return bytes;
}

uint8_t scrambled_sample(long i) {
    // Unsigned arithmetic wraps without undefined behaviour. Sample 0 is 0; sample 1 is 324027 cut
    // to its low byte, 187.
    return static_cast<uint8_t>((static_cast<uint64_t>(i) * 2654435761u) >> 13);
}

std::vector<uint8_t> scrambled_samples(long count) {
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) samples.push_back(scrambled_sample(i));
    return samples;
}

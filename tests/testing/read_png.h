// Reads a PNG back as 8-bit RGB, for the tests of what iskal2png writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngPixels {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first

    // "RRGGBB" in hexadecimal, for readable comparisons.
    std::string at(int x, int y) const;
};

PngPixels read_png(const std::string& path);

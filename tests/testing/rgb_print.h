// Colours in test expectations: Rgb compared channel by channel, and shown
// as "(red, green, blue)" when an expectation fails; pixels as hex text.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "field/values.h"

inline bool operator==(const Rgb& a, const Rgb& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline std::string rgb_text(const Rgb& c) {
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ")";
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << rgb_text(c); }

// What GoogleTest prints for an Rgb.
inline void PrintTo(const Rgb& c, std::ostream* out) { *out << rgb_text(c); }

// Eight-bit channels as "RRGGBB" in hexadecimal: a pixel of a picture, a
// palette colour, in a form that reads at a glance when it differs.
inline std::string rgb_hex(unsigned red, unsigned green, unsigned blue) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", red & 0xFF, green & 0xFF, blue & 0xFF);
    return text;
}

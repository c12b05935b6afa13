// Colours in test expectations: Rgb compared channel by channel, and shown
// as "(red, green, blue)" when an expectation fails.
#pragma once

#include <ostream>
#include <string>

#include "field/field.h"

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

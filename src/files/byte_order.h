// Little-endian encoding of the numbers in the field file and the image
// data file, byte by byte, whatever the host's own byte order.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t get_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline void put_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline uint64_t get_le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

inline void put_le64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A signed 16-bit value and an IEEE 754 double, through their bit patterns.
inline int16_t get_le_int16(const uint8_t* p) { return static_cast<int16_t>(get_le16(p)); }
inline void put_le_int16(uint8_t* p, int16_t v) { put_le16(p, static_cast<uint16_t>(v)); }

inline double get_le_double(const uint8_t* p) {
    uint64_t bits = get_le64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void put_le_double(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_le64(p, bits);
}

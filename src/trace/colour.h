// The colour and vector arithmetic from which shading is built. Every colour
// is a triple of signed 16-bit channels and every intermediate result is cut
// back to that width, so these rules fix the values a pixel finally gets.
#pragma once

#include <cmath>
#include <cstdint>

#include "field/values.h"

// Distance coefficient of rgb_attenuate, per scene unit: exactly the double
// with the bit pattern 3F1B255B95633A49, one unit in the last place above the
// double nearest to 0.0001035535. The factor is just over 2 at a distance of
// 4000 and about 4.1434 at 10000.
inline constexpr double ATTENUATION_RATE = 0x1.B255B95633A49p-14;

// The colour operations are defined here, inline: the tracer makes several
// at every level of every ray, and a call costs more than the operation.
namespace colour_detail {

// C++20 conversions to a narrower integer keep the low bits: the 16-bit wrap.
inline int16_t wrap16(int32_t v) { return static_cast<int16_t>(v); }

inline int16_t add_channel(int16_t a, int16_t b) { return wrap16(a + b); }

inline int16_t percent_channel(int16_t value, int16_t percent) {
    // |value x percent| <= 2^30, so the product itself never overflows.
    return static_cast<int16_t>(wrap16(value * percent) / 100);
}

// With f >= 1 the quotient lies within [-32768, 32767], so the conversion,
// which truncates toward zero, is always in range.
inline int16_t attenuate_channel(int16_t channel, double f) {
    return static_cast<int16_t>(static_cast<double>(channel) / f);
}

}  // namespace colour_detail

// Per channel the two's-complement sum kept to 16 bits: 32767 + 1 is -32768.
inline Rgb rgb_add(Rgb a, Rgb b) {
    using colour_detail::add_channel;
    return {add_channel(a.red, b.red), add_channel(a.green, b.green), add_channel(a.blue, b.blue)};
}

// True when all three channels are 0.
inline bool rgb_is_black(Rgb c) { return c.red == 0 && c.green == 0 && c.blue == 0; }

// Per channel value x percent: the product wraps to its low 16 bits (read as
// signed), then is divided by 100, truncating toward zero. 255 x 50 is 127;
// 400 x 100 wraps to -25536 and gives -255.
inline Rgb rgb_percent(Rgb value, Rgb percent) {
    using colour_detail::percent_channel;
    return {percent_channel(value.red, percent.red), percent_channel(value.green, percent.green),
            percent_channel(value.blue, percent.blue)};
}

// The colour dimmed by the distance d (scene units): each channel divided by
// f = (1 + ATTENUATION_RATE x d)^2, in double, truncated toward zero. The
// factor is never taken below 1, so a negative distance never brightens; a
// NaN distance gives a NaN factor, which counts as 1 too and leaves the colour
// as it is. A factor of at least 1 keeps every quotient inside 16 bits.
inline Rgb rgb_attenuate(Rgb colour, double d) {
    using colour_detail::attenuate_channel;
    double f = 1.0 + ATTENUATION_RATE * d;
    f = f * f;
    // Written as "not at least 1" so that a NaN factor is replaced as well.
    if (!(f >= 1.0)) f = 1.0;
    return {attenuate_channel(colour.red, f), attenuate_channel(colour.green, f),
            attenuate_channel(colour.blue, f)};
}

// v divided by its length, in place. A zero-length vector becomes (NaN, NaN,
// NaN), the IEEE quotient 0 / 0; a ray in such a direction meets nothing.
inline void vector_normalize(Vector& v) {
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v.x = v.x / len;
    v.y = v.y / len;
    v.z = v.z / len;
}

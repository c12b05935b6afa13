#include "trace/colour.h"

#include <cmath>
#include <cstdint>

namespace {

// C++20 conversions to a narrower integer keep the low bits: the 16-bit wrap.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(v); }

int16_t add_channel(int16_t a, int16_t b) { return wrap16(a + b); }

int16_t percent_channel(int16_t value, int16_t percent) {
    // |value x percent| <= 2^30, so the product itself never overflows.
    return static_cast<int16_t>(wrap16(value * percent) / 100);
}

// With f >= 1 the quotient lies within [-32768, 32767], so the conversion,
// which truncates toward zero, is always in range.
int16_t attenuate_channel(int16_t channel, double f) {
    return static_cast<int16_t>(static_cast<double>(channel) / f);
}

}  // namespace

Rgb rgb_add(Rgb a, Rgb b) {
    return {add_channel(a.red, b.red), add_channel(a.green, b.green), add_channel(a.blue, b.blue)};
}

bool rgb_is_black(Rgb c) { return c.red == 0 && c.green == 0 && c.blue == 0; }

Rgb rgb_percent(Rgb value, Rgb percent) {
    return {percent_channel(value.red, percent.red), percent_channel(value.green, percent.green),
            percent_channel(value.blue, percent.blue)};
}

Rgb rgb_attenuate(Rgb colour, double d) {
    double f = 1.0 + ATTENUATION_RATE * d;
    f = f * f;
    // Written as "not at least 1" so that a NaN factor is replaced as well.
    if (!(f >= 1.0)) f = 1.0;
    return {attenuate_channel(colour.red, f), attenuate_channel(colour.green, f),
            attenuate_channel(colour.blue, f)};
}

void vector_normalize(Vector& v) {
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v.x = v.x / len;
    v.y = v.y / len;
    v.z = v.z / len;
}

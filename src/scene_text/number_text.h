// The numbers of a scene text, one word each: doubles in decimal, colour
// channels as 16-bit integers, raw bytes in hexadecimal.
//
// A double is written in the shortest decimal form that reads back to the
// very same double, so that a text made from a field file carries every
// bit of it; what no decimal can say is written out: inf and -inf, and a
// NaN as "nan" (the one whose bits are 7ff8000000000000) or as
// "nan:" and its 16 hexadecimal digits (any other NaN, its sign and
// payload included).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The bits of the NaN that "nan" stands for.
inline constexpr uint64_t PLAIN_NAN_BITS = 0x7ff8000000000000;

// The word for value: "650", "-0", "0.1", "1e-7", "1.5e300", "inf",
// "nan:fff8000000000000". Plain decimals from 0.0001 up to below 1e16
// (in size), an exponent outside that.
std::string format_double(double value);

enum NumberTextStatus {
    NUMBER_TEXT_OK,
    NUMBER_TEXT_NOT_A_NUMBER,  // not written as the kind of number asked for
    NUMBER_TEXT_OUT_OF_RANGE,  // a number, but beyond what the value holds
};

// Reads a whole word as a double: an optional sign, digits with an
// optional point (".5" and "5." too), an optional exponent; or inf, -inf,
// nan, nan:HHHHHHHHHHHHHHHH (a NaN's bits, in either case). A decimal is
// rounded to the nearest double; one too large for a double, or one so
// small that it would read as zero without being zero, is out of range.
NumberTextStatus parse_double(std::string_view word, double* value);

// Reads a whole word as a colour channel: an optional sign and decimal
// digits, from -32768 to 32767. Anything else (a point, an exponent, a
// value beyond 16 bits) is refused, never wrapped or cut.
NumberTextStatus parse_channel(std::string_view word, int16_t* value);

// Lower-case hexadecimal, two digits a byte, in the order given.
std::string format_hex(const uint8_t* bytes, std::size_t count);

// Reads a word of hexadecimal digits (either case, two a byte) into at most
// room bytes; the number of bytes, or -1 when the word is not such a word
// (an odd number of digits, another character, more than room bytes).
int parse_hex(std::string_view word, uint8_t* bytes, int room);

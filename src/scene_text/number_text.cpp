/*
 * Converts doubles, 16-bit channels and raw bytes to words of text and back. The digits of a
 * double come from std::to_chars and std::from_chars; the code around those calls limits the
 * accepted spellings, tidies the exponent and carries the bits of a NaN, which no decimal can
 * express. The parsers for doubles and channels judge the whole word and write *value only on
 * success, so a refused word leaves the caller's value alone. parse_hex differs: it fills its
 * output as it goes.
 */
#include "scene_text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

// Copies the bytes because reading a double through an integer pointer would be undefined
// behaviour. The sign of a zero and the payload of a NaN stay visible this way.
uint64_t bits_of(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double from_bits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for any other character, so callers have to test the result before they shift it into a
// value.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The written exponent without its plus sign and leading zeros:
// "1e+21" becomes "1e21", "1e-07" becomes "1e-7".
std::string tidy_exponent(std::string text) {
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e + 1);
    std::size_t at = e + 1;
    if (text[at] == '-') mantissa += '-';
    // The loop below stops one short of the end, so an exponent of zeros alone keeps a digit:
    // "1e+00" would become "1e0", not "1e".
    if (text[at] == '+' || text[at] == '-') ++at;
    while (at + 1 < text.size() && text[at] == '0') ++at;
    return mantissa + text.substr(at);
}

// Whether word is a decimal as this format writes one: [+-] digits [. digits]
// or [+-] . digits, then [eE [+-] digits].
bool is_decimal(std::string_view word) {
    std::size_t at = 0;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
    // Counts the digits on both sides of the point together, which lets ".5" and "5." pass while
    // "." and a lone sign fail.
    std::size_t digits = 0;
    while (at < word.size() && is_digit(word[at])) ++at, ++digits;
    if (at < word.size() && word[at] == '.') {
        ++at;
        while (at < word.size() && is_digit(word[at])) ++at, ++digits;
    }
    if (digits == 0) return false;
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        ++at;
        if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
        std::size_t exponent = 0;
        while (at < word.size() && is_digit(word[at])) ++at, ++exponent;
        if (exponent == 0) return false;
    }
    // Leftover characters refuse the word: in "1.2.3" the scan stops at the second point.
    return at == word.size();
}

// Whether the decimal's digits are all zeros: such a decimal is zero, never
// a value too small to hold.
bool is_zero_decimal(std::string_view word) {
    for (char c : word) {
        // Digits of the exponent do not count: "0e999" is zero although its exponent is not.
        if (c == 'e' || c == 'E') break;
        if (is_digit(c) && c != '0') return false;
    }
    return true;
}

}  // namespace

std::string format_double(double value) {
    const uint64_t bits = bits_of(value);
    if (std::isnan(value)) {
        // Compares bits, not just NaN-ness, so a NaN that differs only in its sign bit still gets
        // the long form.
        if (bits == PLAIN_NAN_BITS) return "nan";
        char hex[17];
        // Takes four bits at a time from the top: i = 0 shifts by 60, i = 15 by 0.
        for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[(bits >> (60 - 4 * i)) & 0xF];
        hex[16] = '\0';
        return std::string("nan:") + hex;
    }
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Each form, fixed or scientific, is the shortest of its kind that
    // reads back to the same double.
    char text[400];
    const double size = std::fabs(value);
    // Zero is named apart because it lies below 1e-4 and would otherwise be written with an
    // exponent.
    const bool plain = size == 0 || (size >= 1e-4 && size < 1e16);
    // With no precision given, to_chars picks the fewest digits that read back exactly. It writes
    // no terminating zero, so the string is built up to r.ptr.
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    return tidy_exponent(std::string(text, r.ptr));
}

NumberTextStatus parse_double(std::string_view word, double* value) {
    if (word == "inf" || word == "+inf" || word == "-inf") {
        *value = word[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return NUMBER_TEXT_OK;
    }
    if (word == "nan") {
        *value = from_bits(PLAIN_NAN_BITS);
        return NUMBER_TEXT_OK;
    }
    // substr shortens its count to fit, so a word of under four characters simply compares
    // unequal.
    if (word.substr(0, 4) == "nan:") {
        const std::string_view hex = word.substr(4);
        // Exactly 16 digits fill the 64 bits, so the shifts below neither lose a digit nor leave a
        // gap.
        if (hex.size() != 16) return NUMBER_TEXT_NOT_A_NUMBER;
        uint64_t bits = 0;
        for (char c : hex) {
            const int v = hex_value(c);
            if (v < 0) return NUMBER_TEXT_NOT_A_NUMBER;
            bits = (bits << 4) | static_cast<uint64_t>(v);
        }
        const double nan = from_bits(bits);
        // Bits of any other double are no NaN: that double has its decimal.
        if (!std::isnan(nan)) return NUMBER_TEXT_NOT_A_NUMBER;
        *value = nan;
        return NUMBER_TEXT_OK;
    }
    // Has to come before from_chars, which by itself also takes spellings such as "infinity". It
    // also refuses the empty word, which makes word[0] below valid.
    if (!is_decimal(word)) return NUMBER_TEXT_NOT_A_NUMBER;
    // from_chars takes no plus sign.
    const std::string_view digits = word[0] == '+' ? word.substr(1) : word;
    double read = 0;
    const std::from_chars_result r = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                     read, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return NUMBER_TEXT_OUT_OF_RANGE;
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        return NUMBER_TEXT_NOT_A_NUMBER;
    }
    // A decimal that is not zero and yet reads as zero is too small.
    if (read == 0 && !is_zero_decimal(digits)) return NUMBER_TEXT_OUT_OF_RANGE;
    *value = read;
    return NUMBER_TEXT_OK;
}

NumberTextStatus parse_channel(std::string_view word, int16_t* value) {
    std::size_t at = 0;
    bool negative = false;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
    if (at == word.size()) return NUMBER_TEXT_NOT_A_NUMBER;
    long magnitude = 0;
    bool beyond = false;
    for (; at < word.size(); ++at) {
        if (!is_digit(word[at])) return NUMBER_TEXT_NOT_A_NUMBER;
        // Once beyond is set the sum stops growing, so a word of any length cannot overflow it;
        // the largest it reaches is 327689. The loop still runs on, so that "99999x" is reported
        // as not a number instead of out of range.
        if (!beyond) magnitude = magnitude * 10 + (word[at] - '0');
        if (magnitude > 32768) beyond = true;
    }
    // The negative side reaches one further: a magnitude of 32768 is accepted for "-32768" and
    // refused for "32768".
    if (beyond || magnitude > (negative ? 32768 : 32767)) return NUMBER_TEXT_OUT_OF_RANGE;
    *value = static_cast<int16_t>(negative ? -magnitude : magnitude);
    return NUMBER_TEXT_OK;
}

// The high half of each byte goes first, the order parse_hex expects. A count of 0 gives the empty
// word, which parse_hex refuses.
std::string format_hex(const uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "0123456789abcdef"[bytes[i] >> 4];
        text += "0123456789abcdef"[bytes[i] & 0xF];
    }
    return text;
}

int parse_hex(std::string_view word, uint8_t* bytes, int room) {
    if (word.empty() || word.size() % 2 != 0) return -1;
    const std::size_t count = word.size() / 2;
    if (count > static_cast<std::size_t>(room)) return -1;
    for (std::size_t i = 0; i < count; ++i) {
        const int high = hex_value(word[2 * i]);
        const int low = hex_value(word[2 * i + 1]);
        // Pairs ahead of the bad one are already stored by now, so after -1 the contents of bytes
        // are not to be used.
        if (high < 0 || low < 0) return -1;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return static_cast<int>(count);
}

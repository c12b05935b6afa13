/*
 * Tests the number words against fixed tables and by round trips. Doubles are compared by their
 * bits, because == would take -0 for 0 and would fail for every NaN. The tables pin exact
 * spellings, limits and the kind of refusal, while a long run of generated bit patterns looks for
 * values the tables do not name. Refused doubles and channels are also checked to leave the target
 * as it was.
 */
#include "scene_text/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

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

// Each row is checked both ways, from bits to word and from the word back to the same bits. The
// rows around 1e-4 and 1e16 pin the switch between plain and exponent form: doubles near 1e16 are
// 2 apart below it, so 9999999999999998 is the last one still written plainly.
TEST(NumberText, DoublesInTheirShortestWords) {
    const struct {
        uint64_t bits;
        const char* word;
    } cases[] = {
        {bits_of(650), "650"},
        {bits_of(-1100), "-1100"},
        {bits_of(0.0), "0"},
        {bits_of(-0.0), "-0"},
        {bits_of(0.1), "0.1"},
        {bits_of(1.0 / 3), "0.3333333333333333"},
        {bits_of(123456.789), "123456.789"},
        // Plain from 0.0001 up to below 1e16, an exponent beyond.
        {bits_of(1e-4), "0.0001"},
        {bits_of(9.5e-5), "9.5e-5"},
        {bits_of(-1e-7), "-1e-7"},
        {bits_of(9999999999999998.0), "9999999999999998"},
        {bits_of(1e16), "1e16"},
        {bits_of(1.5e300), "1.5e300"},
        {bits_of(DBL_MAX), "1.7976931348623157e308"},
        {bits_of(5e-324), "5e-324"},  // the least subnormal
        {bits_of(INFINITY), "inf"},
        {bits_of(-INFINITY), "-inf"},
        // The NaN of "nan", and every other one by its bits.
        {0x7ff8000000000000, "nan"},
        {0xfff8000000000000, "nan:fff8000000000000"},
        {0x7ff0000000000001, "nan:7ff0000000000001"},
        {0x7fffffffffffffff, "nan:7fffffffffffffff"},
    };
    for (const auto& c : cases) {
        // Adds the word to any failure message, as the loop gives all rows the same source line.
        SCOPED_TRACE(c.word);
        EXPECT_EQ(format_double(from_bits(c.bits)), c.word);
        double read = 0;
        // An assertion that ends the test, since after a refusal read would still be 0 and the
        // comparison below would mislead.
        ASSERT_EQ(parse_double(c.word, &read), NUMBER_TEXT_OK);
        EXPECT_EQ(bits_of(read), c.bits);
    }
}

// Covers spellings that format_double does not produce but a person may write, and tells the two
// refusals apart: a malformed word against a well-formed number that no double can hold.
TEST(NumberText, WordsReadAsDoubles) {
    const struct {
        const char* word;
        NumberTextStatus status;
        uint64_t bits;  // with NUMBER_TEXT_OK
    } cases[] = {
        {"+650", NUMBER_TEXT_OK, bits_of(650)},
        {".5", NUMBER_TEXT_OK, bits_of(0.5)},
        {"5.", NUMBER_TEXT_OK, bits_of(5)},
        {"-.25e1", NUMBER_TEXT_OK, bits_of(-2.5)},
        {"1E3", NUMBER_TEXT_OK, bits_of(1000)},
        {"1e+3", NUMBER_TEXT_OK, bits_of(1000)},
        {"0.30000000000000004", NUMBER_TEXT_OK, bits_of(0.1 + 0.2)},
        {"0e999", NUMBER_TEXT_OK, bits_of(0.0)},
        {"-0.000e-500", NUMBER_TEXT_OK, bits_of(-0.0)},
        {"+inf", NUMBER_TEXT_OK, bits_of(INFINITY)},
        {"nan:7FF0000000000001", NUMBER_TEXT_OK, 0x7ff0000000000001},
        // Written as no number of a scene text.
        {"", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"-", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {".", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"e5", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"1e", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"1e+", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"--1", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"1,5", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"1.2.3", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"0x10", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"infinity", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"NaN", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"nan:7ff", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"nan:3ff0000000000000", NUMBER_TEXT_NOT_A_NUMBER, 0},  // the bits of 1.0
        {"nan:7ff000000000000g", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"\xe2\x88\x92"
         "200",
         NUMBER_TEXT_NOT_A_NUMBER, 0},  // a typographic minus
        // Beyond a double, or so small it would be a silent zero.
        {"1e400", NUMBER_TEXT_OUT_OF_RANGE, 0},
        {"-1e400", NUMBER_TEXT_OUT_OF_RANGE, 0},
        {"1e-400", NUMBER_TEXT_OUT_OF_RANGE, 0},
        {"2e-324", NUMBER_TEXT_OUT_OF_RANGE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // No row reads as -7, so finding it afterwards shows that parse_double did not write.
        double read = -7;
        EXPECT_EQ(parse_double(c.word, &read), c.status);
        if (c.status == NUMBER_TEXT_OK) {
            // Comparing bits makes "-0.000e-500" prove that the sign of the zero is kept.
            EXPECT_EQ(bits_of(read), c.bits);
        } else {
            EXPECT_EQ(read, -7);
        }
    }
}

TEST(NumberText, EveryDoubleReadsBackFromItsWord) {
    // Any 64 bits, and those of the kinds that are hard to get right.
    std::mt19937_64 random(16);
    // Both zeros, the least and the greatest subnormal, the least normal and the greatest finite
    // double: the edges where the exponent or the digits change their kind.
    std::vector<uint64_t> patterns = {
        0, 0x8000000000000000, 1, 0x000fffffffffffff, 0x0010000000000000, 0x7fefffffffffffff};
    // Raw bits reach every exponent evenly. About one pattern in 2048 has the exponent of a NaN or
    // infinity, so roughly a hundred of these go through the "nan:" form. The fixed seed gives the
    // same patterns in each run, so a failure can be repeated.
    for (int i = 0; i < 200000; ++i) patterns.push_back(random());
    // The remainder is cast to int before 10000 is taken off, because the unsigned subtraction
    // would wrap; the range is -10000 to 10000.
    for (int i = 0; i < 20000; ++i) {
        // Small integers and short decimals, as scenes hold them.
        patterns.push_back(
            bits_of(static_cast<double>(static_cast<int>(random() % 20001) - 10000)));
        // Hundredths from 0 to 999.99: 12345 becomes 123.45, which has no exact binary form.
        patterns.push_back(bits_of(static_cast<double>(random() % 100000) / 100));
    }
    for (uint64_t bits : patterns) {
        const std::string word = format_double(from_bits(bits));
        double read = 0;
        // Stops at the first failure, which keeps one mistake from printing thousands of messages;
        // the word is added to show which value it was.
        ASSERT_EQ(parse_double(word, &read), NUMBER_TEXT_OK) << word;
        ASSERT_EQ(bits_of(read), bits) << word;
    }
}

// The rows just past the limits would turn into plausible values if they wrapped: 65536 would
// become 0 and 32768 would become -32768.
TEST(NumberText, WordsReadAsChannels) {
    const struct {
        const char* word;
        NumberTextStatus status;
        int value;
    } cases[] = {
        {"0", NUMBER_TEXT_OK, 0},
        {"100", NUMBER_TEXT_OK, 100},
        {"+5", NUMBER_TEXT_OK, 5},
        {"007", NUMBER_TEXT_OK, 7},
        {"-0", NUMBER_TEXT_OK, 0},
        {"32767", NUMBER_TEXT_OK, 32767},
        {"-32768", NUMBER_TEXT_OK, -32768},
        // Beyond 16 bits: never wrapped.
        {"32768", NUMBER_TEXT_OUT_OF_RANGE, 0},
        {"-32769", NUMBER_TEXT_OUT_OF_RANGE, 0},
        {"65536", NUMBER_TEXT_OUT_OF_RANGE, 0},
        {"99999999999999999999999", NUMBER_TEXT_OUT_OF_RANGE, 0},
        // No integer: never cut to one.
        {"", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"-", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"1.0", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"1e2", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"0x10", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"5a", NUMBER_TEXT_NOT_A_NUMBER, 0},
        {"+-5", NUMBER_TEXT_NOT_A_NUMBER, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        int16_t read = -7;
        EXPECT_EQ(parse_channel(c.word, &read), c.status);
        // Checks both outcomes at once: the expected value after success, the untouched -7 after a
        // refusal.
        EXPECT_EQ(read, c.status == NUMBER_TEXT_OK ? c.value : -7);
    }
}

TEST(NumberText, BytesInHexadecimal) {
    const uint8_t bytes[] = {0x00, 0xab, 0xff, 0x10};
    EXPECT_EQ(format_hex(bytes, 4), "00abff10");
    uint8_t read[4] = {};
    // Mixed case is accepted on reading, though format_hex writes lower case only.
    EXPECT_EQ(parse_hex("00ABff10", read, 4), 4);
    EXPECT_EQ(std::memcmp(read, bytes, 4), 0);
    // A word shorter than the room is fine; the result says how many bytes were filled.
    EXPECT_EQ(parse_hex("00ab", read, 4), 2);
    // Each refusal has its row: no digits, an odd length (the blank makes "00ab ff" seven
    // characters), characters that are no digits, and five bytes for a room of four.
    for (const char* bad : {"", "0", "abc", "zz", "0x10", "00ab ff", "0011223344"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parse_hex(bad, read, 4), -1);
    }
}

}  // namespace

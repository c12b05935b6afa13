#include "terminal/console.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

struct DoubleCase {
    const char* input;
    bool converted;
    double value;      // what the field holds afterwards (it starts at 7)
    const char* rest;  // what stays pending for the next read
};

TEST(AnswerRead, DoubleConversions) {
    const DoubleCase cases[] = {
        // plain numbers, with the white space before them skipped
        {"1.5", true, 1.5, ""},
        {"  \n\t-2", true, -2.0, ""},
        {"+3e2 x", true, 300.0, " x"},
        {".25\n", true, 0.25, "\n"},
        {"5.", true, 5.0, ""},
        {"1E-3", true, 0.001, ""},
        // the longest prefix that is a number; the rest stays pending
        {"12abc", true, 12.0, "abc"},
        {"1e+", true, 1.0, "e+"},
        {"1.5.5", true, 1.5, ".5"},
        // no number: nothing is consumed and the field keeps its value
        {"abc", false, 7.0, "abc"},
        {"-x", false, 7.0, "-x"},
        {".", false, 7.0, "."},
        {"inf", false, 7.0, "inf"},
        {"", false, 7.0, ""},
        {"   ", false, 7.0, ""},
        // too large for a double
        {"1e999", true, HUGE_VAL, ""},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.input);
        AnswerStream in = answer_stream_from_text(c.input);
        double value = 7.0;
        EXPECT_EQ(answer_read_double(in, value), c.converted);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(in.buffer.substr(in.pos), c.rest);
    }
}

TEST(AnswerRead, DoubleRoundsLikeTheCompiler) {
    AnswerStream in = answer_stream_from_text("0.1 2000.0 -1000 0.0001035535");
    double a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(answer_read_doubles(in, &a, &b, &c), 3);
    ASSERT_TRUE(answer_read_double(in, d));
    EXPECT_EQ(a, 0.1);
    EXPECT_EQ(b, 2000.0);
    EXPECT_EQ(c, -1000.0);
    EXPECT_EQ(d, 0.0001035535);
}

struct IntCase {
    const char* input;
    bool converted;
    int16_t value;  // the field starts at 99
};

TEST(AnswerRead, Int16KeepsTheLow16Bits) {
    const IntCase cases[] = {
        {"0", true, 0},           {"255", true, 255},
        {"-7", true, -7},         {"+12", true, 12},
        {"32767", true, 32767},   {"32768", true, -32768},
        {"-32768", true, -32768}, {"-32769", true, 32767},
        {"65536", true, 0},       {"70000", true, 4464},
        {"-70000", true, -4464},  {"123456789012345678901234567890", true, 2770},
        {"1.5", true, 1},         {"x1", false, 99},
        {"-", false, 99},         {"", false, 99},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.input);
        AnswerStream in = answer_stream_from_text(c.input);
        int16_t value = 99;
        EXPECT_EQ(answer_read_int16(in, value), c.converted);
        EXPECT_EQ(value, c.value);
    }
}

TEST(AnswerRead, ItemsAreOneStreamAcrossLines) {
    // Four numbers at a three-number prompt: the fourth answers the next one.
    AnswerStream in = answer_stream_from_text("1 2\n3 4\n5 6\n");
    int16_t r = 0, g = 0, b = 0;
    EXPECT_EQ(answer_read_int16s(in, &r, &g, &b), 3);
    EXPECT_EQ((std::array<int16_t, 3>{r, g, b}), (std::array<int16_t, 3>{1, 2, 3}));
    EXPECT_EQ(answer_read_int16s(in, &r, &g, &b), 3);
    EXPECT_EQ((std::array<int16_t, 3>{r, g, b}), (std::array<int16_t, 3>{4, 5, 6}));
}

TEST(AnswerRead, FailedConversionStopsItsReadAndStaysPending) {
    AnswerStream in = answer_stream_from_text("1 abc 3\nname.dat\n");
    double x = 10, y = 20, z = 30;
    EXPECT_EQ(answer_read_doubles(in, &x, &y, &z), 1);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 20.0);
    EXPECT_EQ(z, 30.0);
    // Every following number read meets the text first and stops at once...
    int16_t r = 5, g = 6, b = 7;
    EXPECT_EQ(answer_read_int16s(in, &r, &g, &b), 0);
    EXPECT_EQ(r, 5);
    // ... until a word read takes it.
    std::string word;
    ASSERT_TRUE(answer_read_word(in, word));
    EXPECT_EQ(word, "abc");
    EXPECT_EQ(answer_read_int16s(in, &r, &g, &b), 1);
    EXPECT_EQ(r, 3);
    ASSERT_TRUE(answer_read_word(in, word));
    EXPECT_EQ(word, "name.dat");
}

TEST(AnswerRead, EndOfInputFailsEveryRead) {
    AnswerStream in = answer_stream_from_text("4");
    double x = 0, y = 8, z = 9;
    EXPECT_EQ(answer_read_doubles(in, &x, &y, &z), 1);
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, 8.0);
    std::string word = "kept";
    EXPECT_FALSE(answer_read_word(in, word));
    EXPECT_EQ(word, "kept");
    EXPECT_TRUE(in.ended);
}

TEST(AnswerRead, WordIsOneRunOfNonBlanks) {
    std::string long_name(300, 'n');
    AnswerStream in = answer_stream_from_text("  my file.fld\n" + long_name + " ");
    std::string word;
    ASSERT_TRUE(answer_read_word(in, word));
    EXPECT_EQ(word, "my");
    ASSERT_TRUE(answer_read_word(in, word));
    EXPECT_EQ(word, "file.fld");
    ASSERT_TRUE(answer_read_word(in, word));
    EXPECT_EQ(word, long_name);
}

TEST(AnswerRead, ReadsFromADescriptorAcrossChunks) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A number split between two writes is still one number.
    ASSERT_EQ(write(fds[1], "12", 2), 2);
    AnswerStream in{fds[0], {}, 0, false};
    ASSERT_EQ(write(fds[1], "34 5\n", 5), 5);
    close(fds[1]);
    int16_t a = 0, b = 0, c = 0;
    EXPECT_EQ(answer_read_int16s(in, &a, &b, &c), 2);
    EXPECT_EQ(a, 1234);
    EXPECT_EQ(b, 5);
    EXPECT_TRUE(in.ended);
    close(fds[0]);
}

}  // namespace

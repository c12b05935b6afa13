/*
 * Checks line editing, line ends and echo against a termios built in memory, so no real terminal
 * is needed. line_mode() supplies the usual settings, and tests that need others change their own
 * copy.
 */
#include "terminal/typed_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The usual line mode of a terminal: erase DEL, kill Ctrl-U, end of input
// Ctrl-D, no extra line ends, UTF-8 input.
struct termios line_mode() {
    // Zeroed first, so VEOL and VEOL2 stay 0, which means switched off on Linux.
    struct termios modes {};
    modes.c_iflag = ICRNL | IUTF8;
    modes.c_lflag = ICANON | ECHO;
    modes.c_cc[VERASE] = 0x7F;
    modes.c_cc[VKILL] = 0x15;
    modes.c_cc[VEOF] = 0x04;
    return modes;
}

TEST(TypedLine, EditedAsTheLineModeWould) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
        bool end_of_input;
    } cases[] = {
        {"a whole line", "1 2 3\n", "1 2 3\n", false},
        {"no line end yet", "scen", "scen", false},
        {"erase",
         "12\x7f"
         "3\n",
         "13\n", false},
        {"erase at the start does nothing",
         "\x7f\x7f"
         "5\n",
         "5\n", false},
        {"erase takes a whole UTF-8 character", "f\xc3\xa9\x7fo\n", "fo\n", false},
        {"kill", "wrong\x15right\n", "right\n", false},
        {"end of input after text ends the line without a line end", "12\x04", "12", false},
        {"end of input at the start", "\x04", "", true},
        {"end of input after an erased line", "ab\x15\x04", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // After "ab", kill and end of input, the edited text is empty again, so end_of_input is
        // true although bytes came before.
        TypedLine line = typed_line_edit(c.bytes, line_mode());
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.end_of_input, c.end_of_input);
    }
}

TEST(TypedLine, WithoutTheLineModeNothingIsEdited) {
    struct termios modes = line_mode();
    // The control characters stay set, so this shows that clearing ICANON alone turns them into
    // plain bytes.
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    TypedLine line = typed_line_edit("1\x7f\x04\x15\n", modes);
    EXPECT_EQ(line.text, "1\x7f\x04\x15\n");
    EXPECT_FALSE(line.end_of_input);
    EXPECT_TRUE(typed_line_ends('\n', modes));
    EXPECT_FALSE(typed_line_ends(0x04, modes));
}

TEST(TypedLine, LineEnds) {
    struct termios modes = line_mode();
    // Only VEOL is named; VEOL2 is still 0, and the 0x00 case checks that a NUL byte does not
    // match it. '\r' ends nothing either, as ICRNL is not applied here.
    modes.c_cc[VEOL] = '@';
    const struct {
        unsigned char byte;
        bool ends;
    } cases[] = {
        {'\n', true}, {0x04, true}, {'@', true}, {'\r', false}, {'a', false}, {0x00, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(typed_line_ends(c.byte, modes), c.ends);
    }
}

TEST(TypedLine, EchoLeavesControlCharactersOut) {
    EXPECT_EQ(typed_line_echo("scenes/mirror.fld\n"), "scenes/mirror.fld\n");
    // Just the ESC byte of the escape sequence goes, so its printable rest "[2J" remains; DEL goes
    // too, while the UTF-8 bytes C3 A9 are kept.
    EXPECT_EQ(typed_line_echo("a\tb\x1b[2Jc\x7f\xc3\xa9\n"), "a\tb[2Jc\xc3\xa9\n");
}

}  // namespace

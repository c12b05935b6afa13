/*
 * Feeds byte strings to the reply filter and checks both of its outputs: the bytes left over as
 * keys and the facts taken from replies. Most tests go through filter(), which runs a new
 * ReplyFilter over one input, cut into pieces if asked, and describe(), which turns the collected
 * facts into one string. The table covers inputs given in one piece. The later tests cover input
 * that stops inside a sequence, where the expecting flag and the state reached decide whether held
 * bytes wait or go out as keys.
 */
#include "terminal/terminal_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What one run leaves behind; expecting is the flag as it stands after the last piece.
struct Result {
    std::string keys;
    TerminalReplies replies;
    bool expecting;
};

// Feeds the input in pieces of the given lengths (the rest in one piece).
Result filter(const std::string& input, bool expecting, std::vector<std::size_t> pieces = {}) {
    ReplyFilter f;
    f.expecting = expecting;
    std::deque<unsigned char> keys;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t at = 0;
    for (std::size_t n : pieces) {
        reply_filter_input(f, bytes + at, n, keys);
        at += n;
    }
    // This call is made even when the pieces have used up the input. Its length is then 0, which
    // still hands on a held start such as a lone ESC if no reply is expected. The pieces must not
    // add up to more than the input, because the unsigned subtraction would wrap.
    reply_filter_input(f, bytes + at, input.size() - at, keys);
    return {std::string(keys.begin(), keys.end()), f.replies, f.expecting};
}

// The facts of a reply as text, to compare in one line.
std::string describe(const TerminalReplies& r) {
    // The order of the facts is fixed, whatever order the replies came in: device attributes are
    // printed first even when they arrived last.
    std::string s;
    if (r.device_attributes) {
        s += "da";
        // The filter leaves out the first parameter, so 62;22 prints as "da 22;" and a bare 62 as
        // "da;".
        for (int a : r.attributes) s += " " + std::to_string(a);
        s += ";";
    }
    if (!r.version.empty()) s += "version " + r.version + ";";
    if (r.sixel_max_width != 0) {
        s += "sixel " + std::to_string(r.sixel_max_width) + "x" +
             std::to_string(r.sixel_max_height) + ";";
    }
    // Width is printed first although the reply sends the height first: 6;20;10 gives "cell
    // 10x20;".
    if (r.cell_width != 0) {
        s += "cell " + std::to_string(r.cell_width) + "x" + std::to_string(r.cell_height) + ";";
    }
    if (r.text_width != 0) {
        s += "text " + std::to_string(r.text_width) + "x" + std::to_string(r.text_height) + ";";
    }
    if (r.direct_colour) s += "24-bit;";
    if (r.kitty_answered) s += r.kitty_ok ? "kitty ok;" : "kitty refused;";
    return s;
}

TEST(ReplyFilter, RepliesAreTakenOutKeysPassOn) {
    const struct {
        const char* name;
        std::string input;
        // Matters for inputs that end inside a sequence: with false a lone ESC or ESC P comes out
        // as keys at the end of the call, with true it would stay held.
        bool expecting;
        std::string keys;
        // Empty facts together with empty keys mean that the sequence was taken out but set
        // nothing, as for 8;24;80t.
        std::string facts;
    } cases[] = {
        // Keys alone.
        {"letters", "abc", false, "abc", ""},
        {"arrow", "\x1b[A", false, "\x1b[A", ""},
        {"function key", "\x1b[15~", false, "\x1b[15~", ""},
        {"ctrl arrow", "\x1b[1;5A", false, "\x1b[1;5A", ""},
        {"shift F3 ends in R", "\x1b[1;2R", false, "\x1b[1;2R", ""},
        {"alt x", "\x1bx", false, "\x1bx", ""},
        {"escape key", "\x1b", false, "\x1b", ""},
        {"escape twice", "\x1b\x1b", false, "\x1b\x1b", ""},
        {"alt shift P", "\x1bP", false, "\x1bP", ""},
        {"alt shift P then x", "\x1bPx", false, "\x1bPx", ""},
        {"alt underscore then x", "\x1b_x", false, "\x1b_x", ""},
        // Replies alone.
        {"device attributes", "\x1b[?62;22c", true, "", "da 22;"},
        {"sixels", "\x1b[?64;1;2;4;6;9;15;18;21;22c", true, "", "da 1 2 4 6 9 15 18 21 22;"},
        {"tmux", "\x1b[?1;2c", true, "", "da 2;"},
        {"version", "\x1bP>|XTerm(379)\x1b\\", false, "", "version XTerm(379);"},
        {"version ended by BEL", "\x1bP>|tmux 3.3a\x07", false, "", "version tmux 3.3a;"},
        {"sixel size", "\x1b[?2;0;1000;1000S", false, "", "sixel 1000x1000;"},
        {"sixel size refused", "\x1b[?2;3;0S", false, "", ""},
        {"cell size", "\x1b[6;20;10t", false, "", "cell 10x20;"},
        {"text area", "\x1b[4;700;800t", false, "", "text 800x700;"},
        {"other window report", "\x1b[8;24;80t", false, "", ""},
        // The rendition asked back, in either notation: the colour kept,
        // or not (reduced to the palette), or the question not understood.
        {"colour kept", "\x1bP1$r0;48:2::1:2:3m\x1b\\", false, "", "24-bit;"},
        {"colour kept, semicolons", "\x1bP1$r48;2;1;2;3m\x1b\\", false, "", "24-bit;"},
        {"colour reduced", "\x1bP1$r0;48;5;16m\x1b\\", false, "", ""},
        {"another colour", "\x1bP1$r48;2;1;2;4m\x1b\\", false, "", ""},
        {"question refused", "\x1bP0$r\x1b\\", false, "", ""},
        {"kitty ok", "\x1b_Gi=31;OK\x1b\\", false, "", "kitty ok;"},
        {"kitty refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", false, "", "kitty refused;"},
        {"kitty, another id", "\x1b_Gi=7;OK\x1b\\", false, "", ""},
        {"mode report", "\x1b[?2026;2$y", false, "", ""},
        // Mixed.
        {"keys around a reply", "x\x1b[?62;22cy", true, "xy", "da 22;"},
        {"escape key before a reply", "\x1b\x1b[?62c", true, "\x1b", "da;"},
        {"all replies with a key",
         "\x1bP>|XTerm(379)\x1b\\k\x1b[?2;0;1000;1000S\x1b[6;17;9t\x1b[?64;4c", true, "k",
         "da 4;version XTerm(379);sixel 1000x1000;cell 9x17;"},
        {"kitty then attributes", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", true, "", "da 4;kitty ok;"},
        // Broken replies do not swallow the keys after them.
        {"reply cut by a key", "\x1b[?62;\x03z", false, "\x03z", ""},
        {"string cut by escape", "\x1b_Gi=31;OK\x1bZq", false, "\x1bZq", ""},
        {"overlong string", "\x1b_G" + std::string(600, 'a') + "\x1b\\q", false,
         std::string(91, 'a') + "\x1b\\q", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = filter(c.input, c.expecting);
        EXPECT_EQ(r.keys, c.keys);
        EXPECT_EQ(describe(r.replies), c.facts);
    }
}

TEST(ReplyFilter, AttributesEndTheExpectation) {
    EXPECT_TRUE(filter("\x1bP>|XTerm(379)\x1b\\", true).expecting);
    EXPECT_FALSE(filter("\x1b[?62c", true).expecting);
}

TEST(ReplyFilter, SplitAnywhereWhileExpecting) {
    // A reply split across reads at any byte is still a reply, and the
    // keys among the replies come out in order.
    const std::string input =
        "a\x1bP>|XTerm(379)\x1b\\\x1b[A\x1b_Gi=31;OK\x1b\\b\x1b[6;20;10t\x1b[?2;0;800;600S\x1b[?"
        "62;4c";
    const std::string facts = "da 4;version XTerm(379);sixel 800x600;cell 10x20;kitty ok;";
    for (std::size_t first = 0; first <= input.size(); ++first) {
        // The first cut falls at every byte, both ends included; the second moves in steps of 7
        // from there, starting with an empty piece.
        for (std::size_t second = 0; first + second <= input.size(); second += 7) {
            SCOPED_TRACE(std::to_string(first) + " " + std::to_string(second));
            Result r = filter(input, true, {first, second});
            EXPECT_EQ(r.keys, "a\x1b[Ab");
            EXPECT_EQ(describe(r.replies), facts);
        }
    }
}

TEST(ReplyFilter, HeldEscapeIsHandedOnOnceNoReplyIsExpected) {
    ReplyFilter f;
    f.expecting = true;
    std::deque<unsigned char> keys;
    const unsigned char escape = 0x1b;
    reply_filter_input(f, &escape, 1, keys);
    EXPECT_TRUE(keys.empty());  // may be the start of a reply
    f.expecting = false;
    // With length 0 the null pointer is never read; the call only lets the filter act on the
    // changed flag.
    reply_filter_input(f, nullptr, 0, keys);
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "\x1b");
}

TEST(ReplyFilter, LateReplySplitAfterItsStartIsStillTakenOut) {
    // Once "ESC [ ?" or "ESC _ G" has come, the rest of a reply is waited
    // for even when no reply is expected.
    Result r = filter("\x1b_Gi=31;OK\x1b\\\x1b[?62c", false, {4, 11});
    // The cuts fall after "ESC _ G i" and, 11 bytes on, after "ESC [ ?", so neither leaves a state
    // that is flushed as keys.
    EXPECT_EQ(r.keys, "");
    EXPECT_EQ(describe(r.replies), "da;kitty ok;");
}

}  // namespace

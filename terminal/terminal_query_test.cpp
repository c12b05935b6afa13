/*
 * Checks the choice of encoding, the exact query bytes and the detection of a multiplexer. The
 * first two tests work on replies and environments built by hand, so they need no terminal. The
 * last one changes the variables of the test process itself and reads them back through
 * terminal_environment.
 */
#include "terminal/terminal_query.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

// Replies of a terminal that answered the device attributes; fields not set here keep their
// defaults. A kitty_ok of false stands for a query that got no answer, not for a refusal.
TerminalReplies replies_with(std::vector<int> attributes, bool kitty_ok = false,
                             const char* version = "") {
    TerminalReplies r;
    r.device_attributes = true;
    r.attributes = std::move(attributes);
    r.kitty_answered = kitty_ok;
    r.kitty_ok = kitty_ok;
    r.version = version;
    return r;
}

// Rows with two hints at once fix the order of preference: attribute 4 with kitty_ok gives KITTY,
// but attribute 4 under iTerm.app gives SIXELS.
TEST(ChooseEncoding, FromRepliesAndEnvironment) {
    const TerminalEnvironment xterm{"xterm-256color", "", "", false};
    const TerminalEnvironment kitty{"xterm-kitty", "", "", false};
    const TerminalEnvironment iterm{"xterm-256color", "iTerm.app", "iTerm2", false};
    const TerminalEnvironment lc_iterm{"xterm-256color", "", "iTerm2", false};
    const TerminalEnvironment tmux{"tmux-256color", "tmux", "", true};
    // Inside tmux the variables of the outer terminal can still be set. The multiplexer flag must
    // outweigh them, so this one ends in SYMBOLS despite LC_TERMINAL.
    const TerminalEnvironment tmux_in_iterm{"screen-256color", "tmux", "iTerm2", true};
    const TerminalEnvironment tmux_in_kitty{"xterm-kitty", "", "", true};
    const struct {
        const char* name;
        TerminalReplies replies;
        TerminalEnvironment environment;
        Encoding expected;
    } cases[] = {
        {"plain xterm", replies_with({1, 2, 6, 22}), xterm, Encoding::SYMBOLS},
        {"xterm -ti vt340", replies_with({1, 2, 4, 6, 22}), xterm, Encoding::SIXELS},
        {"no answer at all", TerminalReplies{}, xterm, Encoding::SYMBOLS},
        {"kitty query ok", replies_with({1, 2}, true), xterm, Encoding::KITTY},
        {"kitty by TERM", replies_with({1, 2}), kitty, Encoding::KITTY},
        {"kitty before sixels", replies_with({4}, true), xterm, Encoding::KITTY},
        {"iTerm2 by environment", replies_with({1, 2}), iterm, Encoding::ITERM2},
        {"iTerm2 by LC_TERMINAL", replies_with({1, 2}), lc_iterm, Encoding::ITERM2},
        {"sixels before iTerm2", replies_with({4}), iterm, Encoding::SIXELS},
        {"WezTerm by version", replies_with({1, 2}, false, "WezTerm 20230712"), xterm,
         Encoding::ITERM2},
        {"iTerm2 by version", replies_with({1, 2}, false, "iTerm2 3.4.19"), xterm,
         Encoding::ITERM2},
        {"tmux", replies_with({1, 2}, false, "tmux 3.3a"), tmux, Encoding::SYMBOLS},
        {"tmux with sixels", replies_with({1, 2, 4}), tmux, Encoding::SIXELS},
        {"tmux inside iTerm2", replies_with({1, 2}), tmux_in_iterm, Encoding::SYMBOLS},
        {"tmux inside kitty", replies_with({1, 2}, true), tmux_in_kitty, Encoding::SYMBOLS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing names instead of enumerators makes a failure print readable text. EXPECT_EQ
        // compares the two char pointers here, and equal encodings take theirs from the same
        // return statement.
        EXPECT_EQ(encoding_name(choose_encoding(c.replies, c.environment)),
                  encoding_name(c.expected));
    }
}

TEST(TerminalQuery, AttributesLastAndNoKittyQueryInAMultiplexer) {
    TerminalEnvironment outside{"xterm", "", "", false};
    TerminalEnvironment inside{"tmux-256color", "tmux", "", true};
    // The whole string is compared, so a change of order, or of KITTY_QUERY_ID from 31, fails
    // here.
    EXPECT_EQ(terminal_query_text(outside),
              "\x1b[>0q\x1b[?2;4;0S\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
    EXPECT_EQ(terminal_query_text(inside), "\x1b[>0q\x1b[?2;4;0S\x1b[16t\x1b[c");
}

// Covers each of the three signs alone: TMUX, STY and the start of TERM.
TEST(TerminalEnvironment, MultiplexerFromTheEnvironment) {
    const struct {
        const char* term;
        const char* tmux;
        const char* sty;
        bool multiplexer;
    } cases[] = {
        {"xterm-256color", nullptr, nullptr, false},
        {"xterm-256color", "/tmp/tmux-0/default,1,0", nullptr, true},
        {"xterm-256color", "", nullptr, false},  // empty is unset
        {"xterm-256color", nullptr, "1234.pts-0.host", true},
        {"screen-256color", nullptr, nullptr, true},
        {"tmux-256color", nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        // A null pointer cannot be appended to a string, so unset variables show as a dash.
        SCOPED_TRACE(std::string(c.term) + " " + (c.tmux ? c.tmux : "-") + " " +
                     (c.sty ? c.sty : "-"));
        setenv("TERM", c.term, 1);
        if (c.tmux) {
            setenv("TMUX", c.tmux, 1);
        } else {
            // Removed explicitly, since a value from an earlier row, or from a tmux the tests run
            // in, would turn the result true.
            unsetenv("TMUX");
        }
        if (c.sty) {
            setenv("STY", c.sty, 1);
        } else {
            unsetenv("STY");
        }
        EXPECT_EQ(terminal_environment().multiplexer, c.multiplexer);
    }
}

}  // namespace

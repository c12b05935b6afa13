/*
 * Checks, with GoogleTest, how the picture's encoding, the colour depth, the query string and the
 * reading of environment variables are decided. The tests run tables of cases: a row holds the
 * inputs and the expected result, and a loop names the row in a trace before checking it, so a
 * failure tells which row broke. The tests of decisions build their replies and environments by
 * hand and touch neither a terminal nor the process environment. The tests that go through
 * terminal_environment() set real variables with setenv, which last beyond one row or one test, so
 * they must set or clear what they depend on before reading it.
 */
#include "terminal/terminal_query.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

// Replies of a terminal that answered the device attributes. One flag sets both kitty fields, so a
// terminal that answered the kitty query with a refusal can't be made with this helper.
// choose_encoding looks at the attributes, kitty_ok and the version.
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

// The rows pin the order of choice as well as the results: kitty graphics, then sixels, then
// iTerm2 images, then symbols. For instance, attribute 4 alone gives SIXELS even in the iTerm2
// environment, but attribute 4 with kitty_ok gives KITTY.
TEST(ChooseEncoding, FromRepliesAndEnvironment) {
    // The values are positional: TERM, TERM_PROGRAM, LC_TERMINAL, multiplexer. The members after
    // them keep their defaults, so the order of the first four in TerminalEnvironment matters
    // here.
    const TerminalEnvironment xterm{"xterm-256color", "", "", false};
    const TerminalEnvironment kitty{"xterm-kitty", "", "", false};
    const TerminalEnvironment iterm{"xterm-256color", "iTerm.app", "iTerm2", false};
    const TerminalEnvironment lc_iterm{"xterm-256color", "", "iTerm2", false};
    // gnu_screen stays false, which makes no difference here: choose_encoding asks only whether
    // there is a multiplexer.
    const TerminalEnvironment tmux{"tmux-256color", "tmux", "", true};
    const TerminalEnvironment tmux_in_iterm{"screen-256color", "tmux", "iTerm2", true};
    // TERM still names kitty although a multiplexer is in between. In its row kitty_ok is true as
    // well, and both must be passed over: attributes 1 and 2 hold no 4, so the result is SYMBOLS.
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
        // Going through encoding_name lets a failed row show the encodings as words.
        EXPECT_EQ(encoding_name(choose_encoding(c.replies, c.environment)),
                  encoding_name(c.expected));
    }
}

// A terminal's environment by its variables.
TerminalEnvironment environment(const char* term, const char* colorterm = "",
                                const char* term_program = "") {
    // Whatever isn't given keeps its default: no multiplexer, no terminal variables, UTF-8 taken.
    // The result doesn't depend on the terminal in which the tests run.
    TerminalEnvironment e;
    e.term = term;
    e.colorterm = colorterm;
    e.term_program = term_program;
    return e;
}

// Takes a copy, so the helpers can be nested around environment(). A multiplexer with gnu_screen
// left false is what the colour choice takes for tmux.
TerminalEnvironment in_tmux(TerminalEnvironment e) {
    e.multiplexer = true;
    return e;
}

// Sets only the mark that TMUX is present, not the multiplexer flag. The colour choice reads it
// only for GNU screen, so it is meant to be wrapped around in_screen().
TerminalEnvironment inside_tmux(TerminalEnvironment e) {
    e.tmux_outside = true;
    return e;
}

// Both flags are needed to match terminal_environment(), which reports a multiplexer whenever it
// reports GNU screen.
TerminalEnvironment in_screen(TerminalEnvironment e) {
    e.multiplexer = true;
    e.gnu_screen = true;
    return e;
}

// The whole string is compared, so a query that is missing, added or out of order fails the row.
// The expected text is put together from the pieces below, with the attributes at the end of each
// row.
TEST(TerminalQuery, AttributesLastAndEachQueryWhereItCanBeAnswered) {
    const std::string start = "\x1b[>0q\x1b[?2;4;0S\x1b[16t\x1b[14t";
    const std::string colour = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
    // The id is written out as 31, while the query text builds it from KITTY_QUERY_ID: changing
    // that constant means changing this string too.
    const std::string kitty = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    const std::string attributes = "\x1b[c";
    // TERM alone would leave the colour depth open here. The kitty flag has two effects at once:
    // it drops the colour question and adds the graphics query.
    TerminalEnvironment kitty_window = environment("xterm-256color");
    kitty_window.kitty = true;
    TerminalEnvironment konsole = environment("xterm-256color", "truecolor");
    konsole.konsole = true;
    const struct {
        const char* name;
        // This member shares its name with the helper function, but hides it only inside the
        // struct, so the rows below can still call environment().
        TerminalEnvironment environment;
        std::string query;
    } cases[] = {
        // The colour depth is open: asked. No kitty graphics known.
        {"xterm", environment("xterm"), start + colour + attributes},
        {"xterm-256color", environment("xterm-256color"), start + colour + attributes},
        // 24-bit colour by the environment: not asked.
        {"COLORTERM", environment("xterm-256color", "truecolor"), start + attributes},
        {"the Linux console", environment("linux"), start + attributes},
        // Terminals that answer the kitty query.
        {"kitty by TERM", environment("xterm-kitty"), start + kitty + attributes},
        {"kitty by its window", kitty_window, start + kitty + attributes},
        {"WezTerm", environment("xterm-256color", "", "WezTerm"), start + kitty + attributes},
        {"Konsole", konsole, start + kitty + attributes},
        // Multiplexers would pass the colour question on and show the
        // kitty query as a title.
        {"tmux", in_tmux(environment("tmux-256color", "", "tmux")), start + attributes},
        {"kitty inside tmux", in_tmux(environment("xterm-kitty")), start + attributes},
        {"GNU screen", in_screen(environment("screen")), start + attributes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminal_query_text(c.environment), c.query);
    }
}

// Multiplexers are decided before anything else, then 24-bit colour, then the kinds of TERM. So
// GNU screen with COLORTERM=truecolor and TERM=screen.xterm-256color gets 256 colours, not 24-bit.
// Among plain types the list of prefixes decides: vt100 is on it and gets sixteen colours, vt220
// is not and gets none.
TEST(ChooseColourDepth, FromTheEnvironmentAndTheReply) {
    TerminalReplies kept;  // the terminal kept the query's 24-bit colour
    kept.direct_colour = true;
    const TerminalReplies none;
    TerminalEnvironment vte = environment("xterm-256color");
    vte.vte = true;
    TerminalEnvironment konsole = environment("xterm-256color");
    konsole.konsole = true;
    TerminalEnvironment kitty_window = environment("xterm-256color");
    kitty_window.kitty = true;
    // environment() has no parameter for LC_TERMINAL, so it is set afterwards. It must be exactly
    // "iTerm2" to settle 24-bit colour, whereas choose_encoding accepts any value containing it.
    TerminalEnvironment lc_iterm = environment("xterm-256color");
    lc_iterm.lc_terminal = "iTerm2";
    const struct {
        const char* name;
        TerminalEnvironment environment;
        // A reference, so the replies named in the rows must be declared before the table and live
        // as long as it does.
        const TerminalReplies& replies;
        ColourDepth expected;
    } cases[] = {
        // 24-bit colour where COLORTERM says so, or a variable or TERM names
        // a terminal that has it, or the terminal kept it.
        {"COLORTERM truecolor", environment("xterm-256color", "truecolor"), none,
         ColourDepth::DIRECT},
        {"COLORTERM 24bit", environment("xterm", "24bit"), none, ColourDepth::DIRECT},
        {"COLORTERM otherwise", environment("xterm", "yes"), none, ColourDepth::INDEXED_16},
        {"VTE", vte, none, ColourDepth::DIRECT},
        {"Konsole", konsole, none, ColourDepth::DIRECT},
        {"kitty by its window", kitty_window, none, ColourDepth::DIRECT},
        {"kitty by TERM", environment("xterm-kitty"), none, ColourDepth::DIRECT},
        {"iTerm2", environment("xterm-256color", "", "iTerm.app"), none, ColourDepth::DIRECT},
        {"iTerm2 by LC_TERMINAL", lc_iterm, none, ColourDepth::DIRECT},
        {"WezTerm", environment("xterm-256color", "", "WezTerm"), none, ColourDepth::DIRECT},
        {"a direct colour type", environment("xterm-direct"), none, ColourDepth::DIRECT},
        {"xterm that kept the colour", environment("xterm"), kept, ColourDepth::DIRECT},
        // 256 colours.
        {"xterm-256color", environment("xterm-256color"), none, ColourDepth::INDEXED_256},
        {"urxvt", environment("rxvt-unicode-256color"), none, ColourDepth::INDEXED_256},
        {"Apple's Terminal", environment("xterm-256color", "", "Apple_Terminal"), none,
         ColourDepth::INDEXED_256},
        {"Eterm", environment("Eterm", "Eterm"), none, ColourDepth::INDEXED_256},
        // Sixteen colours, on the Linux console on eight backgrounds.
        {"the Linux console", environment("linux"), none, ColourDepth::CONSOLE},
        {"xterm-16color", environment("xterm-16color"), none, ColourDepth::INDEXED_16},
        {"xterm", environment("xterm"), none, ColourDepth::INDEXED_16},
        {"rxvt", environment("rxvt-unicode"), none, ColourDepth::INDEXED_16},
        {"PuTTY", environment("putty"), none, ColourDepth::INDEXED_16},
        {"vt100", environment("vt100"), none, ColourDepth::INDEXED_16},
        {"ansi", environment("ansi"), none, ColourDepth::INDEXED_16},
        // No colours at all.
        {"vt220", environment("vt220"), none, ColourDepth::MONOCHROME},
        {"no TERM", environment(""), none, ColourDepth::MONOCHROME},
        // tmux passes 24-bit colour on, or reduces it itself; GNU screen
        // has 256 colours where its TERM says so, or inside tmux, which
        // reduces them itself; else the sixteen, which it has everywhere.
        {"tmux", in_tmux(environment("tmux-256color")), none, ColourDepth::DIRECT},
        {"tmux calling itself screen", in_tmux(environment("screen")), none, ColourDepth::DIRECT},
        {"GNU screen", in_screen(environment("screen")), none, ColourDepth::INDEXED_16},
        {"GNU screen of 16 colours", in_screen(environment("screen-16color")), none,
         ColourDepth::INDEXED_16},
        {"GNU screen of 256 colours", in_screen(environment("screen-256color")), none,
         ColourDepth::INDEXED_256},
        {"GNU screen inside a true-colour terminal",
         in_screen(environment("screen.xterm-256color", "truecolor")), none,
         ColourDepth::INDEXED_256},
        {"GNU screen inside tmux", inside_tmux(in_screen(environment("screen"))), none,
         ColourDepth::INDEXED_256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(colour_depth_name(choose_colour_depth(c.replies, c.environment)),
                     colour_depth_name(c.expected));
    }
}

// With both TMUX and STY set, TERM decides: "tmux-256color" means tmux is the inner one, while
// "screen" leaves it open and counts as GNU screen. With neither set, TERM alone can still report
// a multiplexer.
TEST(TerminalEnvironment, MultiplexerFromTheEnvironment) {
    const struct {
        const char* term;
        // nullptr stands for a variable that is not set at all, which is kept apart from an empty
        // one so that both can be tried.
        const char* tmux;
        const char* sty;
        bool multiplexer;
        bool gnu_screen;
    } cases[] = {
        {"xterm-256color", nullptr, nullptr, false, false},
        {"xterm-256color", "/tmp/tmux-0/default,1,0", nullptr, true, false},
        {"xterm-256color", "", nullptr, false, false},  // empty is unset
        {"xterm-256color", nullptr, "1234.pts-0.host", true, true},
        {"screen-256color", nullptr, nullptr, true, true},
        {"tmux-256color", nullptr, nullptr, true, false},
        // tmux may call its terminal screen; TMUX tells.
        {"screen", "/tmp/tmux-0/default,1,0", nullptr, true, false},
        // One inside the other: TERM tells the inner one; screen when in doubt.
        {"screen.xterm-256color", "/tmp/tmux-0/default,1,0", "1234.pts-0.host", true, true},
        {"tmux-256color", "/tmp/tmux-0/default,1,0", "1234.pts-0.host", true, false},
        {"screen", "/tmp/tmux-0/default,1,0", "1234.pts-0.host", true, true},
    };
    for (const auto& c : cases) {
        // The dash replaces nullptr, which can't be appended to a std::string.
        SCOPED_TRACE(std::string(c.term) + " " + (c.tmux ? c.tmux : "-") + " " +
                     (c.sty ? c.sty : "-"));
        // The last argument 1 overwrites a value already there. Without it, the first row's TERM,
        // or the one inherited from the shell, would stay for all rows.
        setenv("TERM", c.term, 1);
        if (c.tmux) {
            setenv("TMUX", c.tmux, 1);
        } else {
            // Needed for rows without TMUX: a value from an earlier row, or from a tmux in which
            // the tests run, would otherwise make them report a multiplexer.
            unsetenv("TMUX");
        }
        if (c.sty) {
            setenv("STY", c.sty, 1);
        } else {
            unsetenv("STY");
        }
        EXPECT_EQ(terminal_environment().multiplexer, c.multiplexer);
        EXPECT_EQ(terminal_environment().gnu_screen, c.gnu_screen);
    }
}

// Calls terminal_takes_utf8 directly, with empty strings for unset variables. The character set is
// compared after normalising: "de_DE.utf-8@euro" gives "UTF8" and is accepted, "en_US.ISO-8859-1"
// gives "ISO88591" and is not. The first variable that isn't empty decides alone, so
// LC_ALL=en_US.UTF-8 wins over an LC_CTYPE that names another set.
TEST(TerminalEnvironment, Utf8UnlessEtermOrALocaleOfAnotherCharacterSet) {
    const struct {
        const char* term;
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    } cases[] = {
        {"xterm-256color", "", "", "en_US.UTF-8", true},
        {"xterm-256color", "", "", "C.utf8", true},
        {"xterm-256color", "", "", "de_DE.utf-8@euro", true},
        // No locale, or one that names no character set: UTF-8.
        {"xterm-256color", "", "", "", true},
        {"xterm-256color", "C", "", "", true},
        {"xterm-256color", "", "POSIX", "", true},
        {"xterm-256color", "", "", "en_US", true},
        // Another character set, in the first variable set.
        {"xterm-256color", "", "", "en_US.ISO-8859-1", false},
        {"xterm-256color", "", "", "de_DE.ISO-8859-15@euro", false},
        {"xterm-256color", "", "ru_RU.KOI8-R", "en_US.UTF-8", false},
        {"xterm-256color", "fr_FR.ISO-8859-1", "en_US.UTF-8", "en_US.UTF-8", false},
        {"xterm-256color", "en_US.UTF-8", "fr_FR.ISO-8859-1", "", true},
        {"xterm-256color", "", "en_US.UTF-8", "fr_FR.ISO-8859-1", true},
        // Eterm has none, whatever the locale.
        {"Eterm", "", "", "en_US.UTF-8", false},
        {"Eterm-256color", "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.lc_all + "/" + c.lc_ctype + "/" + c.lang);
        EXPECT_EQ(terminal_takes_utf8(c.term, c.lc_all, c.lc_ctype, c.lang), c.utf8);
    }
}

TEST(TerminalEnvironment, TrueColourVariablesAndDumbTerminal) {
    setenv("TERM", "xterm-256color", 1);
    // Clears what the shell may have passed on, since the tests may themselves run in such a
    // terminal and the first checks expect none of these variables.
    for (const char* name : {"COLORTERM", "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID"}) {
        unsetenv(name);
    }
    TerminalEnvironment plain = terminal_environment();
    EXPECT_EQ(plain.colorterm, "");
    EXPECT_FALSE(plain.vte || plain.konsole || plain.kitty);
    EXPECT_TRUE(terminal_shows_pictures(plain));
    setenv("COLORTERM", "truecolor", 1);
    // For these three variables only being non-empty counts, so the values are arbitrary;
    // COLORTERM is kept as text.
    setenv("VTE_VERSION", "7006", 1);
    setenv("KONSOLE_VERSION", "230805", 1);
    setenv("KITTY_WINDOW_ID", "1", 1);
    // The environment is read anew on each call; the copy in plain does not follow the changes.
    TerminalEnvironment rich = terminal_environment();
    EXPECT_EQ(rich.colorterm, "truecolor");
    EXPECT_TRUE(rich.vte && rich.konsole && rich.kitty);
    // The true-colour variables are still set at this point: TERM=dumb rules pictures out whatever
    // else the environment says.
    setenv("TERM", "dumb", 1);
    EXPECT_FALSE(terminal_shows_pictures(terminal_environment()));
    for (const char* name : {"COLORTERM", "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID"}) {
        unsetenv(name);
    }
}

}  // namespace

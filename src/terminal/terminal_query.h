// What to ask the terminal, and how the picture is sent to it given the
// answers.
#pragma once

#include <string>

#include "terminal/terminal_reply.h"

// How the frame is shown.
enum class Encoding {
    SYMBOLS,  // Unicode block symbols in the terminal's colours: every terminal
    SIXELS,   // DEC sixel graphics
    KITTY,    // the kitty graphics protocol
    ITERM2,   // iTerm2 inline images
};

const char* encoding_name(Encoding encoding);

// The colours that symbols are drawn in.
enum class ColourDepth {
    DIRECT,       // 24-bit colour
    INDEXED_256,  // the 256 colours of the xterm palette
    INDEXED_16,   // the terminal's own sixteen colours, by name
    CONSOLE,      // the Linux console: sixteen colours on eight backgrounds, block symbols only
    MONOCHROME,   // the terminal's foreground and background only
};

const char* colour_depth_name(ColourDepth depth);

// The parts of the environment that say which terminal this is.
struct TerminalEnvironment {
    std::string term;          // TERM
    std::string term_program;  // TERM_PROGRAM
    std::string lc_terminal;   // LC_TERMINAL
    bool multiplexer = false;  // inside tmux or screen (TMUX or STY set, or TERM says so)
    bool gnu_screen = false;   // inside GNU screen (STY set, or TERM says screen outside tmux)
    std::string colorterm;     // COLORTERM
    // The variables that true-colour terminals set: VTE_VERSION (GNOME
    // Terminal, xfce4-terminal and every other VTE terminal),
    // KONSOLE_VERSION, KITTY_WINDOW_ID. Set (and not empty) or not.
    bool vte = false;
    bool konsole = false;
    bool kitty = false;
    // Whether the terminal takes UTF-8 (terminal_takes_utf8).
    bool utf8 = true;
    bool tmux_outside = false;  // TMUX set: tmux runs this or the multiplexer inside it
};

// Whether the terminal takes UTF-8: every terminal but Eterm (TERM=Eterm
// and its kin), which has none, unless the locale, the first set of
// LC_ALL, LC_CTYPE and LANG, names another character set
// ("en_US.ISO-8859-1"). A locale that names none (C, POSIX, "en_US", or
// none at all, as in many containers) counts as UTF-8, as most terminals
// are today.
bool terminal_takes_utf8(const std::string& term, const std::string& lc_all,
                         const std::string& lc_ctype, const std::string& lang);

// Reads the environment of this process; unset and empty are alike.
TerminalEnvironment terminal_environment();

// Whether the terminal can show a picture at all: every terminal but
// TERM=dumb, whose keyboard still works.
bool terminal_shows_pictures(const TerminalEnvironment& environment);

// The queries, to be written at once: the version, the largest sixel
// image (the maximum, not the current size, which xterm gives as the
// window's size at the time, though it shows any image up to the
// maximum), the cell size and the text area in pixels, whether a 24-bit
// colour is kept (only where the environment leaves the colour depth
// open), the kitty graphics query (only where the environment names a
// terminal that answers it: elsewhere some terminals show it as text, a
// multiplexer as the window title), and last the device attributes, which
// every terminal answers.
std::string terminal_query_text(const TerminalEnvironment& environment);

Encoding choose_encoding(const TerminalReplies& replies, const TerminalEnvironment& environment);

// The colour depth of symbols, as terminal programs usually choose it:
// inside tmux 24-bit colour (tmux passes it on, or reduces it itself for a
// terminal without it); inside GNU screen, which has no 24-bit colour and
// reduces 256 colours crudely for a terminal of fewer, 256 colours where
// its TERM says so or where it runs inside tmux (which reduces them
// itself), else the sixteen; 24-bit where COLORTERM says truecolor or 24bit, where a
// variable names a terminal known to have it, where TERM names a direct
// colour type, or where the terminal kept the 24-bit colour of the query;
// the console's colours on the Linux console; 256 colours in Eterm (as
// measured: no 24-bit colour) and where TERM says 256color, 16 where it says 16color or names
// another colour terminal; else no colours.
ColourDepth choose_colour_depth(const TerminalReplies& replies,
                                const TerminalEnvironment& environment);

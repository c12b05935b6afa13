// What to ask the terminal, and how the picture is sent to it given the
// answers.
#pragma once

#include <string>

#include "terminal/terminal_reply.h"

// How the frame is shown.
enum class Encoding {
    SYMBOLS,  // Unicode block symbols in 24-bit colour: every terminal
    SIXELS,   // DEC sixel graphics
    KITTY,    // the kitty graphics protocol
    ITERM2,   // iTerm2 inline images
};

const char* encoding_name(Encoding encoding);

// The parts of the environment that say which terminal this is.
struct TerminalEnvironment {
    std::string term;          // TERM
    std::string term_program;  // TERM_PROGRAM
    std::string lc_terminal;   // LC_TERMINAL
    bool multiplexer = false;  // inside tmux or screen (TMUX or STY set, or TERM says so)
};

// Reads the environment of this process; unset and empty are alike.
TerminalEnvironment terminal_environment();

// The queries, to be written at once: the version, the largest sixel
// image (the maximum, not the current size, which xterm gives as the
// window's size at the time, though it shows any image up to the
// maximum), the cell size in pixels, the kitty graphics query (not inside a
// multiplexer, which would show it as the window title), and last the
// device attributes, which every terminal answers.
std::string terminal_query_text(const TerminalEnvironment& environment);

Encoding choose_encoding(const TerminalReplies& replies, const TerminalEnvironment& environment);

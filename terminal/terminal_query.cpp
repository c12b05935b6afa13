/*
 * Works out how to show pictures on the terminal at hand. terminal_environment reads the
 * variables, terminal_query_text builds the questions that suit that environment, and
 * choose_encoding weighs the parsed replies together with the same environment. Nothing here
 * writes to the terminal or reads from it.
 */
#include "terminal/terminal_query.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::string variable(const char* name) {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// rfind from position 0 can match only at the start, so the rest of the text is not searched.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

const char* encoding_name(Encoding encoding) {
    switch (encoding) {
        case Encoding::SYMBOLS:
            return "symbols";
        case Encoding::SIXELS:
            return "sixels";
        case Encoding::KITTY:
            return "kitty";
        case Encoding::ITERM2:
            return "iterm2";
    }
    return "?";
}

TerminalEnvironment terminal_environment() {
    TerminalEnvironment e;
    e.term = variable("TERM");
    e.term_program = variable("TERM_PROGRAM");
    e.lc_terminal = variable("LC_TERMINAL");
    e.multiplexer = !variable("TMUX").empty() || !variable("STY").empty() ||
                    starts_with(e.term, "screen") || starts_with(e.term, "tmux");
    return e;
}

std::string terminal_query_text(const TerminalEnvironment& environment) {
    std::string q = "\x1b[>0q\x1b[?2;4;0S\x1b[16t";
    if (!environment.multiplexer) {
        q += "\x1b_Gi=" + std::to_string(KITTY_QUERY_ID) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    }
    // Terminals answer in order, so the reply to this query tells that those before it were
    // answered or ignored.
    q += "\x1b[c";
    return q;
}

Encoding choose_encoding(const TerminalReplies& replies, const TerminalEnvironment& environment) {
    // A multiplexer passes none of the image protocols but sixels on; what
    // the environment says about the terminal outside it does not count.
    bool outside = !environment.multiplexer;
    // The first match wins: a kitty reply beats attribute 4, and attribute 4 beats an iTerm2 name.
    if (outside && (replies.kitty_ok || environment.term == "xterm-kitty")) return Encoding::KITTY;
    const std::vector<int>& a = replies.attributes;
    // Attribute 4 in the device attributes means sixel graphics.
    if (std::find(a.begin(), a.end(), 4) != a.end()) return Encoding::SIXELS;
    if (outside && (contains(environment.lc_terminal, "iTerm2") ||
                    contains(environment.term_program, "iTerm") ||
                    contains(replies.version, "iTerm2") || contains(replies.version, "WezTerm"))) {
        return Encoding::ITERM2;
    }
    return Encoding::SYMBOLS;
}

#include "terminal/terminal_query.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool ends_with(const std::string& text, const char* suffix) {
    const std::string end = suffix;
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool inside_tmux(const TerminalEnvironment& e) { return e.multiplexer && !e.gnu_screen; }

// The types of terminal that have colours, as the usual lists have them
// (GNU dircolors, for one), by the start of TERM.
constexpr const char* COLOUR_TERMINALS[] = {
    "xterm",  "rxvt",    "screen", "tmux",    "linux",      "putty", "konsole", "gnome",
    "mlterm", "kterm",   "Eterm",  "eterm",   "alacritty",  "foot",  "wezterm", "st",
    "ansi",   "cygwin",  "dtterm", "jfbterm", "terminator", "vt100", "contour", "cons25",
    "hurd",   "console", "vte",    "iterm",   "ms-terminal"};

bool colour_terminal(const std::string& term) {
    if (contains(term, "color")) return true;
    for (const char* type : COLOUR_TERMINALS) {
        if (starts_with(term, type)) return true;
    }
    return false;
}

// The environment alone settles 24-bit colour.
bool direct_by_environment(const TerminalEnvironment& e) {
    if (e.colorterm == "truecolor" || e.colorterm == "24bit") return true;
    if (e.vte || e.konsole || e.kitty || e.term == "xterm-kitty") return true;
    if (e.term_program == "iTerm.app" || e.lc_terminal == "iTerm2" || e.term_program == "WezTerm") {
        return true;
    }
    return contains(e.term, "direct");
}

// The terminals whose environment says that they answer the kitty
// graphics query.
bool answers_kitty_query(const TerminalEnvironment& e) {
    return e.kitty || e.term == "xterm-kitty" || e.term_program == "WezTerm" ||
           e.term_program == "ghostty" || e.konsole;
}

// A locale's character set, upper case without dashes or underscores:
// what follows the dot, up to a modifier (@euro). Empty when it names none.
std::string locale_charset(const std::string& locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string::npos) return "";
    std::string charset;
    for (std::size_t i = dot + 1; i < locale.size() && locale[i] != '@'; ++i) {
        const char c = locale[i];
        if (c == '-' || c == '_') continue;
        charset += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return charset;
}

}  // namespace

bool terminal_takes_utf8(const std::string& term, const std::string& lc_all,
                         const std::string& lc_ctype, const std::string& lang) {
    if (starts_with(term, "Eterm") || starts_with(term, "eterm")) return false;
    const std::string& locale = !lc_all.empty() ? lc_all : !lc_ctype.empty() ? lc_ctype : lang;
    const std::string charset = locale_charset(locale);
    return charset.empty() || charset == "UTF8";
}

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

const char* colour_depth_name(ColourDepth depth) {
    switch (depth) {
        case ColourDepth::DIRECT:
            return "24-bit";
        case ColourDepth::INDEXED_256:
            return "256";
        case ColourDepth::INDEXED_16:
            return "16";
        case ColourDepth::CONSOLE:
            return "console";
        case ColourDepth::MONOCHROME:
            return "monochrome";
    }
    return "?";
}

TerminalEnvironment terminal_environment() {
    TerminalEnvironment e;
    e.term = variable("TERM");
    e.term_program = variable("TERM_PROGRAM");
    e.lc_terminal = variable("LC_TERMINAL");
    // TERM names the innermost multiplexer; TMUX and STY are inherited by
    // one run inside the other. tmux may call its terminal screen too:
    // then only STY says that GNU screen is (perhaps) the innermost, and
    // GNU screen's colours are the safe guess.
    const bool tmux_set = !variable("TMUX").empty(), sty_set = !variable("STY").empty();
    e.gnu_screen =
        (sty_set && !starts_with(e.term, "tmux")) || (!tmux_set && starts_with(e.term, "screen"));
    e.multiplexer = e.gnu_screen || tmux_set || starts_with(e.term, "tmux");
    e.colorterm = variable("COLORTERM");
    e.vte = !variable("VTE_VERSION").empty();
    e.konsole = !variable("KONSOLE_VERSION").empty();
    e.kitty = !variable("KITTY_WINDOW_ID").empty();
    e.utf8 =
        terminal_takes_utf8(e.term, variable("LC_ALL"), variable("LC_CTYPE"), variable("LANG"));
    e.tmux_outside = tmux_set;
    return e;
}

bool terminal_shows_pictures(const TerminalEnvironment& environment) {
    return environment.term != "dumb";
}

std::string terminal_query_text(const TerminalEnvironment& environment) {
    std::string q = "\x1b[>0q\x1b[?2;4;0S\x1b[16t\x1b[14t";
    // A background that only a 24-bit terminal keeps, asked back with
    // DECRQSS, then the default rendition again. Not on the Linux console,
    // whose colours are known, nor in a multiplexer, which would pass the
    // question to the terminal outside it.
    if (!environment.multiplexer && environment.term != "linux" &&
        !direct_by_environment(environment)) {
        q += "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
    }
    if (!environment.multiplexer && answers_kitty_query(environment)) {
        q += "\x1b_Gi=" + std::to_string(KITTY_QUERY_ID) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    }
    q += "\x1b[c";
    return q;
}

Encoding choose_encoding(const TerminalReplies& replies, const TerminalEnvironment& environment) {
    // A multiplexer passes none of the image protocols but sixels on; what
    // the environment says about the terminal outside it does not count.
    bool outside = !environment.multiplexer;
    if (outside && (replies.kitty_ok || environment.term == "xterm-kitty")) return Encoding::KITTY;
    const std::vector<int>& a = replies.attributes;
    if (std::find(a.begin(), a.end(), 4) != a.end()) return Encoding::SIXELS;
    if (outside && (contains(environment.lc_terminal, "iTerm2") ||
                    contains(environment.term_program, "iTerm") ||
                    contains(replies.version, "iTerm2") || contains(replies.version, "WezTerm"))) {
        return Encoding::ITERM2;
    }
    return Encoding::SYMBOLS;
}

ColourDepth choose_colour_depth(const TerminalReplies& replies,
                                const TerminalEnvironment& environment) {
    const TerminalEnvironment& e = environment;
    if (inside_tmux(e)) return ColourDepth::DIRECT;
    if (e.gnu_screen) {
        return contains(e.term, "256col") || e.tmux_outside ? ColourDepth::INDEXED_256
                                                            : ColourDepth::INDEXED_16;
    }
    if (direct_by_environment(e) || replies.direct_colour) return ColourDepth::DIRECT;
    if (e.term == "linux") return ColourDepth::CONSOLE;
    // Eterm shows the 256 of the xterm palette (and no 24-bit colour),
    // whatever its TERM says.
    if (starts_with(e.term, "Eterm") || starts_with(e.term, "eterm")) {
        return ColourDepth::INDEXED_256;
    }
    if (ends_with(e.term, "256color") || contains(e.term, "256col")) {
        return ColourDepth::INDEXED_256;
    }
    if (colour_terminal(e.term)) return ColourDepth::INDEXED_16;
    return ColourDepth::MONOCHROME;
}

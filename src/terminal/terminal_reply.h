// Replies of the terminal to the screen's queries, taken out of the
// keyboard input.
//
// The terminal answers on the same line as the keyboard, so its replies
// arrive among the keystrokes, possibly split across reads. The filter
// takes every reply out and hands every other byte on as a key, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// What the terminal said about itself. Zero or empty: it did not say.
struct TerminalReplies {
    bool device_attributes = false;  // the reply to CSI c, which ends every query
    std::vector<int> attributes;     // its parameters after the level: 4 means sixels
    std::string version;             // the reply to CSI > 0 q, e.g. "XTerm(379)"
    int sixel_max_width = 0;         // the largest sixel image, in pixels
    int sixel_max_height = 0;
    int cell_width = 0;  // the reply to CSI 16 t, in pixels
    int cell_height = 0;
    int text_width = 0;  // the reply to CSI 14 t: the text area, in pixels
    int text_height = 0;
    bool kitty_answered = false;  // the kitty graphics query got a reply ...
    bool kitty_ok = false;        // ... and it was OK
    // The reply to DECRQSS for the graphic rendition, asked while a 24-bit
    // background colour (1, 2, 3) was set: the terminal kept that colour.
    bool direct_colour = false;
};

// The id of the kitty graphics query, so that its reply is recognised.
inline constexpr int KITTY_QUERY_ID = 31;

enum class ReplyState : uint8_t {
    GROUND,
    ESCAPE,         // ESC
    CSI_START,      // ESC [
    CSI_KEY,        // ESC [ and a parameter: a key, or the cell size reply
    CSI_REPLY,      // ESC [ ?: a reply
    DCS_START,      // ESC P
    DCS_STATUS,     // ESC P 0 or ESC P 1: a status report, if $ follows
    APC_START,      // ESC _
    STRING,         // ESC P >, ESC P 1 $ or ESC _ G, up to the string terminator
    STRING_ESCAPE,  // ESC inside that string
};

struct ReplyFilter {
    ReplyState state = ReplyState::GROUND;
    std::string held;  // the bytes of the sequence in progress
    // While replies are expected, the start of a sequence that may be a
    // reply is held even at the end of the input (a lone ESC could be the
    // Escape key, or the first byte of a reply whose rest is on its way).
    // Otherwise such a start is handed on as keys when the input ends.
    bool expecting = false;
    TerminalReplies replies;
};

// Takes the replies out of length bytes of terminal input (length may be
// 0, to hand on what is held once no reply is expected any more) and
// appends the keystrokes to keys. The reply to CSI c ends the expectation.
void reply_filter_input(ReplyFilter& filter, const unsigned char* bytes, std::size_t length,
                        std::deque<unsigned char>& keys);

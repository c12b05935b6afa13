#include "terminal/terminal_reply.h"

#include <cstring>

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;
// Longer sequences are not replies of ours: a sequence in progress that
// grows past this is given up, so that a broken reply cannot swallow the
// keyboard.
constexpr std::size_t HELD_LIMIT = 512;

bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The numbers of a parameter string such as "62;4;22" (empty ones are 0).
std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    int value = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (value < 100000) value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            out.push_back(value);
            value = 0;
            any = true;
        } else {
            break;
        }
    }
    if (any) out.push_back(value);
    return out;
}

// "ESC [ ? params final": device attributes and graphics attributes.
void take_private_csi(TerminalReplies& r, bool& expecting, const std::string& seq) {
    char final = seq.back();
    std::vector<int> n = numbers(seq.substr(3, seq.size() - 4));
    if (final == 'c') {
        r.device_attributes = true;
        r.attributes.assign(n.size() > 1 ? n.begin() + 1 : n.end(), n.end());
        // Every terminal answers CSI c in turn, after the queries before it.
        expecting = false;
    } else if (final == 'S' && n.size() >= 4 && n[0] == 2 && n[1] == 0) {
        r.sixel_max_width = n[2];
        r.sixel_max_height = n[3];
    }
}

// "ESC [ 6 ; height ; width t": the size of a character cell in pixels;
// "ESC [ 4 ; height ; width t": the size of the text area.
void take_window_report(TerminalReplies& r, const std::string& seq) {
    std::vector<int> n = numbers(seq.substr(2, seq.size() - 3));
    if (n.size() != 3 || n[1] <= 0 || n[2] <= 0) return;
    if (n[0] == 6) {
        r.cell_height = n[1];
        r.cell_width = n[2];
    } else if (n[0] == 4) {
        r.text_height = n[1];
        r.text_width = n[2];
    }
}

// The graphic rendition of a valid status report ("1 $ r ... m"): whether
// it holds the background 48;2;1;2;3, in whichever notation the terminal
// reports it (48:2::1:2:3, with an empty colour space, included).
bool holds_test_colour(const std::string& report) {
    if (report.size() < 3 || report.compare(0, 3, "1$r") != 0 || report.back() != 'm') {
        return false;
    }
    std::vector<std::string> fields(1);
    for (std::size_t i = 3; i + 1 < report.size(); ++i) {
        if (report[i] == ';' || report[i] == ':') {
            fields.emplace_back();
        } else {
            fields.back().push_back(report[i]);
        }
    }
    for (std::size_t i = 0; i + 4 < fields.size(); ++i) {
        if (fields[i] != "48" || fields[i + 1] != "2") continue;
        std::size_t at = i + 2;
        if (fields[at].empty() && at + 3 < fields.size()) ++at;
        if (fields[at] == "1" && fields[at + 1] == "2" && fields[at + 2] == "3") return true;
    }
    return false;
}

// "ESC P > | text ST" (the version), "ESC P 1 $ r ... ST" (a status
// report) or "ESC _ G keys ; message ST" (kitty).
void take_string(TerminalReplies& r, const std::string& seq) {
    std::size_t end = seq.back() == BEL ? seq.size() - 1 : seq.size() - 2;
    std::string body = seq.substr(2, end - 2);
    if (seq[1] == 'P') {
        if (body.compare(0, 2, ">|") == 0) r.version = body.substr(2);
        if (holds_test_colour(body)) r.direct_colour = true;
        return;
    }
    body.erase(0, 1);  // the G
    std::size_t semicolon = body.find(';');
    std::string keys = body.substr(0, semicolon);
    std::string id = "i=" + std::to_string(KITTY_QUERY_ID);
    bool ours = false;
    for (std::size_t at = 0; at <= keys.size();) {
        std::size_t comma = keys.find(',', at);
        if (comma == std::string::npos) comma = keys.size();
        if (keys.compare(at, comma - at, id) == 0) ours = true;
        at = comma + 1;
    }
    if (!ours) return;
    r.kitty_answered = true;
    r.kitty_ok = semicolon != std::string::npos && body.compare(semicolon + 1, 2, "OK") == 0;
}

void hand_on(ReplyFilter& f, std::deque<unsigned char>& keys) {
    keys.insert(keys.end(), f.held.begin(), f.held.end());
    f.held.clear();
    f.state = ReplyState::GROUND;
}

void drop(ReplyFilter& f) {
    f.held.clear();
    f.state = ReplyState::GROUND;
}

void feed(ReplyFilter& f, unsigned char b, std::deque<unsigned char>& keys);

// The sequence in progress cannot go on with b: it is handed on (a key) or
// dropped (a broken reply), and b starts afresh.
void break_off(ReplyFilter& f, unsigned char b, bool is_key, std::deque<unsigned char>& keys) {
    if (is_key) {
        hand_on(f, keys);
    } else {
        drop(f);
    }
    feed(f, b, keys);
}

void feed(ReplyFilter& f, unsigned char b, std::deque<unsigned char>& keys) {
    switch (f.state) {
        case ReplyState::GROUND:
            if (b == ESC) {
                f.held.assign(1, static_cast<char>(b));
                f.state = ReplyState::ESCAPE;
            } else {
                keys.push_back(b);
            }
            return;
        case ReplyState::ESCAPE:
            if (b == '[' || b == 'P' || b == '_') {
                f.held.push_back(static_cast<char>(b));
                f.state = b == '['   ? ReplyState::CSI_START
                          : b == 'P' ? ReplyState::DCS_START
                                     : ReplyState::APC_START;
                return;
            }
            if (b == ESC) return break_off(f, b, true, keys);
            f.held.push_back(static_cast<char>(b));
            return hand_on(f, keys);
        case ReplyState::CSI_START:
            if (b == '?') {
                f.held.push_back(static_cast<char>(b));
                f.state = ReplyState::CSI_REPLY;
                return;
            }
            if (is_parameter(b) || is_intermediate(b)) {
                f.held.push_back(static_cast<char>(b));
                f.state = ReplyState::CSI_KEY;
                return;
            }
            if (is_final(b)) {
                f.held.push_back(static_cast<char>(b));
                return hand_on(f, keys);
            }
            return break_off(f, b, true, keys);
        case ReplyState::CSI_KEY:
        case ReplyState::CSI_REPLY: {
            bool reply = f.state == ReplyState::CSI_REPLY;
            if ((is_parameter(b) || is_intermediate(b)) && f.held.size() < HELD_LIMIT) {
                f.held.push_back(static_cast<char>(b));
                return;
            }
            if (!is_final(b)) return break_off(f, b, !reply, keys);
            f.held.push_back(static_cast<char>(b));
            if (reply) {
                take_private_csi(f.replies, f.expecting, f.held);
                return drop(f);
            }
            // No key sends a sequence that ends in t.
            if (b == 't') {
                take_window_report(f.replies, f.held);
                return drop(f);
            }
            return hand_on(f, keys);
        }
        case ReplyState::DCS_START:
        case ReplyState::APC_START:
            if (b == (f.state == ReplyState::DCS_START ? '>' : 'G')) {
                f.held.push_back(static_cast<char>(b));
                f.state = ReplyState::STRING;
                return;
            }
            if (f.state == ReplyState::DCS_START && (b == '0' || b == '1')) {
                f.held.push_back(static_cast<char>(b));
                f.state = ReplyState::DCS_STATUS;
                return;
            }
            return break_off(f, b, true, keys);
        case ReplyState::DCS_STATUS:
            if (b == '$') {
                f.held.push_back(static_cast<char>(b));
                f.state = ReplyState::STRING;
                return;
            }
            return break_off(f, b, true, keys);
        case ReplyState::STRING:
            if (f.held.size() >= HELD_LIMIT) return break_off(f, b, false, keys);
            f.held.push_back(static_cast<char>(b));
            if (b == ESC) {
                f.state = ReplyState::STRING_ESCAPE;
            } else if (b == BEL) {
                take_string(f.replies, f.held);
                drop(f);
            }
            return;
        case ReplyState::STRING_ESCAPE:
            if (b == '\\') {
                f.held.push_back(static_cast<char>(b));
                take_string(f.replies, f.held);
                return drop(f);
            }
            // Not a string terminator: the string was broken off, and its
            // ESC begins something new.
            drop(f);
            feed(f, ESC, keys);
            return feed(f, b, keys);
    }
}

// Whether the sequence in progress may still be a keystroke (and so must
// not wait for more input once no reply is expected).
bool may_be_key(ReplyState s) {
    return s == ReplyState::ESCAPE || s == ReplyState::CSI_START || s == ReplyState::CSI_KEY ||
           s == ReplyState::DCS_START || s == ReplyState::DCS_STATUS || s == ReplyState::APC_START;
}

}  // namespace

void reply_filter_input(ReplyFilter& filter, const unsigned char* bytes, std::size_t length,
                        std::deque<unsigned char>& keys) {
    for (std::size_t i = 0; i < length; ++i) feed(filter, bytes[i], keys);
    if (!filter.expecting && may_be_key(filter.state)) hand_on(filter, keys);
}

// The terminal-reply filter: a keystroke that is not part of a reply is
// never lost, whatever the reads split.
//
// The first byte chooses one of two kinds of input. Even: the rest is a
// script of keystrokes as terminals send them (characters, control keys,
// Escape alone, arrows, function keys, Alt with a key) mixed with the
// replies the screen asks for (device attributes, the sixel geometry, the
// cell size, the text area's size, the graphic rendition's status report,
// the version, the kitty graphics answer), the attributes last of the
// replies, as the terminal sends them. Fed in pieces of one to eight bytes
// while replies are expected, the filter hands on exactly the keystrokes,
// in order, and finds exactly what the replies said. Odd: the
// rest is any bytes at all, fed in such pieces; the filter hands on only
// bytes of the input, in order, all of them when there is no Escape among
// them, holds no more than a sequence's worth at a time, and while no reply
// ended the expectation the pieces make no difference.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "terminal/terminal_reply.h"

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr std::size_t MOST_HELD = 512;  // the filter gives up a longer sequence

// The input's bytes one at a time, zeros once it is used up.
struct Source {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    unsigned next() { return at < size ? data[at++] : 0; }
};

struct Filtered {
    std::string keys;
    TerminalReplies replies;
    bool holds = false;  // a sequence that is no key was still held at the end
};

// The filter over input in pieces whose sizes come from the input itself.
Filtered filter_in_pieces(const std::string& input, bool expecting, bool split) {
    ReplyFilter filter;
    filter.expecting = expecting;
    std::deque<unsigned char> keys;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    for (std::size_t at = 0, k = 0; at < input.size(); ++k) {
        std::size_t n = split ? 1 + bytes[(k * 7) % input.size()] % 8 : input.size();
        if (n > input.size() - at) n = input.size() - at;
        reply_filter_input(filter, bytes + at, n, keys);
        FUZZ_CHECK(filter.held.size() <= MOST_HELD + 1);
        at += n;
    }
    // The expectation ends, as when the terminal never answers: what is
    // held back is handed on.
    filter.expecting = false;
    reply_filter_input(filter, bytes, 0, keys);
    return {std::string(keys.begin(), keys.end()), filter.replies, !filter.held.empty()};
}

std::string describe(const TerminalReplies& r) {
    std::string s = r.device_attributes ? "attributes" : "-";
    for (int a : r.attributes) s += " " + std::to_string(a);
    s += "|" + r.version + "|" + std::to_string(r.sixel_max_width) + "x" +
         std::to_string(r.sixel_max_height) + "|" + std::to_string(r.cell_width) + "x" +
         std::to_string(r.cell_height) + "|" + std::to_string(r.text_width) + "x" +
         std::to_string(r.text_height) + "|" + (r.kitty_answered ? "kitty" : "-") +
         (r.kitty_ok ? " ok" : "") + (r.direct_colour ? "|direct" : "|-");
    return s;
}

bool starts_a_sequence(unsigned char c) { return c == '[' || c == 'P' || c == '_'; }

// A number of up to four digits.
std::string number(Source& in) { return std::to_string((in.next() << 8 | in.next()) % 10000); }

std::string string_terminator(Source& in) { return in.next() % 2 ? "\x1b\\" : "\x07"; }

// The script: the bytes the terminal sends, the keystrokes among them and
// what its replies say.
struct Script {
    std::string input;
    std::string keys;
    TerminalReplies replies;
    bool attributes_sent = false;
    bool after_lone_escape = false;

    void key(const std::string& bytes) {
        input += bytes;
        keys += bytes;
        after_lone_escape = bytes == "\x1b";
    }
    void reply(const std::string& bytes) {
        input += bytes;
        after_lone_escape = false;
    }
};

void add_reply(Script& s, Source& in) {
    switch (in.next() % 8) {
        case 0: {  // the device attributes, which end the expectation
            std::string text = "\x1b[?" + number(in);
            s.replies.attributes.clear();
            for (unsigned n = in.next() % 4; n > 0; --n) {
                const std::string a = number(in);
                text += ";" + a;
                s.replies.attributes.push_back(std::stoi(a));
            }
            s.replies.device_attributes = true;
            s.attributes_sent = true;
            s.reply(text + "c");
            break;
        }
        case 1: {  // the sixel geometry
            const std::string w = number(in), h = number(in);
            s.replies.sixel_max_width = std::stoi(w);
            s.replies.sixel_max_height = std::stoi(h);
            s.reply("\x1b[?2;0;" + w + ";" + h + "S");
            break;
        }
        case 2:  // another graphics attribute, which says nothing of ours
            s.reply("\x1b[?1;0;" + number(in) + "S");
            break;
        case 3: {  // the cell size, counted only when both are there
            const std::string h = number(in), w = number(in);
            if (std::stoi(h) > 0 && std::stoi(w) > 0) {
                s.replies.cell_height = std::stoi(h);
                s.replies.cell_width = std::stoi(w);
            }
            s.reply("\x1b[6;" + h + ";" + w + "t");
            break;
        }
        case 4: {  // the version: printable text
            std::string version;
            for (unsigned n = in.next() % 40; n > 0; --n) {
                version += static_cast<char>(0x20 + in.next() % 95);
            }
            s.replies.version = version;
            s.reply("\x1bP>|" + version + string_terminator(in));
            break;
        }
        case 5: {  // the text area's size, counted only when both are there
            const std::string h = number(in), w = number(in);
            if (std::stoi(h) > 0 && std::stoi(w) > 0) {
                s.replies.text_height = std::stoi(h);
                s.replies.text_width = std::stoi(w);
            }
            s.reply("\x1b[4;" + h + ";" + w + "t");
            break;
        }
        case 6: {  // the graphic rendition's status report, or a refused request
            static const char* const RENDITIONS[] = {
                "0;48;2;1;2;3",   // the test colour kept
                "0;48:2::1:2:3",  // the same with colons and an empty colour space
                "0;48;5;4",       // reduced to the 256 colours
                "0",              // no colour at all
            };
            const unsigned kind = in.next() % 5;
            if (kind == 4) {
                s.reply("\x1bP0$r" + string_terminator(in));
                break;
            }
            if (kind < 2) s.replies.direct_colour = true;
            s.reply(std::string("\x1bP1$r") + RENDITIONS[kind] + "m" + string_terminator(in));
            break;
        }
        default: {  // the kitty graphics answer, to our query or another's
            const bool ours = in.next() % 4 != 0;
            const bool ok = in.next() % 2 != 0;
            if (ours) {
                s.replies.kitty_answered = true;
                s.replies.kitty_ok = ok;
            }
            const std::string id = ours ? std::to_string(KITTY_QUERY_ID) : "7";
            s.reply("\x1b_Gi=" + id + ";" + (ok ? "OK" : "ENOENT:no such image") +
                    string_terminator(in));
            break;
        }
    }
}

void add_token(Script& s, Source& in) {
    const unsigned kind = in.next() % 10;
    switch (kind) {
        case 0:
        case 1:
        case 2: {  // a character; after a lone Escape, none that starts a sequence
            unsigned char c = static_cast<unsigned char>(0x20 + in.next() % 95);
            if (s.after_lone_escape && starts_a_sequence(c)) c = 'a';
            s.key(std::string(1, static_cast<char>(c)));
            break;
        }
        case 3: {  // a control key, Escape apart
            unsigned char c = static_cast<unsigned char>(in.next() % 33);
            if (c == ESC) c = 0x1A;
            if (c == 32) c = 0x7F;
            s.key(std::string(1, static_cast<char>(c)));
            break;
        }
        case 4:  // a byte of a character beyond ASCII
            s.key(std::string(1, static_cast<char>(0x80 + in.next() % 128)));
            break;
        case 5:  // Escape alone
            s.key("\x1b");
            break;
        case 6:  // an arrow or F1 to F4
            s.key(std::string("\x1bO") + "ABCDPQRS"[in.next() % 8]);
            break;
        case 7: {  // a key with parameters: Ctrl-Right, Page Up, F5, ...
            std::string text = "\x1b[";
            const unsigned params = in.next() % 3;
            for (unsigned p = 0; p < params; ++p) text += (p ? ";" : "") + number(in);
            s.key(text + "ABCDHFPQRS~"[in.next() % 11]);
            break;
        }
        case 8: {  // Alt with a character
            unsigned char c = static_cast<unsigned char>(0x20 + in.next() % 95);
            if (starts_a_sequence(c)) c = 'x';
            s.key(std::string("\x1b") + static_cast<char>(c));
            break;
        }
        default:
            // The attributes end the replies: keys follow them, never
            // another reply.
            if (s.attributes_sent) {
                s.key("z");
            } else {
                add_reply(s, in);
            }
            break;
    }
}

bool is_subsequence(const std::string& part, const std::string& whole) {
    std::size_t at = 0;
    for (char c : whole) {
        if (at < part.size() && part[at] == c) ++at;
    }
    return at == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Source in{data + 1, size - 1};
    if (data[0] % 2 == 0) {
        Script s;
        while (in.more()) add_token(s, in);
        const Filtered got = filter_in_pieces(s.input, true, true);
        FUZZ_CHECK(got.keys == s.keys);
        FUZZ_CHECK(describe(got.replies) == describe(s.replies));
        FUZZ_CHECK(!got.holds);
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool expecting = data[0] & 2;
    const Filtered whole = filter_in_pieces(input, expecting, false);
    const Filtered split = filter_in_pieces(input, expecting, true);
    for (const Filtered* f : {&whole, &split}) {
        FUZZ_CHECK(is_subsequence(f->keys, input));
        if (input.find('\x1b') == std::string::npos) FUZZ_CHECK(f->keys == input);
    }
    if (expecting && !whole.replies.device_attributes) {
        FUZZ_CHECK(split.keys == whole.keys);
        FUZZ_CHECK(describe(split.replies) == describe(whole.replies));
    }
    return 0;
}

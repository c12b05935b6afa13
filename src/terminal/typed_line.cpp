/*
 * Applies a terminal's line editing to bytes already read, using the control characters and flags
 * of a termios. typed_line_edit walks the bytes once, changing the text built so far, and stops at
 * the first line end, for which it asks typed_line_ends. typed_line_echo works on text alone and
 * needs no modes.
 */
#include "terminal/typed_line.h"

#include <unistd.h>

namespace {

// A character that is switched off is _POSIX_VDISABLE, 0 on Linux.
bool is_char(unsigned char byte, const struct termios& modes, int which) {
    const cc_t c = modes.c_cc[which];
    // Without the first test a NUL byte would match every switched-off character on Linux.
    return c != _POSIX_VDISABLE && byte == c;
}

bool line_mode(const struct termios& modes) { return (modes.c_lflag & ICANON) != 0; }

}  // namespace

bool typed_line_ends(unsigned char byte, const struct termios& modes) {
    if (byte == '\n') return true;
    if (!line_mode(modes)) return false;
    return is_char(byte, modes, VEOF) || is_char(byte, modes, VEOL) || is_char(byte, modes, VEOL2);
}

TypedLine typed_line_edit(const std::string& bytes, const struct termios& modes) {
    TypedLine line;
    if (!line_mode(modes)) {
        line.text = bytes;
        return line;
    }
    const bool utf8 = (modes.c_iflag & IUTF8) != 0;
    for (unsigned char byte : bytes) {
        // Tested before typed_line_ends, which also accepts this character, so that it is not
        // stored.
        if (is_char(byte, modes, VEOF)) {
            line.end_of_input = line.text.empty();
            return line;
        }
        if (is_char(byte, modes, VERASE)) {
            // A UTF-8 character goes with its continuation bytes.
            while (utf8 && !line.text.empty() && (line.text.back() & 0xC0) == 0x80) {
                line.text.pop_back();
            }
            // Takes the lead byte: of C3 A9 the loop removes A9 and this removes C3.
            if (!line.text.empty()) line.text.pop_back();
            continue;
        }
        if (is_char(byte, modes, VKILL)) {
            line.text.clear();
            continue;
        }
        line.text.push_back(static_cast<char>(byte));
        if (typed_line_ends(byte, modes)) return line;
    }
    return line;
}

std::string typed_line_echo(const std::string& text) {
    std::string shown;
    for (char c : text) {
        // Where char is signed, UTF-8 bytes would be negative and fail the comparison below.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) shown.push_back(c);
        if (c == '\t' || c == '\n') shown.push_back(c);
    }
    return shown;
}

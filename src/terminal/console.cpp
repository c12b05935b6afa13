#include "terminal/console.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/typed_line.h"

void console_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

AnswerStream& standard_answers() {
    static AnswerStream in{STDIN_FILENO, {}, 0, false, terminal_is_standard_input()};
    return in;
}

AnswerStream answer_stream_from_text(std::string text) {
    return AnswerStream{-1, std::move(text), 0, false};
}

namespace {

enum class Typed { LINE, NOTHING, END };

// Shows typed input that the terminal did not echo itself, as it would have.
void echo_typed(const std::string& text, const struct termios& modes) {
    if ((modes.c_lflag & ECHO) == 0) return;
    std::string shown = typed_line_echo(text);
    if (!shown.empty()) terminal_write(shown.data(), shown.size());
}

// One line of typed input at the terminal: what the keyboard read ahead,
// else what the terminal's line mode gives (one line as the user edited
// it). A line mode read that brings several lines got input that arrived
// while keys were read, which the line mode neither edited nor showed: the
// first line is edited and shown here, the rest goes back to the keyboard.
Typed read_typed(AnswerStream& in) {
    struct termios modes {};
    terminal_saved_modes(modes);
    std::size_t shown = 0;
    std::string ahead = key_take_typed_line(shown);
    if (ahead.empty()) {
        char chunk[4096];
        ssize_t n = read(in.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) return Typed::NOTHING;
        if (n <= 0) return Typed::END;
        std::size_t length = static_cast<std::size_t>(n);
        std::size_t end = 0;
        while (end < length && !typed_line_ends(static_cast<unsigned char>(chunk[end]), modes)) {
            ++end;
        }
        if (end + 1 >= length) {
            in.buffer.append(chunk, length);
            return Typed::LINE;
        }
        key_unread(chunk + end + 1, length - end - 1);
        ahead.assign(chunk, end + 1);
    }
    TypedLine line = typed_line_edit(ahead, modes);
    if (line.end_of_input) return Typed::END;
    echo_typed(line.text.substr(std::min(shown, line.text.size())), modes);
    in.buffer += line.text;
    return Typed::LINE;
}

// Makes sure the character at pos + ahead is in the buffer, reading more
// input when needed. False at the end of input.
bool have(AnswerStream& in, std::size_t ahead) {
    while (in.pos + ahead >= in.buffer.size()) {
        // The end typed at the terminal lasts until the next key.
        if (in.ended && in.typed && key_reads() != in.ended_at_key) in.ended = false;
        if (in.ended || in.fd < 0) {
            in.ended = true;
            return false;
        }
        if (in.pos > 0) {
            in.buffer.erase(0, in.pos);
            in.pos = 0;
        }
        if (in.typed) {
            Typed got = read_typed(in);
            if (got == Typed::END) {
                in.ended = true;
                in.ended_at_key = key_reads();
                return false;
            }
            continue;
        }
        char chunk[4096];
        ssize_t n = read(in.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            in.ended = true;
            return false;
        }
        in.buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

char at(const AnswerStream& in, std::size_t ahead) { return in.buffer[in.pos + ahead]; }

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Every conversion first skips white space, line ends included.
bool skip_blanks(AnswerStream& in) {
    while (have(in, 0)) {
        if (!is_blank(at(in, 0))) return true;
        ++in.pos;
    }
    return false;
}

// Length of the run of digits starting ahead characters on.
std::size_t digits_at(AnswerStream& in, std::size_t ahead) {
    std::size_t n = 0;
    while (have(in, ahead + n) && is_digit(at(in, ahead + n))) ++n;
    return n;
}

}  // namespace

bool answer_read_double(AnswerStream& in, double& value) {
    if (!skip_blanks(in)) return false;
    // The longest prefix that is a decimal number; nothing is consumed when
    // there is none.
    std::size_t n = 0;
    if (at(in, 0) == '+' || at(in, 0) == '-') n = 1;
    std::size_t whole = digits_at(in, n);
    n += whole;
    std::size_t fraction = 0;
    if (have(in, n) && at(in, n) == '.') {
        fraction = digits_at(in, n + 1);
        if (whole > 0 || fraction > 0) n += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) return false;
    if (have(in, n) && (at(in, n) == 'e' || at(in, n) == 'E')) {
        std::size_t e = n + 1;
        if (have(in, e) && (at(in, e) == '+' || at(in, e) == '-')) ++e;
        std::size_t exponent = digits_at(in, e);
        if (exponent > 0) n = e + exponent;
    }
    std::string text = in.buffer.substr(in.pos, n);
    in.pos += n;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

bool answer_read_int16(AnswerStream& in, int16_t& value) {
    if (!skip_blanks(in)) return false;
    std::size_t n = 0;
    bool negative = false;
    if (at(in, 0) == '+' || at(in, 0) == '-') {
        negative = at(in, 0) == '-';
        n = 1;
    }
    std::size_t digits = digits_at(in, n);
    if (digits == 0) return false;
    // Arithmetic modulo 2^16: the low 16 bits of the number, whatever its size.
    uint16_t v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        v = static_cast<uint16_t>(v * 10u + static_cast<unsigned>(at(in, n + i) - '0'));
    }
    if (negative) v = static_cast<uint16_t>(0u - v);
    in.pos += n + digits;
    value = static_cast<int16_t>(v);
    return true;
}

bool answer_read_word(AnswerStream& in, std::string& word) {
    if (!skip_blanks(in)) return false;
    std::size_t n = 0;
    while (have(in, n) && !is_blank(at(in, n))) ++n;
    word = in.buffer.substr(in.pos, n);
    in.pos += n;
    return true;
}

int answer_read_doubles(AnswerStream& in, double* a, double* b, double* c) {
    if (!answer_read_double(in, *a)) return 0;
    if (!answer_read_double(in, *b)) return 1;
    if (!answer_read_double(in, *c)) return 2;
    return 3;
}

int answer_read_int16s(AnswerStream& in, int16_t* a, int16_t* b, int16_t* c) {
    if (!answer_read_int16(in, *a)) return 0;
    if (!answer_read_int16(in, *b)) return 1;
    if (!answer_read_int16(in, *c)) return 2;
    return 3;
}

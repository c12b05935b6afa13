// The console dialogue: messages and prompts on standard output, answers
// from standard input.
//
// Answers are one stream of white-space-separated items, not lines: an
// answer may span lines, one line may answer several prompts, and items
// left over wait for the next read. A conversion that meets text that is not
// its kind stops its read; that field and the later ones of the same read
// keep what they held, and the text stays pending. At the end of input every
// read fails at once.
//
// When standard input is the controlling terminal, the answers share the
// typed input with the keyboard: a read takes first what the keyboard read
// ahead and no key took, one line at a time, and the end of input typed at
// the terminal (Ctrl-D at a line's start) ends only the answers asked for
// until the next key is read. From a file or a pipe the end is final.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Prints to standard output; the text has reached it when this returns.
[[gnu::format(printf, 1, 2)]] void console_print(const char* format, ...);

// A stream of answer items: standard input, or a text (in tests).
struct AnswerStream {
    int fd = -1;         // where more input comes from; -1 for none
    std::string buffer;  // input read and not yet consumed, from pos on
    std::size_t pos = 0;
    bool ended = false;              // end of input was met
    bool typed = false;              // fd is the controlling terminal, shared with the keyboard
    unsigned long ended_at_key = 0;  // key_reads() when the end was typed
};

AnswerStream& standard_answers();
AnswerStream answer_stream_from_text(std::string text);

// "%lf": one decimal number (sign, digits, point, exponent), rounded to the
// nearest double. False, with value unchanged, when no number stands next.
bool answer_read_double(AnswerStream& in, double& value);

// "%d": one signed decimal integer into 16 bits. A number outside 16 bits
// keeps its low 16 bits: the arithmetic is modulo 2^16.
bool answer_read_int16(AnswerStream& in, int16_t& value);

// "%s": the next run of non-blank characters, whatever its length.
bool answer_read_word(AnswerStream& in, std::string& word);

// A read of several conversions of one kind ("%lf %lf %lf", "%d %d %d"):
// stops at the first that fails and returns how many were converted.
int answer_read_doubles(AnswerStream& in, double* a, double* b, double* c);
int answer_read_int16s(AnswerStream& in, int16_t* a, int16_t* b, int16_t* c);

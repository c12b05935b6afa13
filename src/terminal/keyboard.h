// The keyboard: single keystrokes read from the terminal, apart from the
// answers that the console reads from standard input.
//
// A key is one byte of terminal input. A key that sends several bytes (an
// arrow, a function key) gives several keys. The terminal's replies to the
// queries of key_query_terminal come on the same line; they are taken out
// of the input and are never keys, however late they come.
//
// A key read takes whatever the terminal has sent, so it reads ahead what
// was typed with the key or quickly after it (a paste, a fast typist).
// When standard input is the terminal too, what was read ahead and not
// taken as a key is the answers' typed input, first in line: typed input
// is one queue in the order typed, whether a key or an answer takes it.
#pragma once

#include <cstddef>
#include <string>

#include "terminal/terminal_reply.h"

// What a key read gives once the keyboard has ended: there is no terminal,
// or it was hung up. No read waits or spins after that.
inline constexpr int KEY_NONE = -1;

// Waits for one keystroke and takes it, without showing it. 0 to 255, or
// KEY_NONE.
int key_read();

// As key_read, and the key is shown on the console after it is read.
int key_read_echo();

// Whether a keystroke is waiting. The key is not taken.
bool key_waiting();

// Puts one character on the console directly: the terminal when there is
// one, else standard output. Anything printed before it appears first.
void console_put_char(char c);

// How many keys were taken (by key_read and key_read_echo) so far.
unsigned long key_reads();

// Takes typed input that the keyboard read ahead and no key took: the
// bytes up to and including the first that ends a line under the
// terminal's line mode, or all of them when none does. shown tells how
// many of the first of them the terminal showed already as they were
// typed (those typed while it was in its line mode). Empty when nothing
// was read ahead.
std::string key_take_typed_line(std::size_t& shown);

// Puts typed input back in front of the keys waiting to be read, in its
// order; none of it was shown. For input that an answer's read from the
// terminal got beyond its line.
void key_unread(const char* bytes, std::size_t length);

// Writes query to the terminal and collects its replies: until the reply
// to CSI c that ends every query has come, or wait_ms have passed, or the
// keyboard has ended. Keys typed meanwhile stay waiting to be read. The
// terminal must be in key mode.
TerminalReplies key_query_terminal(const std::string& query, long wait_ms);

// Lower-cases A to Z; every other code is left as it is.
int key_fold(int key);

// Where keys come from: the terminal, or a script in tests.
struct KeySource {
    virtual int read(bool echo) = 0;
    virtual bool waiting() = 0;
    virtual void put_char(char c) = 0;

  protected:
    ~KeySource() = default;
};

// Makes source the keyboard from now on and returns the one it replaces;
// nullptr puts the terminal back.
KeySource* key_source_install(KeySource* source);

// Whether the keys come from the terminal rather than from an installed source.
bool keys_from_terminal();

// The keyboard: single keystrokes read from the terminal, apart from the
// answers that the console reads from standard input.
//
// A key is one byte of terminal input. A key that sends several bytes (an
// arrow, a function key) gives several keys.
//
// A key read takes whatever the terminal has sent, so it reads ahead what
// was typed with the key or quickly after it (a paste, a fast typist).
// When standard input is the terminal too, what was read ahead and not
// taken as a key is the answers' typed input, first in line: typed input
// is one queue in the order typed, whether a key or an answer takes it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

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

// Reads what the terminal has sent, waiting up to timeout_ms, into the
// keys waiting to be read, through the hooks' input filter. For the screen,
// while it waits for the terminal's replies. False once the keyboard has
// ended.
bool key_collect(int timeout_ms);

// What a layer above (the graphics screen) asks of the terminal's keyboard.
struct KeyboardHooks {
    // Terminal input on its way to the keys: appends the keystrokes among
    // length bytes to keys, taking out what is no keystroke (the terminal's
    // replies). A length of 0 hands on what was held back.
    virtual void filter_input(const unsigned char* bytes, std::size_t length,
                              std::deque<unsigned char>& keys) = 0;
    // Just before a key read waits for the terminal.
    virtual void before_wait() = 0;
    // After terminal input arrived or a wait was interrupted by a signal.
    virtual void after_wake() = 0;
    // A test for a waiting key: the program is between two changes of its
    // picture (a drawing tests between pixels, and while it waits for a
    // pixel that takes long), a moment to show what it has drawn. Must be
    // cheap.
    virtual void key_test() = 0;

  protected:
    ~KeyboardHooks() = default;
};

// Makes hooks the keyboard's from now on (nullptr: none, every byte of
// input is a key) and returns the ones they replace.
KeyboardHooks* keyboard_set_hooks(KeyboardHooks* hooks);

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

// The controlling terminal: the program's keyboard and screen.
//
// Every change this program makes to the terminal goes through here, so that
// one place can give the terminal back as it found it: on a normal exit, and
// on every signal that ends the program.
#pragma once

#include <cstddef>

// Opens the controlling terminal on first use and saves its modes before
// anything changes them. Returns its descriptor, or -1 when the program has
// no terminal (or TERM says it cannot be addressed).
int terminal_fd();

// Key mode: non-canonical input without echo, one keystroke at a time, with
// the signal keys (Ctrl-C, Ctrl-Z, Ctrl-\) keeping their meaning. Off puts
// back the modes the terminal had when it was opened.
void terminal_set_key_mode(bool on);

// Bytes to write to the terminal when it is given back, before its modes
// are restored (for instance, leaving a graphics screen). Replaces what was
// registered before; an empty string registers nothing.
void terminal_set_restore_bytes(const char* bytes, std::size_t length);

// Writes the registered restore bytes and puts back the saved modes.
// Async-signal-safe; harmless when nothing was changed.
void terminal_restore();

// Writes bytes to the terminal, whole, retrying after interruptions.
// Returns false when the terminal is gone.
bool terminal_write(const void* bytes, std::size_t length);

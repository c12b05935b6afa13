// The controlling terminal: the program's keyboard and screen.
//
// Every change this program makes to the terminal goes through here, so that
// one place can give the terminal back as it found it: on a normal exit, and
// on every signal that ends the program.
#pragma once

#include <cstddef>

#include <termios.h>

// Opens the controlling terminal on first use and saves its modes before
// anything changes them. Returns its descriptor, or -1 when the program has
// no terminal. A terminal of any type counts, TERM=dumb too: its keyboard
// works even where its screen shows no pictures.
int terminal_fd();

// Whether standard input is the controlling terminal itself, so that the
// answers typed for prompts and the keys come from one input.
bool terminal_is_standard_input();

// The modes the terminal had when it was opened (its line mode: the erase
// and kill characters, echo). False when there is no terminal.
bool terminal_saved_modes(struct termios& modes);

// Key mode: non-canonical input without echo, one keystroke at a time, with
// the signal keys (Ctrl-C, Ctrl-Z, Ctrl-\) keeping their meaning. Off puts
// back the modes the terminal had when it was opened.
void terminal_set_key_mode(bool on);

// Whether key mode is on.
bool terminal_in_key_mode();

// Puts the key mode back if it is on: after a stop, the shell may have
// set modes of its own.
void terminal_reapply_modes();

// Bytes to write to the terminal when it is given back, before its modes
// are restored (for instance, leaving a graphics screen). Replaces what was
// registered before; an empty string registers nothing.
void terminal_set_restore_bytes(const char* bytes, std::size_t length);

// A function that the handler of a signal ending the program calls first,
// before the terminal is given back: the removal of the program's
// temporary files, which this layer knows nothing of. It must be
// async-signal-safe; nullptr for none.
void terminal_set_ending_hook(void (*hook)());

// Writes the registered restore bytes and puts back the saved modes.
// Async-signal-safe; harmless when nothing was changed. Frames are no
// longer allowed afterwards.
void terminal_restore();

// Output of the graphics screen's frames, which another thread may write.
// A frame is written only while frames are allowed; every signal that
// gives the terminal back forbids them first, and waits (briefly) for a
// frame being written to be complete, so that no frame lands on the text
// screen. Returns false when the frame was not written.
bool terminal_write_frame(const void* bytes, std::size_t length);
void terminal_allow_frames(bool on);

// The signals that concern the screen, each counted and announced by a
// byte on the wake descriptor (if one is set), so that a thread waiting on
// it can act:
// - Ctrl-Z (SIGTSTP) gives the terminal back as a fatal signal does, stops
//   the program, and on its continuation puts the key mode back: the
//   graphics screen is to be entered again.
// - A continuation (SIGCONT), after any stop: the screen is to be drawn
//   again and the modes put back, since the shell may have changed both.
// - A change of the window size (SIGWINCH).
void terminal_set_wake_fd(int fd);
unsigned terminal_stop_count();
unsigned terminal_continue_count();
unsigned terminal_resize_count();

// The terminal's size in cells and, where it tells, in pixels (0 when
// not). False when there is no terminal.
bool terminal_window_size(int& columns, int& rows, int& pixel_width, int& pixel_height);

// Writes bytes to the terminal, whole, retrying after interruptions.
// Returns false when the terminal is gone.
bool terminal_write(const void* bytes, std::size_t length);

// The terminal screen behind the graphics kit: shows the kit's frame on the
// terminal while the kit is in graphics mode.
//
// Graphics mode is the terminal's alternate screen, black, without a
// cursor, in key mode. The picture is the largest 4:3 rectangle that fits,
// as sixels, kitty or iTerm2 images where the terminal shows them (it is
// asked once, on the first entry), else as Unicode symbols in the colours
// the terminal has. A presenter thread encodes and writes the frame: about
// ten times a second while it changes (handed over at the program's tests
// for a key, however little changed, and at least every quarter of a
// second), at once when the program is about to wait for a key, and anew
// after a resize or a stop. The drawing thread only copies the frame for
// it now and then.
#pragma once

#include "kit/kit.h"

// The screen of the controlling terminal, one for the program: the screen
// of the programs' own kit. Made on first use; from then on it also takes
// the terminal's replies out of the keyboard's input.
FrameScreen& terminal_screen();

// Whether the terminal screen is in graphics mode.
bool screen_in_graphics();

// The encoding chosen on the first entry ("symbols", "sixels", "kitty",
// "iterm2"), or "none" before it.
const char* screen_encoding_name();

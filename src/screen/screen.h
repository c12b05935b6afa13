// The terminal screen: shows a kit's frame on the controlling terminal
// while the kit is in graphics mode.
//
// Graphics mode is the terminal's alternate screen, black, without a
// cursor, in key mode. The picture is the largest 4:3 rectangle that fits,
// as sixels, kitty or iTerm2 images where the terminal shows them (it is
// asked once, on the first entry), else as Unicode symbols in the colours
// the terminal has. A presenter thread encodes and writes the frame: about
// ten times a second while it changes, and never more than a quarter of a
// second after the last frame however few cells changed, at once when the
// program is about to wait for a key, and anew after a resize or a stop.
// The drawing thread copies the frame for it at the drawing's pauses
// (kit_pause) once the gap since the last frame has passed; before that it
// lends the frame to the presenter until its next change, so that a
// drawing step that takes long does not keep the changes before it from
// being shown.
#pragma once

#include <cstdint>

#include <string>

#include "kit/kit.h"

// The screen of the controlling terminal, one for the program, for the kit
// that a program draws with: FrameKit kit(&terminal_screen()). Made on
// first use.
FrameScreen& terminal_screen();

// Whether the terminal screen is in graphics mode.
bool screen_in_graphics();

// The encoding chosen on the first entry ("symbols", "sixels", "kitty",
// "iterm2"), or "none" before it.
const char* screen_encoding_name();

// A line of text on the terminal's last row, under the picture, while the
// screen is in graphics mode: written after every frame, after every
// redraw (a resize, a return from Ctrl-Z) and soon after it is set. Empty
// (the default) writes nothing there. Cut to the width of the window; its
// bytes are the caller's text as they are, so a caller keeps control
// characters out. From the drawing thread.
void screen_set_status(const std::string& line);

// Whether the screen can show a picture in its own colours
// (screen_set_picture): in graphics mode on a terminal that shows images
// or 24-bit colour. From the drawing thread.
bool screen_shows_pictures();

// Shows a picture of width x height pixels of RGB (3 bytes a pixel) in
// place of the kit's frame, in its own colours and at the frame's place,
// until it is set again; nullptr goes back to the frame. Copied: the
// caller may reuse its bytes at once. Where the screen cannot show
// pictures the frame stays. From the drawing thread.
void screen_set_picture(const uint8_t* rgb, int width, int height);

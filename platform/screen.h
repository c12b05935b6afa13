// The terminal screen behind the graphics kit: shows the kit's frame on the
// terminal while the kit is in graphics mode.
//
// Graphics mode is the terminal's alternate screen, black, without a
// cursor, in key mode. The picture is the largest 4:3 rectangle that fits,
// as sixels, kitty or iTerm2 images where the terminal shows them (it is
// asked once, on the first entry), else as Unicode symbols in 24-bit
// colour. A presenter thread encodes and writes the frame: about ten times
// a second while it changes, at once when the program is about to wait for
// a key, and anew after a resize or a stop. The drawing thread only copies
// the frame for it now and then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

// Switches the terminal to the graphics screen, and back to text.
void screen_enter();
void screen_leave();
bool screen_in_graphics();

// Called when the kit's frame has changed, for every pixel, with the
// frame's change count after the change. Inline, so that it costs the
// drawing nearly nothing: once every SCREEN_CHANGES_PER_LOOK changes,
// screen_look_at_frame may hand a copy of the frame to the presenter.
inline constexpr uint64_t SCREEN_CHANGES_PER_LOOK = 256;  // a power of two
void screen_look_at_frame();
inline void screen_frame_changed(uint64_t generation) {
    if ((generation & (SCREEN_CHANGES_PER_LOOK - 1)) == 0) screen_look_at_frame();
}

// Called just before the program waits for a key: the frame is presented
// completely now.
void screen_before_key_wait();

// Called after terminal input arrived or a wait was interrupted.
void screen_service();

// Terminal input passes through here on its way to the keyboard: replies
// from the terminal to the screen's own queries are taken out, keystrokes
// are appended to keys. A length of 0 hands on what was held back for a
// reply that is no longer expected.
void screen_filter_input(const unsigned char* bytes, std::size_t length,
                         std::deque<unsigned char>& keys);

// The encoding chosen on the first entry ("symbols", "sixels", "kitty",
// "iterm2"), or "none" before it.
const char* screen_encoding_name();

// The terminal screen behind the graphics kit: shows the kit's frame on the
// terminal while the kit is in graphics mode.
#pragma once

#include <cstddef>
#include <deque>

// Switches the terminal to the graphics screen, and back to text.
void screen_enter();
void screen_leave();
bool screen_in_graphics();

// Called when the kit's frame has changed; presents it when it is due.
void screen_frame_changed();

// Called just before the program waits for a key: the frame is presented
// completely now.
void screen_before_key_wait();

// Called after terminal input arrived or a wait was interrupted: acts on a
// resize or a resume.
void screen_service();

// Terminal input passes through here on its way to the keyboard: replies
// from the terminal to the screen's own queries are taken out, keystrokes
// are appended to keys.
void screen_filter_input(const unsigned char* bytes, std::size_t length,
                         std::deque<unsigned char>& keys);

/*
 * Tracks graphics mode in one flag and switches the terminal's key mode with it, without drawing
 * anything.
 */
#include "platform/screen.h"

#include "platform/terminal.h"

namespace {
bool graphics = false;
}

void screen_enter() {
    graphics = true;
    terminal_set_key_mode(true);
}

void screen_leave() {
    graphics = false;
    terminal_set_key_mode(false);
}

bool screen_in_graphics() { return graphics; }

void screen_frame_changed() {}

void screen_before_key_wait() {}

void screen_service() {}

void screen_filter_input(const unsigned char* bytes, std::size_t length,
                         std::deque<unsigned char>& keys) {
    // A null pointer with length 0 is an empty range and appends nothing.
    keys.insert(keys.end(), bytes, bytes + length);
}

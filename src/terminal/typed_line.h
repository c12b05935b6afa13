// Typed input that reached the program while the terminal was not in its
// line mode, read ahead with a key (a paste, or typing faster than the
// program asks): edited as the line mode would have edited it, before it
// is taken as an answer.
#pragma once

#include <termios.h>

#include <string>

// Whether byte ends a line under the given modes: the line end, the
// end-of-input character, or an extra line-end character the modes name.
// Without the line mode only the line end does.
bool typed_line_ends(unsigned char byte, const struct termios& modes);

struct TypedLine {
    std::string text;           // the line as edited, with its line end if it had one
    bool end_of_input = false;  // the end-of-input character stood at the line's start
};

// Edits bytes that end at their first line end, if they have one. Under
// the line mode the erase character takes back the character before it
// (all of its bytes, for UTF-8 input), the kill character the line so far,
// and the end-of-input character ends the line without a line end, or, at
// its start, stands for the end of input. Without the line mode the bytes
// stay as they are.
TypedLine typed_line_edit(const std::string& bytes, const struct termios& modes);

// What the terminal would have echoed of a line while it was typed: its
// printable characters, tabs and line end. Control characters are left
// out: written back, they would act on the terminal.
std::string typed_line_echo(const std::string& text);

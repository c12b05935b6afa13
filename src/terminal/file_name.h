// The file name that a command asks for: one word of the answers.
#pragma once

#include "terminal/console.h"

inline constexpr int FILE_NAME_SIZE = 80;  // a typed file name holds at most 79 characters

// Reads one word of the answers as a file name, used exactly as typed. A
// word longer than FILE_NAME_SIZE - 1 characters does not fit in name: it
// is consumed whole and refused with a message, and the result is false.
// At the end of input name is left empty, which names no file.
bool read_file_name(char (&name)[FILE_NAME_SIZE], AnswerStream& in = standard_answers());

// Prints "Filename? ", then read_file_name.
bool ask_file_name(char (&name)[FILE_NAME_SIZE], AnswerStream& in = standard_answers());

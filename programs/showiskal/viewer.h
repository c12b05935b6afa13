// The viewer program: shows an image data file on the graphics screen until
// a key is pressed.
#pragma once

#include "kit/kit.h"

// The program's exit statuses.
inline constexpr int VIEWER_SHOWN = 0;           // the picture was shown, or the usage printed
inline constexpr int VIEWER_CANNOT_OPEN = 1;     // the file could not be opened
inline constexpr int VIEWER_NOT_IMAGE_FILE = 2;  // the file is no image data file
inline constexpr int VIEWER_NO_DISPLAY = 3;      // the display check refused

// The banner, a notice and the usage line, for a command line without
// exactly one file name.
void print_viewer_usage();

// Opens name, asks for the display, draws the picture with kit and waits
// for a key before the screen returns to text. Prints its own messages;
// returns one of the exit statuses above.
int show_image_file(const char* name, FrameKit& kit);

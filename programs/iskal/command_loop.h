// The tracer program: its banner, the display check and the command loop.
#pragma once

#include "kit/kit.h"

// Prints the four menu lines.
void print_menu();

// Runs the tracer from its banner until X, a refused display check or the
// end of the keyboard, drawing with kit. Returns the program's exit status.
int run_tracer(FrameKit& kit);

// The tracer program: its banner, the display check and the command loop.
#pragma once

// Prints the four menu lines.
void print_menu();

// Runs the tracer from its banner until X, a refused display check or the
// end of the keyboard. Returns the program's exit status.
int run_tracer();

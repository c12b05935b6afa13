// iskal: a ray tracer of spheres and planes. Takes no arguments.
#include "field/command_loop.h"

int main() { return run_tracer(); }

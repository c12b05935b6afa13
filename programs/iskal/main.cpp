// iskal: a ray tracer of spheres and planes. Takes no arguments.
#include <signal.h>

#include "iskal/command_loop.h"

int main() {
    // A write past the user's file-size limit fails with an error that the
    // command reports, instead of killing the program with the field unsaved.
    signal(SIGXFSZ, SIG_IGN);
    return run_tracer();
}

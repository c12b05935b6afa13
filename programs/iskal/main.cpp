// iskal: a ray tracer of spheres and planes. Takes no arguments.
#include <signal.h>

#include "files/output_file.h"
#include "iskal/command_loop.h"
#include "kit/kit.h"
#include "screen/screen.h"
#include "terminal/terminal.h"

int main() {
    // A write past the user's file-size limit fails with an error that the
    // command reports, instead of killing the program with the field unsaved.
    signal(SIGXFSZ, SIG_IGN);
    // A signal that ends the program during W or D leaves no temporary of
    // the file being written.
    terminal_set_ending_hook(output_file_remove_temporaries);
    // The field is drawn in this frame, shown on the terminal.
    static FrameKit kit(&terminal_screen());
    return run_tracer(kit);
}

/*
 * Runs an interactive session on one field that lives as long as the call to run_tracer. The
 * banner and the display check come first, and then each turn of the loop prints the object count
 * and menu, reads one key and hands the field to the matching command. Adding and loading take the
 * whole field, while drawing, listing and saving take just its slots and count.
 */
#include "iskal/command_loop.h"

#include <cstdint>

#include "display_check/display_check.h"
#include "editor/editor.h"
#include "editor/file_commands.h"
#include "field/field.h"
#include "render/render.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"

namespace {

void print_banner() {
    console_print("ISKAL - a ray tracer.  Version 0.60   Released January 14, 1988\n");
    console_print(
        "A recreation for Linux terminals: build a field of spheres and planes,\n"
        "list it, save it, and draw it. See the README and iskal(1) for help.\n"
        "\n");
    console_print("This version requires a math coprocessor.\n");
}

}  // namespace

void print_menu() {
    console_print("S - Add a sphere to field       R - Read a field from disk\n");
    console_print("P - Add a plane to the field    W - Write this field to disk\n");
    console_print("D - Draw the field              L - List the field\n");
    console_print("X - Exit this program\n");
}

int run_tracer(FrameKit& kit) {
    Field field{};            // the run's field; its slots start as zero bytes
    int16_t image_width = 0;  // set by the display check
    int16_t image_height = 0;

    print_banner();
    // Must come before the loop, since D passes these two sizes to draw_field. A refusal also
    // gives exit status 0.
    if (check_display(kit, image_width, image_height) == 0) return 0;
    console_print("\n\n");

    for (;;) {
        console_print("%d objects in field, room for %d more.\n", field.object_count,
                      FIELD_CAPACITY - field.object_count);
        print_menu();
        console_put_char('>');
        int key = key_read();
        // Printed before the end test, so a keyboard that ends leaves the same output as X.
        console_print("\n");
        // The keyboard has ended: nobody can press X any more.
        if (key == KEY_NONE) return 0;
        // Folding lets one label serve both cases: 'X' arrives here as 'x'.
        switch (key_fold(key)) {
            case 'd':
                draw_field(kit, field.slots, field.object_count, image_width, image_height);
                break;
            case 'l':
                list_field(field.slots, field.object_count);
                break;
            case 'p':
                add_plane(field);
                break;
            case 'r':
                load_field(field);
                break;
            case 's':
                add_sphere(field);
                break;
            case 'w':
                save_field(field.slots, field.object_count);
                break;
            case 'x':
                return 0;
            // Any other key, such as '1', just brings the status line and menu again.
            default:
                break;
        }
    }
}

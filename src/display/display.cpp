/*
 * Asks the user about the adapter and checks the kit, then brackets drawing between a switch to
 * graphics, with the palette loaded, and a return to text that finishes the kit.
 */
#include "display/display.h"

#include "image_file/image_file.h"
#include "kit/kit.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"

// Index bit 3 adds 56 to the value: index 12 is 8 + 4 and holds 56 + 4 = 60.
const uint16_t CELL_PALETTE[16] = {0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63};

int check_display(int16_t& width, int16_t& height) {
    console_print("This version requires an Enhanced Graphics Adapter. If you do not\n");
    console_print("have and EGA adapter do NOT run this program.\n");
    console_print("Do you have an EGA adapter? ");
    int key = key_read();
    console_print("\n");
    // Any other answer returns before the kit is checked, leaving width and height unset.
    if (key_fold(key) != 'y') return 0;
    if (kit_check(KIT_CHECK_ARGUMENT) != 0) {
        console_print("MetaWindows not installed.\n");
        console_print(
            "You must load the MetaWindows run-time module before running this program.\n");
        return 0;
    }
    width = IMAGE_WIDTH;
    height = IMAGE_HEIGHT;
    return 1;
}

void enter_graphics() {
    kit_set_display(DISPLAY_GRAPHICS);
    KitRecord record;
    kit_get_record(&record);
    kit_set_record(&record);
    kit_set_palette(0, 15, CELL_PALETTE);
}

void leave_graphics() {
    kit_set_display(DISPLAY_TEXT);
    kit_finish();
}

#include "display_check/display_check.h"

#include "display/display.h"
#include "image_file/image_file.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"

int check_display(FrameKit& kit, int16_t& width, int16_t& height) {
    console_print("This version requires an Enhanced Graphics Adapter. If you do not\n");
    console_print("have and EGA adapter do NOT run this program.\n");
    console_print("Do you have an EGA adapter? ");
    int key = key_read();
    console_print("\n");
    if (key_fold(key) != 'y') return 0;
    if (kit_check(kit, KIT_CHECK_ARGUMENT) != 0) {
        console_print("MetaWindows not installed.\n");
        console_print(
            "You must load the MetaWindows run-time module before running this program.\n");
        return 0;
    }
    width = IMAGE_WIDTH;
    height = IMAGE_HEIGHT;
    return 1;
}

void keep_picture_until_key(FrameKit& kit) {
    // Keys typed during the drawing are not commands: they are dropped
    // (this test asks the keyboard itself), and the picture stays until
    // one more key.
    while (key_waiting()) key_read();
    kit_show(kit);
    key_read();
}

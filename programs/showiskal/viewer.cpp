/*
 * Shows one stored image: the file is opened first, then the display is checked, and graphics mode
 * is entered only when both succeed. A failure therefore returns with the terminal still in text
 * mode.
 */
#include "showiskal/viewer.h"

#include "display/display.h"
#include "display/image_rows.h"
#include "display_check/display_check.h"
#include "image_file/image_file.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"

void print_viewer_usage() {
    console_print("SHOWISKAL - show ISKAL data files.  Version 0.60   Released January 14, 1988\n");
    console_print("A recreation for Linux terminals: shows a picture that iskal has stored.\n");
    console_print("\n");
    console_print("Usage: SHOWISKAL filename\n");
}

int show_image_file(const char* name, FrameKit& kit) {
    ImageFile* file = nullptr;
    switch (image_file_open(name, &file)) {
        case IMAGE_FILE_OK:
            break;
        case IMAGE_FILE_BAD_MAGIC:
            console_print("%s is not is not an ISKAL image file or is an incompatable version.\n",
                          name);
            return VIEWER_NOT_IMAGE_FILE;
        default:
            console_print("Could not access %s.\n", name);
            return VIEWER_CANNOT_OPEN;
    }

    int16_t width = 0;  // the screen's size in image pixels, as the check sets it
    int16_t height = 0;
    // Zero is a refusal; the file is already open by now, so this way out must close it too.
    if (check_display(kit, width, height) == 0) {
        image_file_close(file);
        return VIEWER_NO_DISPLAY;
    }

    enter_graphics(kit);
    // A waiting key stops the drawing, so keys typed ahead can leave the picture undrawn; the next
    // call drops them and waits for a new one.
    draw_image_rows(kit, file, width, height, key_waiting);
    keep_picture_until_key(kit);
    leave_graphics(kit);
    image_file_close(file);
    return VIEWER_SHOWN;
}

#include "viewer/viewer.h"

#include "display/display.h"
#include "platform/console.h"
#include "platform/keyboard.h"

void print_viewer_usage() {
    console_print("SHOWISKAL - show ISKAL data files.  Version 0.60   Released January 14, 1988\n");
    console_print("A recreation for Linux terminals: shows a picture that iskal has stored.\n");
    console_print("\n");
    console_print("Usage: SHOWISKAL filename\n");
}

void draw_image_rows(ImageFile* file, int16_t screen_width, int16_t screen_height) {
    const int16_t file_width = image_file_width(file);
    const int16_t file_height = image_file_height(file);
    const int16_t shown_width = file_width < screen_width ? file_width : screen_width;
    const int16_t shown_height = file_height < screen_height ? file_height : screen_height;
    // Pixels of each row that lie beyond the screen's right edge.
    const int passed_over = file_width - shown_width;
    for (int16_t row = 0; row < shown_height; ++row) {
        // Once a row, never inside one: a key stops the drawing between rows.
        if (key_waiting()) return;
        for (int16_t column = 0; column < shown_width; ++column) {
            ImageSample s = image_file_read_pixel(file);
            plot_cell(column, row, s.red, s.green, s.blue);
        }
        for (int i = 0; i < passed_over; ++i) image_file_read_pixel(file);
    }
}

int show_image_file(const char* name) {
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
    if (check_display(width, height) == 0) {
        image_file_close(file);
        return VIEWER_NO_DISPLAY;
    }

    enter_graphics();
    draw_image_rows(file, width, height);
    // The picture stays until a key that was typed after the drawing: the
    // keys waiting now are dropped.
    while (key_waiting()) key_read();
    key_read();
    leave_graphics();
    image_file_close(file);
    return VIEWER_SHOWN;
}

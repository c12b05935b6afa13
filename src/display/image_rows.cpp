#include "display/image_rows.h"

#include "display/display.h"

void draw_image_rows(FrameKit& kit, ImageFile* file, int16_t screen_width, int16_t screen_height,
                     bool (*key_waiting)()) {
    const int16_t file_width = image_file_width(file);
    const int16_t file_height = image_file_height(file);
    const int16_t shown_width = file_width < screen_width ? file_width : screen_width;
    const int16_t shown_height = file_height < screen_height ? file_height : screen_height;
    // Pixels of each row that lie beyond the screen's right edge.
    const int passed_over = file_width - shown_width;
    for (int16_t row = 0; row < shown_height; ++row) {
        // Once a row, never inside one: a key stops the drawing between rows.
        kit_pause(kit);
        if (key_waiting != nullptr && key_waiting()) return;
        for (int16_t column = 0; column < shown_width; ++column) {
            ImageSample s = image_file_read_pixel(file);
            plot_cell(kit, column, row, s.red, s.green, s.blue);
        }
        for (int i = 0; i < passed_over; ++i) image_file_read_pixel(file);
    }
}

#include "render/render.h"

#include "display/display.h"
#include "display_check/display_check.h"
#include "image_file/image_file.h"
#include "pipeline/frame_tracer.h"
#include "render/key_watch.h"
#include "terminal/file_name.h"
#include "terminal/keyboard.h"

namespace {

bool key_came(void* watch) { return key_watch_poll(*static_cast<KeyWatch*>(watch)); }

}  // namespace

void draw_field(FrameKit& kit, const FieldObject* slots, int16_t object_count, int16_t width,
                int16_t height, AnswerStream& in) {
    console_print("Do you want to create a data file for this image? ");
    const int answer = key_fold(key_read_echo());
    console_print("\n");

    ImageFile* file = nullptr;  // set while writing
    if (answer == 'y') {
        console_print("Name of the data file? ");
        char name[FILE_NAME_SIZE];
        if (!read_file_name(name, in)) return;
        const ImageFileStatus status = image_file_create(name, width, height, &file);
        if (status == IMAGE_FILE_CANNOT_OPEN) {
            console_print("Cannot write to %s.\n", name);
            return;
        }
        if (status != IMAGE_FILE_OK) {  // the file is gone already
            console_print("Out of disk space.\n");
            return;
        }
    }

    enter_graphics(kit);
    KeyWatch keys;
    key_watch_start(keys, key_check_period(), &kit);
    // Traced ahead on every core; taken here in pass order. A key that comes
    // while the next pixel is still being traced gives that pixel up, as if
    // it had come just before it.
    frame_run(
        {slots, object_count, width, height}, frame_tracer_threads(),
        [&] { return key_watch_waiting(keys); }, {key_came, &keys},
        [&](int16_t x, int16_t y, Rgb colour) {
            // Negative channels go on as they are: the file keeps their low
            // eight bits, the cell shows them as level 0.
            if (file != nullptr) image_file_put_pixel(file, x, y, colour);
            plot_cell(kit, x, y, colour.red, colour.green, colour.blue);
        });
    key_watch_stop(keys);

    // The file is complete before the user is kept waiting. A pixel that
    // did not reach it is reported once the text screen is back.
    const bool write_failed = file != nullptr && image_file_close(file) != IMAGE_FILE_OK;
    keep_picture_until_key(kit);
    leave_graphics(kit);
    if (write_failed) console_print("Error writing to file.\n");
}

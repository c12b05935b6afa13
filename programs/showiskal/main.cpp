// showiskal: shows an image data file that iskal has stored. Takes the
// file's name as its one argument.
#include "kit/kit.h"
#include "screen/screen.h"
#include "showiskal/viewer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        print_viewer_usage();
        return VIEWER_SHOWN;
    }
    static FrameKit kit(&terminal_screen());
    return show_image_file(argv[1], kit);
}

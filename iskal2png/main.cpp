// iskal2png: converts an image data file of iskal into a PNG.
//
//   iskal2png [--screen] DATAFILE PNGFILE
//
// Without --screen the PNG is the image itself, one pixel for each pixel of
// the file; with it, the 640 x 350 screen as showiskal shows the file, in
// the sixteen colours of the display. Exit status 0 when the PNG was
// written, 1 when it was not, 2 for a command line that is not understood.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "image_file/image_file.h"
#include "png/picture.h"
#include "png/png_file.h"

namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_USAGE = 2;

const char USAGE[] = "Usage: iskal2png [--screen] DATAFILE PNGFILE\n";

void complain(const char* format, const char* name, int error) {
    std::fprintf(stderr, "iskal2png: ");
    std::fprintf(stderr, format, name);
    if (error != 0) std::fprintf(stderr, ": %s", std::strerror(error));
    std::fprintf(stderr, "\n");
}

// A note when the file is shorter than its header says: the pixels that are
// not there are shown black, as the viewer shows them.
void note_short_file(const char* name, ImageFile* file) {
    struct stat st {};
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const long long width = image_file_width(file);
    const long long height = image_file_height(file);
    if (width <= 0 || height <= 0) return;
    const long long promised = IMAGE_HEADER_SIZE + 3 * width * height;
    if (st.st_size < promised) {
        std::fprintf(stderr,
                     "iskal2png: %s ends %lld bytes short of its %lld x %lld pixels; the "
                     "missing pixels are black\n",
                     name, promised - static_cast<long long>(st.st_size), width, height);
    }
}

// Whether the two names are one existing file: the PNG would replace the
// data file it was made from.
bool same_file(const char* a, const char* b) {
    struct stat sa {};
    struct stat sb {};
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int convert(const char* data_name, const char* png_name, bool screen) {
    if (same_file(data_name, png_name)) {
        complain("%s would replace the data file it is made from", png_name, 0);
        return EXIT_NOT_WRITTEN;
    }
    ImageFile* file = nullptr;
    errno = 0;
    switch (image_file_open(data_name, &file)) {
        case IMAGE_FILE_OK:
            break;
        case IMAGE_FILE_BAD_MAGIC:
            complain("%s is not an image data file of iskal (it does not begin with 5C 01)",
                     data_name, 0);
            return EXIT_NOT_WRITTEN;
        default:
            complain("cannot read %s", data_name, errno);
            return EXIT_NOT_WRITTEN;
    }
    note_short_file(data_name, file);

    Picture picture;
    if (screen) {
        picture = picture_from_screen(file);
    } else {
        const int width = image_file_width(file);
        const int height = image_file_height(file);
        switch (picture_from_samples(file, &picture)) {
            case PICTURE_OK:
                break;
            case PICTURE_NO_PIXELS:
                std::fprintf(stderr, "iskal2png: %s holds an image of %d x %d pixels: no picture\n",
                             data_name, width, height);
                image_file_close(file);
                return EXIT_NOT_WRITTEN;
            case PICTURE_TOO_LARGE:
                std::fprintf(stderr,
                             "iskal2png: %s holds an image of %d x %d pixels, more than %ld in "
                             "all\n",
                             data_name, width, height, PICTURE_MAX_PIXELS);
                image_file_close(file);
                return EXIT_NOT_WRITTEN;
        }
    }
    image_file_close(file);

    errno = 0;
    if (save_png(png_name, picture) != PNG_FILE_OK) {
        complain("cannot write %s", png_name, errno);
        return EXIT_NOT_WRITTEN;
    }
    return EXIT_WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
    bool screen = false;
    const char* names[2] = {nullptr, nullptr};
    int named = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return EXIT_WRITTEN;
        }
        if (arg == "--screen" && !screen) {
            screen = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            named = -1;  // an option that is not ours
            break;
        } else if (named < 2) {
            names[named++] = argv[i];
        } else {
            named = -1;
            break;
        }
    }
    if (named != 2) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    return convert(names[0], names[1], screen);
}

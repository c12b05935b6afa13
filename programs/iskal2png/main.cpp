// iskal2png: converts an image data file of iskal into a PNG.
//
//   iskal2png [--screen] [--aspect] DATAFILE PNGFILE
//
// Without --screen the PNG is the image itself, one pixel for each pixel of
// the file; with it, the 640 x 350 screen as showiskal shows the file, in
// the sixteen colours of the display. --aspect repeats rows so that either
// has the 4:3 shape it is seen at. DATAFILE "-" is standard input, PNGFILE
// "-" standard output. Exit status 0 when the PNG was written, 1 when it
// was not, 2 for a command line that is not understood; SIGINT, SIGTERM,
// SIGHUP and SIGQUIT end it by that signal, with no temporary file left.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/ending_signals.h"
#include "files/output_file.h"
#include "image_file/image_file.h"
#include "png/picture.h"
#include "png/png_file.h"

namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_USAGE = 2;

const char USAGE[] = "Usage: iskal2png [--screen] [--aspect] DATAFILE PNGFILE\n";
enum { OPTION_SCREEN, OPTION_ASPECT };
const std::vector<CommandLineOption> OPTIONS = {
    {.id = OPTION_SCREEN, .name = "screen"},
    {.id = OPTION_ASPECT, .name = "aspect"},
};

struct Request {
    bool screen = false;  // the screen as the viewer shows it, not the image
    bool aspect = false;  // rows repeated to the 4:3 shape
    const char* data_name = nullptr;
    const char* png_name = nullptr;  // "-": standard output
};

void complain(const char* format, const char* name, int error) {
    std::fprintf(stderr, "iskal2png: ");
    std::fprintf(stderr, format, name);
    if (error != 0) std::fprintf(stderr, ": %s", std::strerror(error));
    std::fprintf(stderr, "\n");
}

// A note when the file is shorter than its header says: the pixels that are
// not there are shown black, as the viewer shows them. Only for a file
// whose PNG is made.
void note_short_file(const char* name, ImageFile* file) {
    struct stat st {};
    if (fstat(image_file_descriptor(file), &st) != 0 || !S_ISREG(st.st_mode)) return;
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

// The folder in which a new file for path would be made.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void complain_cannot_open(const char* png_name, PngFileStatus status, const PngFile& png,
                          int error) {
    if (status == PNG_FILE_CANNOT_CREATE && (error == EACCES || error == EPERM || error == EROFS)) {
        // The PNG is made as a new file beside the old one: a file that
        // may be written is of no help in a folder that takes no new file.
        std::fprintf(stderr, "iskal2png: cannot write %s: its folder %s takes no new file (%s)\n",
                     png_name, folder_of(png.output.path).c_str(), std::strerror(error));
        return;
    }
    complain("cannot write %s", png_name, error);
}

int convert(const Request& request) {
    const bool to_standard_output = std::strcmp(request.png_name, "-") == 0;
    // Bytes that are no text would act on the terminal.
    if (to_standard_output && isatty(STDOUT_FILENO)) {
        std::fprintf(stderr,
                     "iskal2png: a PNG is not written to a terminal; redirect standard output\n");
        return EXIT_NOT_WRITTEN;
    }
    const bool from_standard_input = std::strcmp(request.data_name, "-") == 0;
    const char* data_shown = from_standard_input ? "standard input" : request.data_name;
    ImageFile* file = nullptr;
    errno = 0;
    const ImageFileStatus opened =
        from_standard_input
            ? image_file_open_descriptor(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0), &file)
            : image_file_open(request.data_name, &file);
    switch (opened) {
        case IMAGE_FILE_OK:
            break;
        case IMAGE_FILE_BAD_MAGIC:
            complain("%s is not an image data file of iskal (it does not begin with 5C 01)",
                     data_shown, 0);
            return EXIT_NOT_WRITTEN;
        default:
            complain("cannot read %s", data_shown, errno);
            return EXIT_NOT_WRITTEN;
    }
    const int width = image_file_width(file);
    const int height = image_file_height(file);
    if (!request.screen) {
        switch (picture_size_status(width, height)) {
            case PICTURE_OK:
                break;
            case PICTURE_NO_PIXELS:
                std::fprintf(stderr, "iskal2png: %s holds an image of %d x %d pixels: no picture\n",
                             data_shown, width, height);
                image_file_close(file);
                return EXIT_NOT_WRITTEN;
            case PICTURE_TOO_LARGE:
                std::fprintf(stderr,
                             "iskal2png: %s holds an image of %d x %d pixels, more than %ld in "
                             "all\n",
                             data_shown, width, height, PICTURE_MAX_PIXELS);
                image_file_close(file);
                return EXIT_NOT_WRITTEN;
        }
    }
    note_short_file(data_shown, file);

    // The PNG's name is tried before the pixels are read.
    OutputOptions options;
    options.dash_is_standard_output = true;
    options.input_fd = image_file_descriptor(file);
    PngFile png;
    errno = 0;
    const PngFileStatus png_opened = png_file_open(request.png_name, options, &png);
    if (png_opened == PNG_FILE_IS_INPUT) {
        complain("%s would replace the data file it is made from", request.png_name, 0);
        image_file_close(file);
        return EXIT_NOT_WRITTEN;
    }
    if (png_opened != PNG_FILE_OK) {
        complain_cannot_open(request.png_name, png_opened, png, errno);
        image_file_close(file);
        return EXIT_NOT_WRITTEN;
    }
    Picture picture;
    if (request.screen) {
        picture = picture_from_screen(file);
    } else {
        picture_from_samples(file, &picture);
    }
    image_file_close(file);
    if (request.aspect) picture = picture_at_four_thirds(picture);

    errno = 0;
    PngFileStatus status = png_file_write(png, picture);
    const int error = errno;
    const PngFileStatus closed = png_file_close(png);
    if (status == PNG_FILE_OK && closed != PNG_FILE_OK) {
        status = closed;
    } else {
        errno = error;
    }
    if (status != PNG_FILE_OK) {
        complain("cannot write %s", request.png_name, errno);
        return EXIT_NOT_WRITTEN;
    }
    return EXIT_WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line =
        command_line_parse(std::vector<std::string>(argv + 1, argv + argc), OPTIONS);
    // The options in the order given, as far as the line was read: one
    // given twice before a fault or a help is the first thing wrong, a
    // slip rather than a wish.
    Request request;
    bool twice = false;
    for (const GivenOption& option : line.options) {
        bool& given = option.id == OPTION_SCREEN ? request.screen : request.aspect;
        twice = twice || given;
        given = true;
    }
    if (twice) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    const int replied = command_line_reply(line, {"iskal2png", USAGE, nullptr, ISKAL_VERSION});
    if (replied >= 0) return replied;
    if (line.names.size() != 2) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    request.data_name = line.names[0].c_str();
    request.png_name = line.names[1].c_str();
    ending_signals_catch(SIGNAL_ENDS_NOW);
    return convert(request);
}

// iskalrender: traces a scene into a picture with no terminal and no keys.
//
//   iskalrender [OPTIONS] SCENE OUTPUT
//
// SCENE is a field file or a scene text, told apart by what it holds. An
// OUTPUT that ends in .png gets the PNG that iskal2png makes of the image,
// --screen the PNG of the screen, and --aspect repeats either's rows to
// the 4:3 shape it is seen at; --size, --samples and --rows make the
// image's PNG of any size, samples a pixel and rows, traced in bands from
// the top, and --scale repeats every pixel of a PNG. One that ends in .dat
// gets the image data file that the Draw command writes for the same
// field; "-", a pipe or a device gets what --png or --data say, the data
// file by default. Any other name is refused. "-" is standard input or
// output. Ctrl-C, SIGTERM, a hangup and SIGQUIT stop the tracing: a data
// file is written with what was traced, a PNG is not, and the program
// ends by that signal; one more such signal stops the writing too. Exit
// status 0 when the picture was written, 1 when it was not, 2 for a
// command line that is not understood.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/ending_signals.h"
#include "files/output_file.h"
#include "image_file/image_file.h"
#include "iskalrender/progress.h"
#include "iskalrender/render_frame.h"
#include "iskalrender/render_options.h"
#include "iskalrender/render_picture.h"
#include "png/picture.h"
#include "scene_check/scene_warnings.h"
#include "scene_text/scene_file.h"

namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_USAGE = 2;

const char USAGE[] = "Usage: iskalrender [OPTIONS] SCENE OUTPUT\n";
const char HELP[] =
    "Traces a field file or a scene text of iskal into OUTPUT: a PNG of the image\n"
    "when OUTPUT ends in .png, the image data file of the Draw command when it\n"
    "ends in .dat. \"-\" is standard input or standard output; standard output, a\n"
    "pipe or a device gets the data file, or the PNG with --png.\n"
    "\n"
    "  -j N, --jobs=N  trace on N threads (default: one for every core)\n"
    "  --png           a PNG to standard output, a pipe or a device\n"
    "  --data          the image data file there (the default)\n"
    "  --size WxH      a PNG of W x H pixels, 1 to 32767 each (default: 320x175),\n"
    "                  the same view at any size: 4:3 as the screen shows it\n"
    "                  (1600x1200), 1:1 for round balls (1200x1200)\n"
    "  --samples N     N x N rays a pixel, 1 to 16, for smooth edges (default: 1)\n"
    "  --rows A:B      only rows A to B-1 of the picture, counted from the top\n"
    "  --scale K       every pixel of the PNG repeated K x K, 1 to 16\n"
    "  --screen        the PNG of the screen as showiskal shows it\n"
    "  --aspect        the PNG's rows repeated to the 4:3 shape it is seen at\n"
    "  -q, --quiet     no progress bar and no warnings\n"
    "  -h, --help      this text\n"
    "  --version       the version\n";

void complain(const std::string& message, int error = 0) {
    std::fprintf(stderr, "iskalrender: %s", message.c_str());
    if (error != 0) std::fprintf(stderr, ": %s", std::strerror(error));
    std::fprintf(stderr, "\n");
}

std::string hex_byte(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// The folder in which a new file for path would be made.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void complain_cannot_open(const std::string& output, const OutputFile& file) {
    const int error = file.error;
    if (file.kind == OUTPUT_NEW_COPY && (error == EACCES || error == EPERM || error == EROFS)) {
        // The output is made as a new file beside the old one: a file that
        // may be written is of no help in a folder that takes no new file.
        complain("cannot write " + output + ": its folder " + folder_of(file.path) +
                 " takes no new file (" + std::strerror(error) + ")");
        return;
    }
    complain("cannot write " + output, error);
}

// The scene's objects, at most a field of them, as R reads them into an
// empty field, and unless quiet the warnings of what they hold in vain;
// false when there is no scene to trace.
// *input is left a descriptor of the file read (or -1), for the caller to
// tell from the output and close.
bool load_scene(const std::string& name, const std::string& output, bool quiet,
                std::vector<FieldObject>* objects, int* input) {
    const std::string shown = name == "-" ? "standard input" : name;
    std::string bytes;
    int error = 0;
    switch (read_scene_bytes(name.c_str(), &bytes, &error, input)) {
        case SCENE_FILE_OK:
            break;
        case SCENE_FILE_TOO_LARGE:
            complain(shown + " is larger than " + std::to_string(SCENE_FILE_MOST_BYTES >> 20) +
                     " MiB, the most a scene's file may hold");
            return false;
        default:
            complain("cannot read " + shown, error);
            return false;
    }
    if (output_name_leads_to(output.c_str(), *input, true)) {
        complain(output + " would replace the scene it is made from");
        return false;
    }
    SceneContents scene = scene_from_bytes(bytes);
    switch (scene.status) {
        case SCENE_FILE_OK:
            break;
        case SCENE_FILE_BAD_TEXT:
            std::fprintf(stderr, "iskalrender: %s:%d:%d: %s\n",
                         name == "-" ? "<stdin>" : name.c_str(), scene.text.line, scene.text.column,
                         scene.text.message.c_str());
            return false;
        case SCENE_FILE_PART_RECORD: {
            const std::size_t at = first_binary_byte(bytes);
            complain(shown + " is neither a scene text nor a field file: it holds the byte " +
                     hex_byte(static_cast<unsigned char>(bytes[at])) + " at offset " +
                     std::to_string(at) + ", and its " + std::to_string(bytes.size()) +
                     " bytes are no whole number of 68-byte records");
            return false;
        }
        default:
            complain("cannot read " + shown);
            return false;
    }
    if (!quiet) {
        const std::string file = name == "-" ? "<stdin>" : name;
        for (const SceneWarning& warning :
             scene_warnings(scene.objects.data(), scene.objects.size(), scene.text.places)) {
            complain(scene_warning_line(warning, file, scene.text.places));
        }
    }
    if (scene.objects.size() > static_cast<std::size_t>(FIELD_CAPACITY)) {
        if (!quiet) {
            std::fprintf(
                stderr,
                "iskalrender: warning: %s holds %zu objects; the first %d are traced, as R "
                "reads them into an empty field\n",
                shown.c_str(), scene.objects.size(), FIELD_CAPACITY);
        }
        scene.objects.resize(FIELD_CAPACITY);
    }
    *objects = std::move(scene.objects);
    return true;
}

// Where a PNG's bytes go as they are made. A file gets them through a
// buffer, under its temporary name until the commit; a pipe, a device or
// standard output, which cannot take them back, gets them all at the end,
// so that a stopped picture writes nothing there either.
struct PngOutput {
    OutputFile* file;
    bool held;  // kept until the PNG is whole
    std::vector<uint8_t> bytes;
    bool failed = false;
};

constexpr std::size_t PNG_BUFFER_BYTES = std::size_t{1} << 20;

bool png_output_flush(PngOutput& out) {
    if (!out.failed && !out.bytes.empty() &&
        !output_file_write(*out.file, out.bytes.data(), out.bytes.size())) {
        out.failed = true;
    }
    out.bytes.clear();
    return !out.failed;
}

bool png_output_write(void* data, const uint8_t* bytes, std::size_t length) {
    PngOutput& out = *static_cast<PngOutput*>(data);
    if (out.failed) return false;
    out.bytes.insert(out.bytes.end(), bytes, bytes + length);
    return out.held || out.bytes.size() < PNG_BUFFER_BYTES || png_output_flush(out);
}

// The screen that showiskal shows of the image traced in pass order, as
// a PNG at the shape and scale asked for.
RenderPictureStatus screen_png(const RenderOptions& options,
                               const std::vector<FieldObject>& objects, FrameProgress& progress,
                               PngSink sink) {
    std::vector<uint8_t> image = image_file_new_bytes(IMAGE_WIDTH, IMAGE_HEIGHT);
    render_frame(objects.data(), static_cast<int16_t>(objects.size()), options.jobs, progress,
                 ending_signals_stop(), image);
    if (ending_signals_caught() != 0) return RENDER_PICTURE_STOPPED;
    ImageFile* file = nullptr;
    if (image_file_open_bytes(image.data(), image.size(), &file) != IMAGE_FILE_OK) {
        return RENDER_PICTURE_FAILED;
    }
    const Picture picture = picture_from_screen(file);
    image_file_close(file);
    ShapedPng png;
    if (!shaped_png_start(png, {picture.width, picture.height, options.aspect, options.scale},
                          sink)) {
        return RENDER_PICTURE_FAILED;
    }
    const bool rows = shaped_png_rows(png, picture.rgb.data(), picture.height);
    return shaped_png_finish(png) && rows ? RENDER_PICTURE_WRITTEN : RENDER_PICTURE_FAILED;
}

// The PNG of the picture, traced in bands and written as they come, or of
// the screen; into file, committed only when it is whole and no stop came.
// *stopped says whether a stop signal came before the commit: then nothing
// is written and the old file stays. A signal after it finds the work done.
int write_png(const RenderOptions& options, const std::vector<FieldObject>& objects,
              OutputFile& file, const std::string& output, bool& stopped) {
    PngOutput out = {&file, file.kind == OUTPUT_DIRECT || file.kind == OUTPUT_STANDARD};
    const PngSink sink = {png_output_write, &out};
    FrameProgress progress;
    ProgressBar bar;
    const bool show_progress = !options.quiet && isatty(STDERR_FILENO);
    RenderPictureStatus made;
    if (options.screen) {
        if (show_progress) progress_start(bar, progress, IMAGE_WIDTH, IMAGE_HEIGHT, STDERR_FILENO);
        made = screen_png(options, objects, progress, sink);
    } else {
        const PictureJob job = {objects.data(),
                                static_cast<int16_t>(objects.size()),
                                static_cast<int16_t>(options.width),
                                static_cast<int16_t>(options.height),
                                options.samples,
                                options.first_row,
                                options.end_row,
                                options.aspect,
                                options.scale};
        if (show_progress) {
            progress_start_rows(bar, progress, job.width, job.end_row - job.first_row,
                                STDERR_FILENO);
        }
        made = render_picture(job, options.jobs, progress, ending_signals_stop(), sink);
    }
    if (show_progress) progress_stop(bar);
    // A stopped picture is no picture: nothing is written. A write that a
    // stop cut short (a full pipe) is no fault to report either.
    const auto cut_by_stop = [&] { return file.error == EINTR && ending_signals_caught() != 0; };
    if (made == RENDER_PICTURE_STOPPED || ending_signals_caught() != 0) {
        stopped = true;
        return EXIT_NOT_WRITTEN;
    }
    if (made == RENDER_PICTURE_FAILED && !out.failed) {
        complain("cannot make the PNG of the picture");
        return EXIT_NOT_WRITTEN;
    }
    if (out.failed || !png_output_flush(out)) {
        if (cut_by_stop()) {
            stopped = true;
        } else {
            complain("cannot write " + output, file.error);
        }
        return EXIT_NOT_WRITTEN;
    }
    // The commit looks for a stop once more, with the signals held: a PNG
    // is written only when none came since the open.
    if (output_file_commit(file) != OUTPUT_FILE_OK) {
        if (cut_by_stop()) {
            stopped = true;
        } else {
            complain("cannot write " + output, file.error);
        }
        return EXIT_NOT_WRITTEN;
    }
    return EXIT_WRITTEN;
}

// The image data file of the Draw command, traced in its pass order; a
// stopped frame keeps what was traced (and *stopped is set), and only a
// further signal stops its writing.
int write_data_file(const RenderOptions& options, const std::vector<FieldObject>& objects,
                    OutputFile& file, const std::string& output, bool& stopped) {
    std::vector<uint8_t> image = image_file_new_bytes(IMAGE_WIDTH, IMAGE_HEIGHT);
    FrameProgress progress;
    ProgressBar bar;
    const bool show_progress = !options.quiet && isatty(STDERR_FILENO);
    if (show_progress) progress_start(bar, progress, IMAGE_WIDTH, IMAGE_HEIGHT, STDERR_FILENO);
    render_frame(objects.data(), static_cast<int16_t>(objects.size()), options.jobs, progress,
                 ending_signals_stop(), image);
    if (show_progress) progress_stop(bar);
    stopped = ending_signals_caught() != 0;
    file.stops_seen = ending_signals_count().load();
    if (!output_file_write(file, image.data(), image.size()) ||
        output_file_commit(file) != OUTPUT_FILE_OK) {
        if (file.error == EINTR && ending_signals_caught() != 0) {
            stopped = true;  // the old file stays
        } else {
            complain("cannot write " + output, file.error);
        }
        return EXIT_NOT_WRITTEN;
    }
    return EXIT_WRITTEN;
}

// What OUTPUT leads to, for the kind of picture it gets.
OutputTarget output_target(const std::string& name) {
    if (name == "-" || output_name_descriptor(name.c_str()) >= 0) return OUTPUT_TARGET_STREAM;
    struct stat st {};
    const bool other = stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    return other ? OUTPUT_TARGET_STREAM : OUTPUT_TARGET_FILE;
}

int render(const RenderOptions& options) {
    const bool to_standard = options.output == "-";
    const std::string output = to_standard ? "standard output" : options.output;
    // Bytes that are no text would act on the terminal.
    if (to_standard && isatty(STDOUT_FILENO)) {
        complain("a picture is not written to a terminal; redirect standard output");
        return EXIT_NOT_WRITTEN;
    }
    std::vector<FieldObject> objects;
    int input = -1;
    const bool loaded = load_scene(options.scene, options.output, options.quiet, &objects, &input);
    if (!loaded) {
        if (input >= 0) close(input);
        return EXIT_NOT_WRITTEN;
    }

    // From here on a stop signal stops the frame, and the output's
    // temporary is never left behind.
    ending_signals_catch(SIGNAL_STOPS);
    OutputOptions output_options;
    output_options.dash_is_standard_output = true;
    output_options.input_fd = input;
    output_options.stops = &ending_signals_count();
    OutputFile file;
    const OutputFileStatus opened = output_file_open(options.output.c_str(), output_options, &file);
    if (input >= 0) close(input);
    // A stop while a pipe's reader was awaited.
    if (opened != OUTPUT_FILE_OK && ending_signals_caught() != 0) {
        end_by_signal(ending_signals_caught());
    }
    if (opened == OUTPUT_FILE_IS_INPUT) {
        complain(options.output + " would replace the scene it is made from");
        return EXIT_NOT_WRITTEN;
    }
    if (opened != OUTPUT_FILE_OK) {
        complain_cannot_open(output, file);
        return EXIT_NOT_WRITTEN;
    }

    bool stopped = false;
    int status = options.png ? write_png(options, objects, file, output, stopped)
                             : write_data_file(options, objects, file, output, stopped);
    // An uncommitted copy goes with the close; the old file stays.
    if (output_file_close(file) != OUTPUT_FILE_OK && status == EXIT_WRITTEN && !stopped) {
        complain("cannot write " + output, file.error);
        status = EXIT_NOT_WRITTEN;
    }
    // A signal that came only once the picture was the file's finds the
    // work done.
    if (stopped) end_by_signal(ending_signals_caught());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed =
        parse_render_options(std::vector<std::string>(argv + 1, argv + argc));
    switch (parsed.status) {
        case RENDER_OPTIONS_HELP:
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return EXIT_WRITTEN;
        case RENDER_OPTIONS_VERSION:
            std::printf("iskalrender (iskal) %s\n", ISKAL_VERSION);
            return EXIT_WRITTEN;
        case RENDER_OPTIONS_BAD:
            if (!parsed.message.empty()) complain(parsed.message);
            std::fputs(USAGE, stderr);
            return EXIT_USAGE;
        case RENDER_OPTIONS_OK:
            break;
    }
    RenderOptions options = parsed.options;
    const OutputKindChoice kind = choose_output_kind(
        options.output, options.png_given, options.data_given, output_target(options.output));
    if (!kind.ok) {
        complain(kind.message);
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    options.png = kind.png;
    return render(options);
}

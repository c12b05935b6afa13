// The command line of iskalrender, read by cli/command_line.h.
#pragma once

#include <string>
#include <vector>

inline constexpr int MOST_JOBS = 1024;  // threads that -j may ask for

inline constexpr int MOST_SIDE = 32767;       // --size's width and height at most
inline constexpr int MOST_SAMPLES_SIDE = 16;  // --samples N at most: N x N rays a pixel
inline constexpr int MOST_SCALE = 16;         // --scale at most
inline constexpr int DEFAULT_WIDTH = 320;     // the picture's size without --size: the
inline constexpr int DEFAULT_HEIGHT = 175;    // image data file's

struct RenderOptions {
    std::string scene;        // a field file or a scene text; "-" for standard input
    std::string output;       // "-" for standard output
    int jobs = 0;             // threads to trace on; 0: one for every core
    bool png = false;         // a PNG, because of --png or an OUTPUT that ends in .png
    bool png_given = false;   // --png
    bool data_given = false;  // --data
    bool screen = false;      // the PNG of the screen, not of the image
    bool aspect = false;      // the PNG's rows repeated to the 4:3 shape it is seen at
    bool quiet = false;       // no progress bar and no warnings

    int width = DEFAULT_WIDTH;  // the picture's size in pixels: --size
    int height = DEFAULT_HEIGHT;
    int samples = 1;               // --samples N: N x N rays a pixel
    int scale = 1;                 // --scale: every pixel of the PNG repeated scale x scale
    int first_row = 0;             // --rows A:B, counted from the top; the whole picture
    int end_row = DEFAULT_HEIGHT;  // without it
    bool sized = false;            // --size was given
    bool rows = false;             // --rows was given
};

enum RenderOptionsStatus {
    RENDER_OPTIONS_OK,
    RENDER_OPTIONS_HELP,     // -h or --help
    RENDER_OPTIONS_VERSION,  // --version
    RENDER_OPTIONS_BAD,      // not understood; the message says why, when it can
};

struct ParsedOptions {
    RenderOptionsStatus status = RENDER_OPTIONS_OK;
    RenderOptions options;
    std::string message;  // RENDER_OPTIONS_BAD: what was wrong; empty for the wrong number of names
};

// args are the words after the program's name.
ParsedOptions parse_render_options(const std::vector<std::string>& args);

// Whether name ends in ".png", in any case.
bool names_png(const std::string& name);

// Whether name ends in ".dat", in any case.
bool names_dat(const std::string& name);

// What an OUTPUT name leads to, as far as the kind of picture written
// there depends on it.
enum OutputTarget {
    OUTPUT_TARGET_FILE,    // a regular file, or a new name
    OUTPUT_TARGET_STREAM,  // "-", a descriptor of the caller's, a pipe or a device
};

struct OutputKindChoice {
    bool ok = true;
    bool png = false;     // ok: a PNG; else the image data file
    std::string message;  // not ok: why the name is refused
};

// The kind of picture that an OUTPUT gets: a PNG for NAME.png, the image
// data file for NAME.dat, and for a stream what --png or --data say (the
// data file by default). Any other file's name is refused, so that no
// field file, scene text or other file is replaced by a picture.
OutputKindChoice choose_output_kind(const std::string& name, bool png_given, bool data_given,
                                    OutputTarget target);

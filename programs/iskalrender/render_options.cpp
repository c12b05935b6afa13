/*
 * Turns the words of a command line into render options, and settles separately whether an output
 * is a PNG or an image data file. The parser hands the words to command_line_parse with the option
 * table, copies each option's value into the result, and only then tests the options against one
 * another and the output name. Any fault drops what was gathered and gives a fresh result with a
 * message, and the first fault found is the one reported. The choice of output kind is a call of
 * its own, which the parser does not make.
 */
#include "iskalrender/render_options.h"

#include <utility>

#include "cli/command_line.h"

namespace {

// These ids tie three places together: the table below, the switch in parse_render_options and,
// for options with a value, value_wanted.
enum {
    OPTION_JOBS,
    OPTION_PNG,
    OPTION_DATA,
    OPTION_SCREEN,
    OPTION_ASPECT,
    OPTION_QUIET,
    OPTION_SIZE,
    OPTION_SAMPLES,
    OPTION_SCALE,
    OPTION_ROWS,
};
const std::vector<CommandLineOption> OPTIONS = {
    {.id = OPTION_JOBS, .name = "jobs", .letter = 'j', .takes_value = true},
    {.id = OPTION_PNG, .name = "png"},
    {.id = OPTION_DATA, .name = "data"},
    {.id = OPTION_SCREEN, .name = "screen"},
    {.id = OPTION_ASPECT, .name = "aspect"},
    {.id = OPTION_QUIET, .name = "quiet", .letter = 'q'},
    {.id = OPTION_SIZE, .name = "size", .takes_value = true},
    {.id = OPTION_SAMPLES, .name = "samples", .takes_value = true},
    {.id = OPTION_SCALE, .name = "scale", .takes_value = true},
    {.id = OPTION_ROWS, .name = "rows", .takes_value = true},
};

ParsedOptions bad(const std::string& message) {
    ParsedOptions parsed;
    parsed.status = RENDER_OPTIONS_BAD;
    parsed.message = message;
    return parsed;
}

// A number from least to most, in decimal digits only.
bool read_number(const std::string& word, int least, int most, int* number) {
    // Five digits at most keep value at 99999 or less, so the sum below cannot overflow an int.
    // Leading zeros count too: "000001" is refused.
    if (word.empty() || word.size() > 5) return false;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // The result is written only once the number is in range, so a refused word leaves the
    // caller's value as it was.
    if (value < least || value > most) return false;
    *number = value;
    return true;
}

// Two numbers with `between` between them: "1600x1200", "0:600".
bool read_pair(const std::string& word, const char* between, int least, int most, int* first,
               int* second) {
    // Either character of between separates, so "xX" takes 1600x1200 and 1600X1200. The split is
    // at the first one: "1x2x3" leaves "2x3" as the second number, which read_number refuses.
    const std::size_t at = word.find_first_of(between);
    return at != std::string::npos && read_number(word.substr(0, at), least, most, first) &&
           read_number(word.substr(at + 1), least, most, second);
}

const std::string JOBS_WANTED =
    "-j takes a number of threads from 1 to " + std::to_string(MOST_JOBS);
const std::string SIZE_WANTED =
    "--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(MOST_SIDE);
const std::string SAMPLES_WANTED =
    "--samples takes a number from 1 to " + std::to_string(MOST_SAMPLES_SIDE);
const std::string SCALE_WANTED = "--scale takes a number from 1 to " + std::to_string(MOST_SCALE);
const std::string ROWS_WANTED = "--rows takes A:B, the rows from A to B - 1 of the picture";

// The message for an option whose value is missing, the same as for a bad value. The default
// serves --jobs, so a new option that takes a value needs a case here or it is answered with the
// text for -j.
const std::string& value_wanted(int option) {
    switch (option) {
        case OPTION_SIZE:
            return SIZE_WANTED;
        case OPTION_SAMPLES:
            return SAMPLES_WANTED;
        case OPTION_SCALE:
            return SCALE_WANTED;
        case OPTION_ROWS:
            return ROWS_WANTED;
        default:
            return JOBS_WANTED;
    }
}

}  // namespace

namespace {

// Whether name ends in the four characters of ending, in any case; a name
// of the ending alone (".png") is no file named so.
bool ends_in(const std::string& name, const char* ending) {
    // Fewer than five characters cannot hold a name before the ending. The last test below does
    // the same for a path: "dir/.png" is refused, "dir/a.PNG" is taken.
    if (name.size() < 5) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return end == ending && name[name.size() - 5] != '/';
}

}  // namespace

bool names_png(const std::string& name) { return ends_in(name, ".png"); }

bool names_dat(const std::string& name) { return ends_in(name, ".dat"); }

// The name's ending decides first, and a flag that contradicts it is refused, not obeyed. Flags
// alone decide only for a stream whose name has neither ending: there --png gives a PNG, and
// without it choice.png keeps its initial value. Any other target needs one of the two endings.
OutputKindChoice choose_output_kind(const std::string& name, bool png_given, bool data_given,
                                    OutputTarget target) {
    OutputKindChoice choice;
    const auto refuse = [&](const std::string& message) {
        choice.ok = false;
        choice.message = message;
        return choice;
    };
    if (png_given && data_given) return refuse("--png and --data ask for two kinds of picture");
    if (names_png(name)) {
        if (data_given) return refuse("--data writes an image data file: name the OUTPUT NAME.dat");
        choice.png = true;
        return choice;
    }
    if (names_dat(name)) {
        if (png_given) return refuse("--png writes a PNG: name the OUTPUT NAME.png");
        return choice;
    }
    if (target == OUTPUT_TARGET_STREAM) {
        choice.png = png_given;
        return choice;
    }
    return refuse(name +
                  " is no picture's name: name the OUTPUT NAME.png for a PNG or NAME.dat for "
                  "the image data file");
}

ParsedOptions parse_render_options(const std::vector<std::string>& args) {
    const CommandLine line = command_line_parse(args, OPTIONS);
    ParsedOptions parsed;
    RenderOptions& o = parsed.options;
    bool samples_given = false;
    bool scale_given = false;
    // Read in the order given, as far as the line was read: a bad number
    // before a fault or a help is the first thing wrong.
    for (const GivenOption& option : line.options) {
        switch (option.id) {
            case OPTION_JOBS:
                if (!read_number(option.value, 1, MOST_JOBS, &o.jobs)) return bad(JOBS_WANTED);
                break;
            case OPTION_SIZE:
                if (!read_pair(option.value, "xX", 1, MOST_SIDE, &o.width, &o.height)) {
                    return bad(SIZE_WANTED);
                }
                // Records that the option was given, which width and height alone cannot tell; the
                // tests after the loop need to know.
                o.sized = true;
                break;
            case OPTION_SAMPLES:
                if (!read_number(option.value, 1, MOST_SAMPLES_SIDE, &o.samples)) {
                    return bad(SAMPLES_WANTED);
                }
                samples_given = true;
                break;
            case OPTION_SCALE:
                if (!read_number(option.value, 1, MOST_SCALE, &o.scale)) return bad(SCALE_WANTED);
                scale_given = true;
                break;
            case OPTION_ROWS:
                if (!read_pair(option.value, ":", 0, MOST_SIDE, &o.first_row, &o.end_row)) {
                    return bad(ROWS_WANTED);
                }
                o.rows = true;
                break;
            case OPTION_PNG:
                o.png = true;
                // The output name can also set png further down, so png_given alone tells that the
                // flag itself was there.
                o.png_given = true;
                break;
            case OPTION_DATA:
                o.data_given = true;
                break;
            case OPTION_SCREEN:
                o.screen = true;
                break;
            case OPTION_ASPECT:
                o.aspect = true;
                break;
            case OPTION_QUIET:
                o.quiet = true;
                break;
        }
    }
    switch (line.status) {
        case COMMAND_LINE_OK:
            break;
        case COMMAND_LINE_HELP:
            parsed.status = RENDER_OPTIONS_HELP;
            return parsed;
        case COMMAND_LINE_VERSION:
            parsed.status = RENDER_OPTIONS_VERSION;
            return parsed;
        case COMMAND_LINE_MISSING_VALUE:
            return bad(value_wanted(line.option));
        default:
            return bad(line.message);
    }
    const std::vector<std::string>& names = line.names;
    // Names are counted only after help and version have returned, so neither needs a scene or an
    // output.
    if (names.size() != 2) return bad("");
    o.scene = names[0];
    o.output = names[1];
    // This must come before the tests below: "a.png" allows --size without --png, while "a.dat"
    // with --size and no --png is refused.
    if (names_png(o.output)) o.png = true;
    // With several such options the first in this list is named, whatever their order on the
    // command line. std::pair turns each literal into a const char*, so the entries share one type
    // despite their different lengths.
    for (const auto& [given, option] :
         {std::pair{o.screen, "--screen"}, std::pair{o.aspect, "--aspect"},
          std::pair{o.sized, "--size"}, std::pair{samples_given, "--samples"},
          std::pair{scale_given, "--scale"}, std::pair{o.rows, "--rows"}}) {
        if (given && !o.png) {
            return bad(std::string(option) +
                       " makes a PNG: name the OUTPUT NAME.png, or give --png");
        }
    }
    // The screen, and the image stretched to the screen's shape, are
    // pictures of the image data file: 320 x 175 pixels of one ray each.
    for (const auto& [given, option] :
         {std::pair{o.screen, "--screen"}, std::pair{o.aspect, "--aspect"}}) {
        for (const auto& [also, other] :
             {std::pair{o.sized, "--size"}, std::pair{o.rows, "--rows"}}) {
            if (given && also) {
                return bad(std::string(option) + " pictures the 320x175 image: it takes no " +
                           other);
            }
        }
    }
    // Only --screen refuses --samples; --aspect may be combined with it.
    if (o.screen && samples_given) {
        return bad("--screen pictures the 320x175 image: it takes no --samples");
    }
    // Tested after the loop because --size may follow --rows and change the height. With a height
    // of 1200, 600:1200 passes, while 600:600 is empty and 600:1201 runs past the end. Without
    // --rows the end is the picture's height.
    if (!o.rows) {
        o.end_row = o.height;
    } else if (o.first_row >= o.end_row || o.end_row > o.height) {
        return bad("--rows A:B needs 0 <= A < B <= " + std::to_string(o.height) +
                   ", the picture's height");
    }
    return parsed;
}

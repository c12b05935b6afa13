#include "iskalrender/render_options.h"

#include <utility>

#include "cli/command_line.h"

namespace {

enum { OPTION_JOBS, OPTION_PNG, OPTION_DATA, OPTION_SCREEN, OPTION_ASPECT, OPTION_QUIET };
const std::vector<CommandLineOption> OPTIONS = {
    {.id = OPTION_JOBS, .name = "jobs", .letter = 'j', .takes_value = true},
    {.id = OPTION_PNG, .name = "png"},
    {.id = OPTION_DATA, .name = "data"},
    {.id = OPTION_SCREEN, .name = "screen"},
    {.id = OPTION_ASPECT, .name = "aspect"},
    {.id = OPTION_QUIET, .name = "quiet", .letter = 'q'},
};

ParsedOptions bad(const std::string& message) {
    ParsedOptions parsed;
    parsed.status = RENDER_OPTIONS_BAD;
    parsed.message = message;
    return parsed;
}

// A number of threads, 1 to MOST_JOBS, in decimal digits only.
bool read_jobs(const std::string& word, int* jobs) {
    if (word.empty() || word.size() > 4) return false;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > MOST_JOBS) return false;
    *jobs = value;
    return true;
}

}  // namespace

namespace {

// Whether name ends in the four characters of ending, in any case; a name
// of the ending alone (".png") is no file named so.
bool ends_in(const std::string& name, const char* ending) {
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
    const std::string jobs_wanted =
        "-j takes a number of threads from 1 to " + std::to_string(MOST_JOBS);
    // Read in the order given, as far as the line was read: a bad number
    // of threads before a fault or a help is the first thing wrong.
    for (const GivenOption& option : line.options) {
        switch (option.id) {
            case OPTION_JOBS:
                if (!read_jobs(option.value, &o.jobs)) return bad(jobs_wanted);
                break;
            case OPTION_PNG:
                o.png = true;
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
            return bad(jobs_wanted);  // -j is the only option with a value
        default:
            return bad(line.message);
    }
    const std::vector<std::string>& names = line.names;
    if (names.size() != 2) return bad("");
    o.scene = names[0];
    o.output = names[1];
    if (names_png(o.output)) o.png = true;
    for (const auto& [given, option] :
         {std::pair{o.screen, "--screen"}, std::pair{o.aspect, "--aspect"}}) {
        if (given && !o.png) {
            return bad(std::string(option) +
                       " makes a PNG: name the OUTPUT NAME.png, or give --png");
        }
    }
    return parsed;
}

#include "iskalrender/render_options.h"

#include <utility>

#include "cli/command_line.h"

namespace {

enum { OPTION_JOBS, OPTION_PNG, OPTION_SCREEN, OPTION_ASPECT, OPTION_QUIET };
const std::vector<CommandLineOption> OPTIONS = {
    {.id = OPTION_JOBS, .name = "jobs", .letter = 'j', .takes_value = true},
    {.id = OPTION_PNG, .name = "png"},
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

bool names_png(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return end == ".png";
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

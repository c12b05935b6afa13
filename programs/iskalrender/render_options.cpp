#include "iskalrender/render_options.h"

#include <utility>

namespace {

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
    ParsedOptions parsed;
    RenderOptions& o = parsed.options;
    std::vector<std::string> names;
    const std::string jobs_wanted =
        "-j takes a number of threads from 1 to " + std::to_string(MOST_JOBS);
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
            names.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--help") {
            parsed.status = RENDER_OPTIONS_HELP;
            return parsed;
        } else if (arg == "--version") {
            parsed.status = RENDER_OPTIONS_VERSION;
            return parsed;
        } else if (arg == "-q" || arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--png") {
            o.png = true;
        } else if (arg == "--screen") {
            o.screen = true;
        } else if (arg == "--aspect") {
            o.aspect = true;
        } else if (arg == "-j" || arg == "--jobs") {
            if (i + 1 == args.size() || !read_jobs(args[i + 1], &o.jobs)) return bad(jobs_wanted);
            ++i;
        } else if (arg.rfind("--jobs=", 0) == 0 || arg.rfind("-j", 0) == 0) {
            const std::string value = arg[1] == 'j' ? arg.substr(2) : arg.substr(7);
            if (!read_jobs(value, &o.jobs)) return bad(jobs_wanted);
        } else {
            return bad("unknown option " + arg);
        }
    }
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

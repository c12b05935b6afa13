// The command-line contract of the shell programs, one table of them:
// -h and --help, --version, an unknown or ambiguous option, "--", options
// after the names and bundled short options, with what each prints where
// and its exit status. What is a program's own (its options, its other
// messages) its own test shows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/no_terminal.h"
#include "testing/temp_dir.h"

namespace {

struct Program {
    const char* name;
    const char* path;
    std::string usage;  // the usage line, as it begins the help and ends a fault
    // A phrase the help holds after the usage; nullptr: the usage alone.
    const char* help_holds = nullptr;
    const char* output;  // the name after the input's; nullptr for a program of one name
    // Every long option, as an ambiguous abbreviation names them.
    const char* long_options;
    // Options the program takes, given after the names (short ones
    // bundled where it has them); nullptr for none but -h and --version.
    const char* options_taken = nullptr;
    // Short options bundled, the last with a value it refuses, and its
    // message; nullptr for a program with no short option but -h.
    const char* bundle = nullptr;
    const char* bundle_message = nullptr;
    // What a program that needs a terminal says (status 2) whatever its
    // names, run without one; nullptr for the others.
    const char* wants_terminal = nullptr;
};

const Program PROGRAMS[] = {
    {.name = "fld2txt",
     .path = FLD2TXT,
     .usage = "Usage: fld2txt FIELDFILE [TEXTFILE]\n",
     .help_holds = "iskal-scene(5)",
     .output = "out.txt",
     .long_options = "--help or --version"},
    {.name = "txt2fld",
     .path = TXT2FLD,
     .usage = "Usage: txt2fld [-q] TEXTFILE FIELDFILE\n",
     .help_holds = "iskal-scene(5)",
     .output = "out.fld",
     .long_options = "--help, --quiet or --version"},
    {.name = "iskal2png",
     .path = ISKAL2PNG,
     .usage = "Usage: iskal2png [--screen] [--aspect] DATAFILE PNGFILE\n",
     .output = "out.png",
     .long_options = "--aspect, --help, --screen or --version",
     .options_taken = "--scr"},
    {.name = "iskalrender",
     .path = ISKALRENDER,
     .usage = "Usage: iskalrender [OPTIONS] SCENE OUTPUT\n",
     .help_holds = "-j N, --jobs=N",
     .output = "out.dat",
     .long_options =
         "--aspect, --data, --help, --jobs, --png, --quiet, --rows, --samples, --scale, --screen, "
         "--size or --version",
     .options_taken = "-qj1",
     .bundle = "-qj0",
     .bundle_message = "-j takes a number of threads from 1 to 1024"},
    {.name = "iskalview",
     .path = ISKALVIEW,
     .usage = "Usage: iskalview SCENE\n",
     .help_holds = "iskalview(1)",
     .output = nullptr,
     .long_options = "--help or --version",
     .wants_terminal = "standard input and output must be a terminal"},
};

struct Outcome {
    int status = -1;  // the exit status; -1 when the program did not exit
    std::string out;
    std::string err;
};

// Runs the program in dir with args after its name, with no terminal.
Outcome run_in(const TempDir& dir, const Program& program, const std::vector<std::string>& args) {
    std::vector<std::string> words = {program.path};
    words.insert(words.end(), args.begin(), args.end());
    const ChildRun r = in_child_without_terminal([&] {
        if (chdir(dir.path().c_str()) != 0) return 126;
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(program.path, argv.data());
        return 127;
    });
    return {WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, r.out, r.err};
}

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& w : words) line += (line.empty() ? "" : " ") + w;
    return line;
}

TEST(ShellPrograms, KeepTheCommandLineContract) {
    for (const Program& p : PROGRAMS) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        // The input, which is not there, and the output.
        std::vector<std::string> names = {"missing"};
        if (p.output != nullptr) names.push_back(p.output);
        auto with_names = [&](std::vector<std::string> args) {
            args.insert(args.begin(), names.begin(), names.end());
            return args;
        };
        const std::string prefix = std::string(p.name) + ": ";

        // The help on standard output, status 0, however it is asked for:
        // short, long, abbreviated, after the names, or bundled with a
        // letter that is not read after it.
        const std::vector<std::vector<std::string>> help_lines = {
            {"-h"}, {"--help"}, {"--he"}, with_names({"--help"}), with_names({"-h"}), {"-hy"}};
        const std::string help = run_in(dir, p, {"--help"}).out;
        EXPECT_EQ(help.substr(0, p.usage.size()), p.usage);
        if (p.help_holds == nullptr) {
            EXPECT_EQ(help, p.usage);
        } else {
            EXPECT_NE(help.find(p.help_holds, p.usage.size()), std::string::npos) << help;
        }
        for (const auto& args : help_lines) {
            SCOPED_TRACE(joined(args));
            const Outcome r = run_in(dir, p, args);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, help);
            EXPECT_EQ(r.err, "");
        }

        // The version line, status 0.
        for (const auto& args : {std::vector<std::string>{"--version"},
                                 std::vector<std::string>{"--vers"}, with_names({"--version"})}) {
            SCOPED_TRACE(joined(args));
            const Outcome r = run_in(dir, p, args);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, std::string(p.name) + " (iskal) 0.60\n");
            EXPECT_EQ(r.err, "");
        }

        // A fault named on standard error before the usage line, status 2,
        // and nothing else read: before the names, among them or after.
        const std::string ambiguous =
            "ambiguous option --=1 (could be " + std::string(p.long_options) + ")";
        std::vector<std::pair<std::vector<std::string>, std::string>> faults = {
            {{"--bogus"}, "unknown option --bogus"},
            {with_names({"--bogus=1", "--help"}), "unknown option --bogus=1"},
            {{"-y", "--version"}, "unknown option -y"},
            {with_names({"-H"}), "unknown option -H"},
            // No two long options of a program begin alike: the empty
            // abbreviation is the one that could be more than one.
            {{"--=1"}, ambiguous},
            {with_names({"--=1"}), ambiguous},
        };
        if (p.bundle != nullptr) faults.push_back({with_names({p.bundle}), p.bundle_message});
        for (const auto& [args, message] : faults) {
            SCOPED_TRACE(joined(args));
            const Outcome r = run_in(dir, p, args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, prefix + message + "\n" + p.usage);
        }

        // Options after the names are read, and the names still are
        // names: the program's plain failure for an input that is not
        // there, status 1.
        const std::string not_there = ": No such file or directory\n";
        if (p.options_taken != nullptr) {
            const std::vector<std::string> args = with_names({p.options_taken});
            SCOPED_TRACE(joined(args));
            const Outcome r = run_in(dir, p, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, prefix + "cannot read missing" + not_there);
        }

        // After "--" a word that begins with "-" is a name, the input here.
        for (const std::string first : {"-missing", "--help", "--bogus"}) {
            std::vector<std::string> args = {"--", first};
            if (p.output != nullptr) args.push_back(p.output);
            SCOPED_TRACE(joined(args));
            const Outcome r = run_in(dir, p, args);
            EXPECT_EQ(r.out, "");
            if (p.wants_terminal != nullptr) {
                EXPECT_EQ(r.status, 2);
                EXPECT_EQ(r.err, prefix + p.wants_terminal + "\n");
            } else {
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err, prefix + "cannot read " + first + not_there);
            }
        }
    }
}

}  // namespace

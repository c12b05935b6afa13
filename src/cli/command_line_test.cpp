#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum { JOBS, QUIET, PNG, SCREEN, SIZE };

// A table like a program's, with two long options that begin alike.
const std::vector<CommandLineOption> TABLE = {
    {.id = JOBS, .name = "jobs", .letter = 'j', .takes_value = true},
    {.id = QUIET, .name = "quiet", .letter = 'q'},
    {.id = PNG, .name = "png"},
    {.id = SCREEN, .name = "screen"},
    {.id = SIZE, .name = "size", .takes_value = true},
};

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& w : words) line += (line.empty() ? "" : " ") + w;
    return line;
}

// The options given, as "jobs=4 quiet".
std::string given(const std::vector<GivenOption>& options) {
    static const char* const NAMES[] = {"jobs", "quiet", "png", "screen", "size"};
    std::vector<std::string> words;
    for (const GivenOption& o : options) {
        std::string word = NAMES[o.id];
        if (TABLE[o.id].takes_value) word += "=" + o.value;
        words.push_back(word);
    }
    return joined(words);
}

TEST(CommandLine, LinesTaken) {
    const struct {
        std::vector<std::string> args;
        std::string options;
        std::vector<std::string> names;
    } cases[] = {
        {{}, "", {}},
        {{"a", "b"}, "", {"a", "b"}},
        // Short options, alone, bundled, and with their values.
        {{"-q", "a"}, "quiet", {"a"}},
        {{"-qj4", "a"}, "quiet jobs=4", {"a"}},
        {{"-j", "4", "a"}, "jobs=4", {"a"}},
        {{"-j4"}, "jobs=4", {}},
        {{"-qq"}, "quiet quiet", {}},
        // A value may begin with "-", or be empty.
        {{"-j", "-q"}, "jobs=-q", {}},
        {{"--jobs="}, "jobs=", {}},
        // Long options, whole and abbreviated.
        {{"--jobs=4"}, "jobs=4", {}},
        {{"--jobs", "4"}, "jobs=4", {}},
        {{"--jo=2"}, "jobs=2", {}},
        {{"--j", "2"}, "jobs=2", {}},
        {{"--scr", "a"}, "screen", {"a"}},
        {{"--si", "3"}, "size=3", {}},
        {{"--png", "--png"}, "png png", {}},
        // Options among and after the names, which keep their order.
        {{"a", "-q", "b", "--png"}, "quiet png", {"a", "b"}},
        {{"b", "a", "--size", "9"}, "size=9", {"b", "a"}},
        // "--" ends the options; "-" and an empty word are names.
        {{"--", "-q", "--png"}, "", {"-q", "--png"}},
        {{"-q", "--", "-", "--"}, "quiet", {"-", "--"}},
        {{"-", "x", ""}, "", {"-", "x", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CommandLine line = command_line_parse(c.args, TABLE);
        EXPECT_EQ(line.status, COMMAND_LINE_OK) << line.message;
        EXPECT_EQ(given(line.options), c.options);
        EXPECT_EQ(line.names, c.names);
        EXPECT_EQ(line.option, -1);
        EXPECT_EQ(line.message, "");
    }
}

TEST(CommandLine, HelpVersionAndFaults) {
    const std::string both = "(could be --screen or --size)";
    const struct {
        std::vector<std::string> args;
        CommandLineStatus status;
        std::string message;
        int option;
    } cases[] = {
        {{"-h"}, COMMAND_LINE_HELP, "", -1},
        {{"--help"}, COMMAND_LINE_HELP, "", -1},
        {{"--he"}, COMMAND_LINE_HELP, "", -1},
        {{"-qh", "a"}, COMMAND_LINE_HELP, "", -1},
        {{"a", "b", "c", "--help"}, COMMAND_LINE_HELP, "", -1},
        {{"--version"}, COMMAND_LINE_VERSION, "", -1},
        {{"--v"}, COMMAND_LINE_VERSION, "", -1},
        // The first of them counts; what follows is not read.
        {{"--version", "--bad"}, COMMAND_LINE_VERSION, "", -1},
        {{"-h", "--version"}, COMMAND_LINE_HELP, "", -1},
        {{"--bad", "--help"}, COMMAND_LINE_UNKNOWN, "unknown option --bad", -1},
        // Unknown options, named as given.
        {{"--bad=3"}, COMMAND_LINE_UNKNOWN, "unknown option --bad=3", -1},
        {{"a", "b", "--Screen"}, COMMAND_LINE_UNKNOWN, "unknown option --Screen", -1},
        {{"--pngs"}, COMMAND_LINE_UNKNOWN, "unknown option --pngs", -1},
        {{"-x"}, COMMAND_LINE_UNKNOWN, "unknown option -x", -1},
        {{"a", "-qx"}, COMMAND_LINE_UNKNOWN, "unknown option -x", -1},
        {{"-H"}, COMMAND_LINE_UNKNOWN, "unknown option -H", -1},
        // An abbreviation of more than one, with every one it could be.
        {{"--s"}, COMMAND_LINE_AMBIGUOUS, "ambiguous option --s " + both, -1},
        {{"a", "--s=1"}, COMMAND_LINE_AMBIGUOUS, "ambiguous option --s=1 " + both, -1},
        {{"--=x"},
         COMMAND_LINE_AMBIGUOUS,
         "ambiguous option --=x (could be --help, --jobs, --png, --quiet, --screen, --size or "
         "--version)",
         -1},
        // A value missing at the end of the line, or one given to an
        // option that takes none.
        {{"-j"}, COMMAND_LINE_MISSING_VALUE, "option -j needs a value", JOBS},
        {{"a", "-qj"}, COMMAND_LINE_MISSING_VALUE, "option -j needs a value", JOBS},
        {{"a", "--jobs"}, COMMAND_LINE_MISSING_VALUE, "option --jobs needs a value", JOBS},
        {{"--jo"}, COMMAND_LINE_MISSING_VALUE, "option --jobs needs a value", JOBS},
        {{"--size"}, COMMAND_LINE_MISSING_VALUE, "option --size needs a value", SIZE},
        {{"--png=yes"}, COMMAND_LINE_EXTRA_VALUE, "option --png takes no value", PNG},
        {{"--qu=1", "a"}, COMMAND_LINE_EXTRA_VALUE, "option --quiet takes no value", QUIET},
        {{"--version=2"}, COMMAND_LINE_EXTRA_VALUE, "option --version takes no value", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CommandLine line = command_line_parse(c.args, TABLE);
        EXPECT_EQ(line.status, c.status);
        EXPECT_EQ(line.message, c.message);
        EXPECT_EQ(line.option, c.option);
    }
}

// The options read before a help, a version or a fault come back too, so
// that a program may judge them first, in the order they were given.
TEST(CommandLine, OptionsBeforeTheEnd) {
    const struct {
        std::vector<std::string> args;
        CommandLineStatus status;
        std::string options;
    } cases[] = {
        {{"-j4", "--bad", "-q"}, COMMAND_LINE_UNKNOWN, "jobs=4"},
        {{"a", "-q", "--s", "--png"}, COMMAND_LINE_AMBIGUOUS, "quiet"},
        {{"-qj"}, COMMAND_LINE_MISSING_VALUE, "quiet"},
        {{"--size=2", "--png=1"}, COMMAND_LINE_EXTRA_VALUE, "size=2"},
        {{"-j", "0", "--help", "-q"}, COMMAND_LINE_HELP, "jobs=0"},
        {{"-q", "--version"}, COMMAND_LINE_VERSION, "quiet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CommandLine line = command_line_parse(c.args, TABLE);
        EXPECT_EQ(line.status, c.status);
        EXPECT_EQ(given(line.options), c.options);
    }
}

// A line is read afresh after one that ended inside a bundle of letters.
TEST(CommandLine, EachLineReadAfresh) {
    EXPECT_EQ(command_line_parse({"-qxq", "a"}, TABLE).status, COMMAND_LINE_UNKNOWN);
    const CommandLine line = command_line_parse({"b", "-j5"}, TABLE);
    EXPECT_EQ(line.status, COMMAND_LINE_OK);
    EXPECT_EQ(given(line.options), "jobs=5");
    EXPECT_EQ(line.names, std::vector<std::string>{"b"});
}

// As every program of getopt_long, with POSIXLY_CORRECT the options end at
// the first name.
TEST(CommandLine, PosixlyCorrectEndsTheOptionsAtAName) {
    ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
    const CommandLine posix = command_line_parse({"-q", "a", "-q"}, TABLE);
    ASSERT_EQ(unsetenv("POSIXLY_CORRECT"), 0);
    EXPECT_EQ(posix.status, COMMAND_LINE_OK);
    EXPECT_EQ(given(posix.options), "quiet");
    EXPECT_EQ(posix.names, (std::vector<std::string>{"a", "-q"}));
    const CommandLine gnu = command_line_parse({"-q", "a", "-q"}, TABLE);
    EXPECT_EQ(given(gnu.options), "quiet quiet");
    EXPECT_EQ(gnu.names, std::vector<std::string>{"a"});
}

}  // namespace

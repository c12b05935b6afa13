#include "iskalrender/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    return line;
}

TEST(RenderOptions, CommandLinesTaken) {
    const struct {
        std::vector<std::string> args;
        RenderOptions options;
    } cases[] = {
        {{"s.txt", "out.dat"}, {.scene = "s.txt", .output = "out.dat"}},
        {{"s.fld", "out.png"}, {.scene = "s.fld", .output = "out.png", .png = true}},
        {{"s.fld", "OUT.Png"}, {.scene = "s.fld", .output = "OUT.Png", .png = true}},
        {{"--screen", "s.fld", "out.png"},
         {.scene = "s.fld", .output = "out.png", .png = true, .screen = true}},
        {{"--png", "--screen", "-", "-"},
         {.scene = "-", .output = "-", .png = true, .screen = true}},
        {{"--aspect", "s.fld", "out.png"},
         {.scene = "s.fld", .output = "out.png", .png = true, .aspect = true}},
        {{"-j", "4", "s", "o"}, {.scene = "s", .output = "o", .jobs = 4}},
        {{"-j16", "s", "o"}, {.scene = "s", .output = "o", .jobs = 16}},
        {{"--jobs=1", "s", "o", "-q"}, {.scene = "s", .output = "o", .jobs = 1, .quiet = true}},
        {{"--jobs", "1024", "--quiet", "s", "o"},
         {.scene = "s", .output = "o", .jobs = 1024, .quiet = true}},
        // Bundled, abbreviated, and after the names.
        {{"-qj4", "s", "o"}, {.scene = "s", .output = "o", .jobs = 4, .quiet = true}},
        {{"s", "o.png", "--scr", "--jo", "2"},
         {.scene = "s", .output = "o.png", .jobs = 2, .png = true, .screen = true}},
        {{"--", "-j", "--png"}, {.scene = "-j", .output = "--png"}},
        {{"a.png", "b"}, {.scene = "a.png", .output = "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const ParsedOptions parsed = parse_render_options(c.args);
        ASSERT_EQ(parsed.status, RENDER_OPTIONS_OK) << parsed.message;
        const RenderOptions& o = parsed.options;
        EXPECT_EQ(o.scene, c.options.scene);
        EXPECT_EQ(o.output, c.options.output);
        EXPECT_EQ(o.jobs, c.options.jobs);
        EXPECT_EQ(o.png, c.options.png);
        EXPECT_EQ(o.screen, c.options.screen);
        EXPECT_EQ(o.aspect, c.options.aspect);
        EXPECT_EQ(o.quiet, c.options.quiet);
    }
}

TEST(RenderOptions, CommandLinesRefused) {
    const std::string jobs = "-j takes a number of threads from 1 to 1024";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, ""},
        {{"s.fld"}, ""},
        {{"s.fld", "a.dat", "b.dat"}, ""},
        {{"-j", "0", "s", "o"}, jobs},
        {{"-j", "1025", "s", "o"}, jobs},
        {{"-j", "two", "s", "o"}, jobs},
        {{"-j-1", "s", "o"}, jobs},
        {{"--jobs=", "s", "o"}, jobs},
        {{"s", "o", "-j"}, jobs},
        {{"--size", "s", "o"}, "unknown option --size"},
        {{"-x", "s", "o"}, "unknown option -x"},
        {{"--png=1", "s", "o"}, "option --png takes no value"},
        // The first thing wrong, left to right, is told.
        {{"-j", "0", "--size", "s", "o"}, jobs},
        {{"--size", "-j", "0", "s", "o"}, "unknown option --size"},
        {{"--screen", "s.fld", "out.dat"},
         "--screen makes a PNG: name the OUTPUT NAME.png, or give --png"},
        {{"--aspect", "s.fld", "-"},
         "--aspect makes a PNG: name the OUTPUT NAME.png, or give --png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const ParsedOptions parsed = parse_render_options(c.args);
        EXPECT_EQ(parsed.status, RENDER_OPTIONS_BAD);
        EXPECT_EQ(parsed.message, c.message);
    }
    EXPECT_EQ(parse_render_options({"s", "--help"}).status, RENDER_OPTIONS_HELP);
    EXPECT_EQ(parse_render_options({"-qh"}).status, RENDER_OPTIONS_HELP);
    EXPECT_EQ(parse_render_options({"--version", "x"}).status, RENDER_OPTIONS_VERSION);
}

// The kind of picture an OUTPUT gets, by its name, what it leads to and
// --png or --data; any other name is refused with both forms named.
TEST(RenderOptions, TheOutputKindByItsName) {
    const std::string neither =
        " is no picture's name: name the OUTPUT NAME.png for a PNG or NAME.dat for the image "
        "data file";
    const struct {
        std::string name;
        bool png_given, data_given;
        OutputTarget target;
        bool ok, png;
        std::string message;
    } cases[] = {
        // By the ending, in any case, whatever the name leads to.
        {"a.png", false, false, OUTPUT_TARGET_FILE, true, true, ""},
        {"dir/A.PNG", false, false, OUTPUT_TARGET_FILE, true, true, ""},
        {"a.dat", false, false, OUTPUT_TARGET_FILE, true, false, ""},
        {"a.Dat", false, false, OUTPUT_TARGET_STREAM, true, false, ""},
        {"a.png", true, false, OUTPUT_TARGET_FILE, true, true, ""},
        {"a.dat", false, true, OUTPUT_TARGET_FILE, true, false, ""},
        // A stream: the data file unless --png.
        {"-", false, false, OUTPUT_TARGET_STREAM, true, false, ""},
        {"-", true, false, OUTPUT_TARGET_STREAM, true, true, ""},
        {"-", false, true, OUTPUT_TARGET_STREAM, true, false, ""},
        {"/proc/self/fd/1", true, false, OUTPUT_TARGET_STREAM, true, true, ""},
        // Refused: any other file's name, and a contradiction.
        {"scene.fld", false, false, OUTPUT_TARGET_FILE, false, false, "scene.fld" + neither},
        {"out.jpg", true, false, OUTPUT_TARGET_FILE, false, false, "out.jpg" + neither},
        {"scene.txt", false, true, OUTPUT_TARGET_FILE, false, false, "scene.txt" + neither},
        {"png", false, false, OUTPUT_TARGET_FILE, false, false, "png" + neither},
        {"dir/.png", false, false, OUTPUT_TARGET_FILE, false, false, "dir/.png" + neither},
        {"a.dat", true, false, OUTPUT_TARGET_FILE, false, false,
         "--png writes a PNG: name the OUTPUT NAME.png"},
        {"a.png", false, true, OUTPUT_TARGET_STREAM, false, false,
         "--data writes an image data file: name the OUTPUT NAME.dat"},
        {"-", true, true, OUTPUT_TARGET_STREAM, false, false,
         "--png and --data ask for two kinds of picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (c.png_given ? " --png" : "") + (c.data_given ? " --data" : ""));
        const OutputKindChoice choice =
            choose_output_kind(c.name, c.png_given, c.data_given, c.target);
        EXPECT_EQ(choice.ok, c.ok);
        EXPECT_EQ(choice.png, c.png);
        EXPECT_EQ(choice.message, c.message);
    }
}

}  // namespace

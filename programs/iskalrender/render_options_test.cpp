/*
 * Runs a table of good and a table of bad command lines through parse_render_options, and a table
 * of OUTPUT names through choose_output_kind, and compares what comes back with what each row
 * expects. A command line goes in as words already split; a status, the options and a message come
 * out. Messages are compared whole, so their wording is held here too. The two functions are
 * tested apart because the kind of picture also depends on what the name leads to, which the words
 * alone do not tell.
 */
#include "iskalrender/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only for the trace of a failure: each word with a space after it, so the words -j and 4 read "-j
// 4 ", and no words give an empty line.
std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    return line;
}

// Each row names only the options that its words change; the fields left out keep the defaults of
// RenderOptions. Comparing them all therefore also shows that an option changed nothing else, such
// as a width still 320 after --samples.
TEST(RenderOptions, CommandLinesTaken) {
    const struct {
        // A value may be a word of its own (-j 4), the rest of its word (-j16) or follow an equals
        // sign (--jobs=1). After -- nothing is an option, so -j and --png become the scene and the
        // output there, and png stays false.
        std::vector<std::string> args;
        // A row with --size but no --rows has to name end_row too: the default is 175, and the
        // parser is expected to move it to the new height, 1200 for 1600x1200.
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
        // Pictures of any size and samples; the whole picture without --rows.
        {{"--size", "1600x1200", "s", "o.png"},
         {.scene = "s",
          .output = "o.png",
          .png = true,
          .width = 1600,
          .height = 1200,
          .end_row = 1200,
          .sized = true}},
        {{"--size=1X32767", "--samples", "16", "--png", "s", "o"},
         {.scene = "s",
          .output = "o",
          .png = true,
          .width = 1,
          .height = 32767,
          .samples = 16,
          .end_row = 32767,
          .sized = true}},
        {{"--sa", "4", "--sca", "2", "--aspect", "s", "o.png"},
         {.scene = "s", .output = "o.png", .png = true, .aspect = true, .samples = 4, .scale = 2}},
        {{"--screen", "--scale=16", "s", "o.png"},
         {.scene = "s", .output = "o.png", .png = true, .screen = true, .scale = 16}},
        {{"--rows", "0:1", "s", "o.png"},
         {.scene = "s", .output = "o.png", .png = true, .end_row = 1, .rows = true}},
        {{"--rows", "100:175", "--size", "10x175", "s", "o.png"},
         {.scene = "s",
          .output = "o.png",
          .png = true,
          .width = 10,
          .first_row = 100,
          .end_row = 175,
          .sized = true,
          .rows = true}},
        {{"--size", "7680x5760", "--rows=5759:5760", "s", "o.png"},
         {.scene = "s",
          .output = "o.png",
          .png = true,
          .width = 7680,
          .height = 5760,
          .first_row = 5759,
          .end_row = 5760,
          .sized = true,
          .rows = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const ParsedOptions parsed = parse_render_options(c.args);
        // ASSERT, because the options of a refused command line are not worth comparing; it ends
        // the whole test, so the rows after this one are not run. The parser's message is printed
        // to tell why.
        ASSERT_EQ(parsed.status, RENDER_OPTIONS_OK) << parsed.message;
        const RenderOptions& o = parsed.options;
        EXPECT_EQ(o.scene, c.options.scene);
        EXPECT_EQ(o.output, c.options.output);
        EXPECT_EQ(o.jobs, c.options.jobs);
        // True for --png or for an OUTPUT that ends in .png. The scene's name does not count:
        // a.png as the scene and b as the output leave it false.
        EXPECT_EQ(o.png, c.options.png);
        EXPECT_EQ(o.screen, c.options.screen);
        EXPECT_EQ(o.aspect, c.options.aspect);
        EXPECT_EQ(o.quiet, c.options.quiet);
        // 1X32767 takes both ends of the range that MOST_SIDE bounds, and a capital X between
        // them.
        EXPECT_EQ(o.width, c.options.width);
        EXPECT_EQ(o.height, c.options.height);
        EXPECT_EQ(o.samples, c.options.samples);
        EXPECT_EQ(o.scale, c.options.scale);
        // Counted from 0, with end_row one past the last: 100:175 is 75 rows, and 5759:5760 is the
        // last row alone of a picture 5760 high.
        EXPECT_EQ(o.first_row, c.options.first_row);
        EXPECT_EQ(o.end_row, c.options.end_row);
        // Kept beside the width and height because --size 320x175 gives the same numbers as no
        // --size at all, and yet --aspect is expected to refuse it.
        EXPECT_EQ(o.sized, c.options.sized);
        EXPECT_EQ(o.rows, c.options.rows);
    }
}

// An empty message stands for the wrong number of names: none, one or three instead of two. A
// fault in a single word is told at the first such word from the left. Faults between options are
// judged once all words are read: --rows 0:1201 is held against the height 1200 although --size
// comes after it.
TEST(RenderOptions, CommandLinesRefused) {
    // One message for a number out of range, a word that is no number, an empty value and a
    // missing one. In -j-1 the rest of the word is the value, -1, and not another option. The
    // limit is written out here, so a change of MOST_JOBS has to be carried into this text by
    // hand, as with the limits in the messages below.
    const std::string jobs = "-j takes a number of threads from 1 to 1024";
    // Both sides are needed, with one x between them and nothing after: 320, 320x, x175 and
    // 320x175x2 all fail, and so does 320x32768, one past the limit.
    const std::string size = "--size takes WIDTHxHEIGHT, each from 1 to 32767";
    // 0 and 17 are the numbers just outside the range; 16 is among the command lines taken.
    const std::string samples = "--samples takes a number from 1 to 16";
    const std::string scale = "--scale takes a number from 1 to 16";
    // For a value that is not two plain numbers with a colon between, such as 10, 1:x or -1:5. A
    // pair that reads well but does not fit, such as 5:5 or 0:176, gets another message that names
    // the picture's height.
    const std::string rows = "--rows takes A:B, the rows from A to B - 1 of the picture";
    // Starts with a space because the option's name is put before it: "--size" + png reads "--size
    // makes a PNG: ...".
    const std::string png = " makes a PNG: name the OUTPUT NAME.png, or give --png";
    const struct {
        std::vector<std::string> args;
        // For an abbreviation that fits several options the message lists them all: --s could be
        // four, while --scr and --sca are long enough to be taken.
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
        {{"--width", "s", "o"}, "unknown option --width"},
        {{"-x", "s", "o"}, "unknown option -x"},
        {{"--s", "4", "s", "o.png"},
         "ambiguous option --s (could be --samples, --scale, --screen or --size)"},
        // Sizes, samples, scales and rows out of bounds or not numbers.
        {{"--size", "0x175", "s", "o.png"}, size},
        {{"--size", "320x32768", "s", "o.png"}, size},
        {{"--size", "320", "s", "o.png"}, size},
        {{"--size", "320x", "s", "o.png"}, size},
        {{"--size", "x175", "s", "o.png"}, size},
        {{"--size", "320*175", "s", "o.png"}, size},
        {{"--size", "320x175x2", "s", "o.png"}, size},
        {{"--size", "-320x175", "s", "o.png"}, size},
        {{"s", "o.png", "--size"}, size},
        {{"--samples", "0", "s", "o.png"}, samples},
        {{"--samples", "17", "s", "o.png"}, samples},
        {{"--samples=", "s", "o.png"}, samples},
        {{"--scale", "0", "s", "o.png"}, scale},
        {{"--scale", "17", "s", "o.png"}, scale},
        {{"s", "o.png", "--scale"}, scale},
        {{"--rows", "10", "s", "o.png"}, rows},
        {{"--rows", "1:x", "s", "o.png"}, rows},
        {{"--rows", "-1:5", "s", "o.png"}, rows},
        {{"s", "o.png", "--rows"}, rows},
        {{"--rows", "5:5", "s", "o.png"},
         "--rows A:B needs 0 <= A < B <= 175, the picture's height"},
        {{"--rows", "6:5", "s", "o.png"},
         "--rows A:B needs 0 <= A < B <= 175, the picture's height"},
        {{"--rows", "0:176", "s", "o.png"},
         "--rows A:B needs 0 <= A < B <= 175, the picture's height"},
        {{"--rows", "0:1201", "--size", "1600x1200", "s", "o.png"},
         "--rows A:B needs 0 <= A < B <= 1200, the picture's height"},
        // Only a PNG has other sizes, samples or scales; the data file is the Draw's.
        {{"--size", "1600x1200", "s", "o.dat"}, "--size" + png},
        {{"--samples", "2", "s", "-"}, "--samples" + png},
        {{"--scale", "2", "s", "o.dat"}, "--scale" + png},
        {{"--rows", "0:10", "s", "o.dat"}, "--rows" + png},
        // The screen and the 4:3 shape are those of the 320 x 175 image.
        {{"--screen", "--size", "640x350", "s", "o.png"},
         "--screen pictures the 320x175 image: it takes no --size"},
        {{"--screen", "--samples", "2", "s", "o.png"},
         "--screen pictures the 320x175 image: it takes no --samples"},
        {{"--screen", "--rows", "0:10", "s", "o.png"},
         "--screen pictures the 320x175 image: it takes no --rows"},
        {{"--aspect", "--size", "320x175", "s", "o.png"},
         "--aspect pictures the 320x175 image: it takes no --size"},
        {{"--aspect", "--rows", "0:10", "s", "o.png"},
         "--aspect pictures the 320x175 image: it takes no --rows"},
        {{"--png=1", "s", "o"}, "option --png takes no value"},
        // The first thing wrong, left to right, is told.
        {{"-j", "0", "--width", "s", "o"}, jobs},
        {{"--width", "-j", "0", "s", "o"}, "unknown option --width"},
        {{"--samples", "0", "--size", "0x0", "s", "o.png"}, samples},
        {{"--screen", "s.fld", "out.dat"},
         "--screen makes a PNG: name the OUTPUT NAME.png, or give --png"},
        {{"--aspect", "s.fld", "-"},
         "--aspect makes a PNG: name the OUTPUT NAME.png, or give --png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const ParsedOptions parsed = parse_render_options(c.args);
        // EXPECT, so that the message is still compared when the status is wrong, and the later
        // rows still run.
        EXPECT_EQ(parsed.status, RENDER_OPTIONS_BAD);
        EXPECT_EQ(parsed.message, c.message);
    }
    // One name would be too few for a picture, but a request for help or the version is answered
    // before the names are counted.
    EXPECT_EQ(parse_render_options({"s", "--help"}).status, RENDER_OPTIONS_HELP);
    // h is found inside a bundle too, after the q, and with no names at all.
    EXPECT_EQ(parse_render_options({"-qh"}).status, RENDER_OPTIONS_HELP);
    EXPECT_EQ(parse_render_options({"--version", "x"}).status, RENDER_OPTIONS_VERSION);
}

// The kind of picture an OUTPUT gets, by its name, what it leads to and
// --png or --data; any other name is refused with both forms named.
TEST(RenderOptions, TheOutputKindByItsName) {
    // The refused name is put in front, hence the space. It also meets a name without a dot, png,
    // and one with nothing before the ending, dir/.png.
    const std::string neither =
        " is no picture's name: name the OUTPUT NAME.png for a PNG or NAME.dat for the image "
        "data file";
    const struct {
        std::string name;
        bool png_given, data_given;
        // Decides only for a name with neither ending: /proc/self/fd/1 is taken as a stream, while
        // out.jpg as a file is refused even with --png. a.Dat gets the data file though it leads
        // to a stream.
        OutputTarget target;
        // png is false in the refused rows, the value that OutputKindChoice starts with.
        bool ok, png;
        // Empty when the name is taken. An option that contradicts the ending has its own message,
        // and so has giving both options.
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
        // The options are added to the trace because the same name comes in several rows, - in
        // four of them.
        SCOPED_TRACE(c.name + (c.png_given ? " --png" : "") + (c.data_given ? " --data" : ""));
        const OutputKindChoice choice =
            choose_output_kind(c.name, c.png_given, c.data_given, c.target);
        EXPECT_EQ(choice.ok, c.ok);
        EXPECT_EQ(choice.png, c.png);
        EXPECT_EQ(choice.message, c.message);
    }
}

}  // namespace

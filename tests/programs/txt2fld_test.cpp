// The txt2fld program: the field files it makes of scene texts, the round
// trip of every field file through fld2txt and back, its messages for bad
// texts (and nothing written then), exit status and command lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "field/field.h"
#include "testing/bad_scene_texts.h"
#include "testing/byte_file.h"
#include "testing/devices.h"
#include "testing/no_terminal.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The whole usage line, compared exactly with what the program prints to standard error. It names
// -q alone, though --quiet is taken as well.
const std::string USAGE = "Usage: txt2fld [-q] TEXTFILE FIELDFILE\n";

using Outcome = ProgramOutcome;

Outcome run(const std::string& program, const std::vector<std::string>& args,
            const std::string& stdin_file = "") {
    return run_program(program, args, stdin_file);
}

// Stands in for the program under test in most cases below; run itself is called directly where
// fld2txt has to make the text first.
Outcome txt2fld(const std::vector<std::string>& args, const std::string& stdin_file = "") {
    return run(TXT2FLD, args, stdin_file);
}

// The README's scene, written as a person would.
const std::string FIRST_TEXT =
    "# A floor, a white ball on it, and a lamp up to the right.\n"
    "plane  normal 0 1 0  point 0 -1100 0  diffusion 90 90 90\n"
    "sphere center -200 -450 -600  radius 650  diffusion 100 100 100\n"
    "sphere center 1700 1500 600   radius 120 \\\n"
    "       luminance 480 470 420  # brighter than 255: it is far away\n";

// Checks the same scene by two routes, through named files and through standard input and output.
// Both must give the bytes of shadow.fld, so a change to FIRST_TEXT needs the matching change in
// that sample.
TEST(Txt2fld, MakesTheFieldFileOfTheText) {
    TempDir dir;
    write_text(dir.file("first.txt"), FIRST_TEXT);
    const Outcome r = txt2fld({dir.file("first.txt"), dir.file("first.fld")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(read_bytes(dir.file("first.fld")),
              read_bytes(std::string(SCENES_DIR) + "/shadow.fld"));

    // The field file arrives on standard output here, so any stray notice printed there would
    // spoil it. read_text takes the file's bytes unchanged, which lets binary content be compared
    // as a string.
    const Outcome piped = txt2fld({"-", "-"}, dir.file("first.txt"));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, read_text(std::string(SCENES_DIR) + "/shadow.fld"));
}

// Every field file kept in the repository, outside the build folders.
std::vector<std::string> field_files_of_the_repository() {
    std::vector<std::string> files;
    const fs::path top = SOURCE_DIR;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename();
        // rfind with position 0 is a prefix test: "build" and "build-debug" match, "rebuild" does
        // not. Such folders and those starting with a dot are listed but not entered, since
        // disable_recursion_pending holds back only the next step down.
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.')) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && it->path().extension() == ".fld") {
            files.push_back(it->path());
        }
    }
    // Directory iteration has no fixed order; sorting makes the files run, and fail, in the same
    // sequence everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

// Goes from field file to text with fld2txt and back with txt2fld, and asks for identical bytes. A
// value the text loses or rounds therefore shows up here, whichever of the two programs is to
// blame.
TEST(Txt2fld, EveryFieldFileComesBackByteForByte) {
    TempDir dir;
    std::vector<std::string> files = field_files_of_the_repository();
    // Guards against a search that finds nothing, after which the loop would pass without testing
    // a single kept file.
    EXPECT_GE(files.size(), 12u);
    // And 30 records of any bytes at all: more than a field holds, kinds of
    // every value, NaNs and unused bytes of spheres among them.
    std::mt19937 random(16);
    std::vector<uint8_t> any(30 * FIELD_RECORD_SIZE);
    // The standard fixes the output of mt19937 for a given seed, so these bytes are the same in
    // each run and a failure can be repeated. The cast keeps the low 8 bits of each number.
    for (uint8_t& b : any) b = static_cast<uint8_t>(random());
    // Each third record starts with the bytes 1 0 or 2 0 in turn: i = 0 gives 1, i = 3 gives 2, i
    // = 6 gives 1 again. Left to chance, a record would start so about once in 32768, and 30
    // records would hardly contain one.
    for (int i = 0; i < 30; i += 3) {
        any[i * FIELD_RECORD_SIZE] = static_cast<uint8_t>(1 + i % 2);
        any[i * FIELD_RECORD_SIZE + 1] = 0;
    }
    write_bytes(dir.file("any.fld"), any);
    files.push_back(dir.file("any.fld"));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Outcome text = run(FLD2TXT, {file, dir.file("scene.txt")});
        EXPECT_EQ(text.status, 0);
        EXPECT_EQ(text.err, "");
        const Outcome field = txt2fld({dir.file("scene.txt"), dir.file("again.fld")});
        EXPECT_EQ(field.status, 0);
        EXPECT_EQ(read_bytes(dir.file("again.fld")), read_bytes(file));
    }
}

// Runs each faulty text twice, first towards a name that does not exist and then towards a file
// that does, as the program could spoil either in its own way.
TEST(Txt2fld, BadTextsAreReportedAndNothingIsWritten) {
    for (const BadSceneText& bad : bad_scene_texts()) {
        SCOPED_TRACE(bad.fault);
        TempDir dir;
        const std::string text = dir.file("bad.txt");
        write_text(text, bad.text);
        // The position goes between the file and the message. For a radius given twice this makes
        // "txt2fld: FILE:1:30: " followed by the message. Comparing the whole of standard error
        // also proves that one text yields one message.
        const std::string expected = "txt2fld: " + text + ":" + std::to_string(bad.line) + ":" +
                                     std::to_string(bad.column) + ": " + bad.message + "\n";
        // A new name is not made, an old file stays as it was.
        const Outcome fresh = txt2fld({text, dir.file("new.fld")});
        EXPECT_EQ(fresh.status, 1);
        EXPECT_EQ(fresh.out, "");
        EXPECT_EQ(fresh.err, expected);
        write_text(dir.file("old.fld"), "old");
        const Outcome old = txt2fld({text, dir.file("old.fld")});
        EXPECT_EQ(old.status, 1);
        EXPECT_EQ(old.err, expected);
        EXPECT_EQ(read_text(dir.file("old.fld")), "old");
        // Listing the folder shows that new.fld was not made by the first run, and also that no
        // temporary file was left behind by either.
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"bad.txt", "old.fld"}));
    }
    // From standard input, the file is named as the compilers name it.
    TempDir dir;
    write_text(dir.file("bad.txt"), "sphere center 0 0 0\n");
    const Outcome piped = txt2fld({"-", "-"}, dir.file("bad.txt"));
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, "");
    EXPECT_EQ(piped.err, "txt2fld: <stdin>:1:1: a sphere needs \"radius\"\n");
}

// Too many objects are a matter for a warning, not a failure: the status stays 0 and all 23
// records reach the file, 3 more than the 20 that the warning says an empty field has room for.
TEST(Txt2fld, MoreObjectsThanAFieldHoldsAreWrittenWithAWarning) {
    TempDir dir;
    std::string text;
    // Lamps all: no lamp out of view is worth a warning.
    for (int i = 0; i < 23; ++i)
        text += "sphere center " + std::to_string(100 * i) + " 0 0 radius 1 luminance 9 9 9\n";
    write_text(dir.file("many.txt"), text);
    const Outcome r = txt2fld({dir.file("many.txt"), dir.file("many.fld")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "txt2fld: warning: " + dir.file("many.txt") +
                         " holds 23 objects; R reads only as many as the field has room for, 20 "
                         "into an empty field\n");
    EXPECT_EQ(read_bytes(dir.file("many.fld")).size(), 23u * FIELD_RECORD_SIZE);
}

// What a scene holds in vain is said with its place, and changes nothing:
// the same field file, the same status; -q says nothing.
TEST(Txt2fld, WarnsOfWhatTheTextHoldsInVain) {
    // Added to the first case so that it has a light; without it the warning about a black picture
    // would come too.
    const std::string lamp = "sphere center 1700 1500 600 radius 120 luminance 250 250 250\n";
    const struct {
        const char* what;
        std::string text;
        // A warning about one object starts with its line and column, as in ":2:3:" for a sphere
        // indented by two spaces under a comment line. One about the whole scene has no place and
        // starts with ": warning". The order counts, as the lines are joined and compared as one
        // text. In the second case the ball reaches from x = -3300 to -2700, left of the picture's
        // edge at -1750.
        std::vector<std::string> warnings;  // after "txt2fld: FILE", each a line
    } cases[] = {
        {"a table the window cuts",
         "plane normal 0 1 0 point 0 -600 0 diffusion 90 90 90\n" + lamp,
         {":1:1: warning: this plane passes through the window at z = 2000 where the rays "
          "start: the part of the picture that starts beyond it does not see it (a floor "
          "belongs below y = -1000)"}},
        {"a ball out of view and no lamp",
         "# far to the left\n  sphere center -3000 0 -1000 radius 300 diffusion 50 50 50\n",
         {":2:3: warning: this sphere is wholly out of view: at its depth, z = -1000, the "
          "picture spans x from -1750 to 1739 and y from -1750 to 1730",
          ": warning: no luminous sphere and nothing glows: the picture is black"}},
        {"a lamp that wraps on the floor",
         "plane normal 0 1 0 point 0 -1100 0 diffusion 100 100 100\n"
         "sphere center 0 0 -1000 radius 100 luminance 900 900 900\n",
         {":1:1: warning: the light of the lamp on line 2 reaches this surface at up to 739 in "
          "red, and 739 x its diffusion of 100 % = 73900 passes 32767: it wraps round, and a "
          "brighter light gives a darker surface"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_text(dir.file("scene.txt"), c.text);
        const Outcome r = txt2fld({dir.file("scene.txt"), dir.file("scene.fld")});
        EXPECT_EQ(r.status, 0);
        std::string expected;
        for (const std::string& w : c.warnings)
            expected += "txt2fld: " + dir.file("scene.txt") + w + "\n";
        EXPECT_EQ(r.err, expected);
        // Both spellings must silence the warnings and leave the field bytes equal to those of the
        // run that warned.
        for (const char* quiet : {"-q", "--quiet"}) {
            const Outcome q = txt2fld({quiet, dir.file("scene.txt"), dir.file("quiet.fld")});
            EXPECT_EQ(q.status, 0);
            EXPECT_EQ(q.err, "");
            EXPECT_EQ(read_bytes(dir.file("quiet.fld")), read_bytes(dir.file("scene.fld")));
        }
    }
    // None for the sample scenes.
    for (const auto& entry : fs::directory_iterator(SCENES_DIR)) {
        // CMakeLists.txt shares the extension of the scenes but is a build script, which the
        // program would reject as a scene.
        if (entry.path().extension() != ".txt" || entry.path().filename() == "CMakeLists.txt") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        TempDir dir;
        const Outcome r = txt2fld({entry.path().string(), dir.file("scene.fld")});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

// Three of the cases aim at kept.fld, which already holds "old"; its content is checked after each
// run, so a program that empties its output before it has checked the input fails here.
TEST(Txt2fld, FailuresWriteNothing) {
    TempDir dir;
    const std::string kept = dir.file("kept.fld");
    write_text(kept, "old");
    write_text(dir.file("scene.txt"), FIRST_TEXT);
    const std::string full = full_device(dir);
    // In the third case kept.fld holds no valid scene either, yet the message speaks of replacing
    // the text: the comparison of the two names has to win over any complaint about the content.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"a missing text",
         {dir.file("missing.txt"), kept},
         "txt2fld: cannot read " + dir.file("missing.txt") + ": No such file or directory\n"},
        {"a field file as the text",
         {std::string(SCENES_DIR) + "/shadow.fld", kept},
         "txt2fld: " + std::string(SCENES_DIR) +
             "/shadow.fld is no scene text: it holds the byte 0x02 at offset 0 (a field file? "
             "fld2txt prints one as text)\n"},
        {"the text itself as the field file",
         {kept, kept},
         "txt2fld: " + kept + " would replace the text it is made from\n"},
        {"a full disk",
         {dir.file("scene.txt"), full},
         "txt2fld: cannot write " + full + ": No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = txt2fld(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(read_text(kept), "old");
    }
}

TEST(Txt2fld, NoFieldFileOnATerminal) {
    // Its bytes would act on the terminal as escape sequences do.
    TempDir dir;
    write_text(dir.file("scene.txt"), FIRST_TEXT);
    // Standard output has to be a real terminal for this refusal, so the program runs in a
    // pseudo-terminal instead of through run, which collects its output.
    PtySession s = pty_start({.argv = {TXT2FLD, dir.file("scene.txt"), "-"}});
    ASSERT_GT(s.pid, 0);
    // The expected text stops before the line end, which a terminal may turn from LF into CR LF.
    EXPECT_TRUE(pty_expect(s,
                           "txt2fld: a field file is not written to a terminal; redirect "
                           "standard output"));
    const int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    pty_close(s);
}

// A wrong command line ends with 2, apart from the 1 of a failure with the files. None of the
// named files exists, so the usage line also shows that the arguments are judged before anything
// is opened.
TEST(Txt2fld, CommandLinesItDoesNotTake) {
    const struct {
        std::vector<std::string> args;
        // Empty for a wrong number of names, where the usage line alone is the answer; an unknown
        // option is named first.
        std::string message;  // before the usage line
    } cases[] = {
        {{}, ""},
        {{"only.txt"}, ""},
        {{"a.txt", "b.fld", "c.fld"}, ""},
        {{"--force", "a.txt", "b.fld"}, "txt2fld: unknown option --force\n"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Outcome r = txt2fld(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message + USAGE);
    }
}

}  // namespace

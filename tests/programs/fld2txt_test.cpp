// The fld2txt program: the text it prints of field files, its messages,
// exit status and command lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/devices.h"
#include "testing/no_terminal.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks fld2txt from outside: each test starts the built program as a child and compares its exit
// status, standard output and standard error with exact expected strings. The field files come
// from the shadow scene, whole or cut and repeated at its 68-byte records, or are written by the
// test into its own temporary folder. The expected statuses are 0 for a text produced, even with a
// warning, 1 for a file that cannot be read, written or accepted, and 2 for a command line that is
// refused.
const std::string USAGE = "Usage: fld2txt FIELDFILE [TEXTFILE]\n";

// One line for each 68-byte record of shadow.fld, in file order. Tests that slice that file rely
// on this order: bytes 0 to 67 are the plane, bytes 68 to 135 the first sphere.
const std::string SHADOW_TEXT =
    "plane normal 0 1 0 point 0 -1100 0 diffusion 90 90 90\n"
    "sphere center -200 -450 -600 radius 650 diffusion 100 100 100\n"
    "sphere center 1700 1500 600 radius 120 luminance 480 470 420\n";

using Outcome = ProgramOutcome;

Outcome run(const std::vector<std::string>& args, const std::string& stdin_file = "") {
    return run_program(FLD2TXT, args, stdin_file);
}

const std::string SHADOW = std::string(SCENES_DIR) + "/shadow.fld";

TEST(Fld2txt, PrintsTheFieldAsItsText) {
    TempDir dir;
    const Outcome printed = run({SHADOW});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out, SHADOW_TEXT);

    const Outcome written = run({SHADOW, dir.file("shadow.txt")});
    EXPECT_EQ(written.status, 0);
    // Joined so that one check shows both streams empty: with a text file named, nothing is
    // printed.
    EXPECT_EQ(written.out + written.err, "");
    EXPECT_EQ(read_text(dir.file("shadow.txt")), SHADOW_TEXT);

    // The first "-" reads the field from standard input, here SHADOW, and the second writes the
    // text to standard output.
    const Outcome piped = run({"-", "-"}, SHADOW);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, SHADOW_TEXT);
}

TEST(Fld2txt, EveryRecordHoweverMany) {
    // 25 records: five more than R takes into an empty field.
    TempDir dir;
    // Skips the plane's record and takes the whole of the next one, the sphere of radius 650. 25
    // copies make a file of 1700 bytes with no part record at its end.
    const std::string one = read_text(SHADOW).substr(68, 68);
    std::string many;
    for (int i = 0; i < 25; ++i) many += one;
    write_text(dir.file("many.fld"), many);
    const Outcome r = run({dir.file("many.fld")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string expected;
    for (int i = 0; i < 25; ++i) {
        expected += "sphere center -200 -450 -600 radius 650 diffusion 100 100 100\n";
    }
    EXPECT_EQ(r.out, expected);
}

TEST(Fld2txt, APartRecordIsReported) {
    // 100 bytes: the floor of the shadow scene and 32 bytes of its ball.
    TempDir dir;
    const std::string name = dir.file("part.fld");
    write_text(name, read_text(SHADOW).substr(0, 100));
    const Outcome r = run({name});
    // A part record is a warning, not a failure. It is told twice: as a "#" line in the text and
    // as a message on standard error.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "plane normal 0 1 0 point 0 -1100 0 diffusion 90 90 90\n"
              "# 32 more bytes of the field file, no whole record, are left out.\n");
    EXPECT_EQ(r.err, "fld2txt: warning: " + name +
                         " ends in 32 bytes that are no whole record; they are left out, as R "
                         "leaves them out of the field\n");
}

TEST(Fld2txt, FailuresWriteNothing) {
    TempDir dir;
    // Shared by the cases below, as the output of the first two and as both names of the third, so
    // its old contents must survive every run.
    const std::string kept = dir.file("kept.txt");
    write_text(kept, "old\n");
    mkdir(dir.file("folder").c_str(), 0755);
    const std::string full = full_device(dir);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"a missing field file",
         {dir.file("missing.fld"), kept},
         "fld2txt: cannot read " + dir.file("missing.fld") + ": No such file or directory\n"},
        {"a folder",
         {dir.file("folder"), kept},
         "fld2txt: cannot read " + dir.file("folder") + ": Is a directory\n"},
        {"the field file itself as the text",
         {kept, kept},
         "fld2txt: " + kept + " would replace the field file it is made from\n"},
        {"a text in a folder that is not there",
         {SHADOW, dir.file("none/shadow.txt")},
         "fld2txt: cannot write " + dir.file("none/shadow.txt") + ": No such file or directory\n"},
        {"a full disk",
         {SHADOW, full},
         "fld2txt: cannot write " + full + ": No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(read_text(kept), "old\n");
        // A missing output folder must not be created on the way to the failure.
        EXPECT_FALSE(fs::exists(dir.file("none")));
    }
}

// A file that iskalrender reads as a scene text is refused, with the way
// to its field file; whole records that no text could be are printed.
TEST(Fld2txt, ASceneTextIsRefused) {
    TempDir dir;
    const std::string text = std::string(SCENES_DIR) + "/shadow.txt";
    Outcome r = run({text});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "fld2txt: " + text +
                         " is a scene text, not a field file (txt2fld makes a field file of it)\n");
    // Exactly one record long, so neither the part-record warning nor the scene-text refusal
    // applies.
    write_text(dir.file("unknown.fld"), std::string(68, '\xff'));
    r = run({dir.file("unknown.fld")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with "raw ".
    EXPECT_EQ(r.out.rfind("raw ", 0), 0u) << r.out;
}

TEST(Fld2txt, CommandLinesItDoesNotTake) {
    const struct {
        std::vector<std::string> args;
        std::string message;  // before the usage line
    } cases[] = {
        {{}, ""},
        {{"a.fld", "a.txt", "b.txt"}, ""},
        {{"--text", "a.fld"}, "fld2txt: unknown option --text\n"},
        {{"-x", "a.fld"}, "fld2txt: unknown option -x\n"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // With the wrong number of names the message is empty and the usage line stands alone; an
        // unknown option is named before it.
        EXPECT_EQ(r.err, c.message + USAGE);
    }
}

TEST(Fld2txt, ANameAfterTwoDashes) {
    // "--" ends the options: a field file may be called "-x".
    TempDir dir;
    write_text(dir.file("-x"), read_text(SHADOW));
    const ChildRun r = in_child_without_terminal([&] {
        // The bare name "-x" is found only from inside the folder; a full path would not begin
        // with a dash. The codes 126 and 127 tell a failed chdir or execl from fld2txt's own
        // statuses.
        if (chdir(dir.path().c_str()) != 0) return 126;
        execl(FLD2TXT, FLD2TXT, "--", "-x", static_cast<char*>(nullptr));
        return 127;
    });
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.err;
    EXPECT_EQ(r.out, SHADOW_TEXT);
}

}  // namespace

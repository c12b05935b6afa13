// The iskalrender program: its pictures of field files and scene texts,
// the progress bar on a terminal and not elsewhere, a stop by Ctrl-C or
// SIGTERM, its messages, exit status and command lines. (That its data
// files are the Draw command's own, scene by scene, the scenes test shows
// through the tracer itself.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "field/field.h"
#include "pipeline/pass_order.h"
#include "pipeline/primary_ray.h"
#include "scene_text/scene_file.h"
#include "scene_text/scene_text.h"
#include "testing/byte_file.h"
#include "testing/devices.h"
#include "testing/no_terminal.h"
#include "testing/pty_session.h"
#include "testing/read_png.h"
#include "testing/small_filesystem.h"
#include "testing/temp_dir.h"
#include "trace/trace.h"

namespace {

namespace fs = std::filesystem;

// Runs iskalrender as a child process and checks what it leaves behind: exit status, both output
// streams and the files in a temporary folder. Most tests go through the iskalrender() wrapper and
// compare bytes with another route to the same picture, such as iskal2png, another thread count or
// a join of partial pictures. Tests of the progress bar and of signals start the program on a
// pseudo-terminal instead, wait for text to appear and then act on it. Two helpers trace pixels
// inside the test process with the renderer's own library, one to tell how far a stopped picture
// came and one to work out a pixel sample by sample. Folder listings after a run show stray or
// temporary files, so a test that makes a new file must add it to the expected names.
const std::string USAGE = "Usage: iskalrender [OPTIONS] SCENE OUTPUT\n";
// The exact size of an image data file, 256 + 168000 bytes. traced_prefix relies on it as well, to
// keep its offsets inside the data.
constexpr std::size_t DATA_LENGTH = 168256;  // 256 + 3 x 320 x 175

// The field file used wherever the scene itself does not matter. It has to trace without warnings,
// since several tests expect an empty standard error from it.
const std::string SHADOW = std::string(SCENES_DIR) + "/shadow.fld";
// The same three objects as shadow.fld, written as text. The two must stay in step: the first test
// demands identical picture bytes from both.
const std::string SHADOW_TEXT =
    "plane normal 0 1 0 point 0 -1100 0 diffusion 90 90 90\n"
    "sphere center -200 -450 -600 radius 650 diffusion 100 100 100\n"
    "sphere center 1700 1500 600 radius 120 luminance 480 470 420\n";

// Two glowing mirrors 10 apart with the view plane between them, and two
// glowing walls at the side: every ray is reflected some five hundred
// times, so that a frame takes seconds on one thread.
const std::string SLOW_TEXT =
    "plane normal 0 0 1 point 0 0 1995 reflectivity 90 90 90 luminance 10 20 30\n"
    "plane normal 0 0 1 point 0 0 2005 reflectivity 90 90 90 luminance 10 20 30\n"
    "plane normal 1 0 0 point 900 0 0 luminance 200 0 0\n"
    "plane normal 0 1 0 point 0 900 0 luminance 0 200 0\n";
// The same 40 apart: about a second, more than the half second after
// which a bar would show.
const std::string SECOND_TEXT =
    "plane normal 0 0 1 point 0 0 1980 reflectivity 90 90 90 luminance 10 20 30\n"
    "plane normal 0 0 1 point 0 0 2020 reflectivity 90 90 90 luminance 10 20 30\n"
    "plane normal 1 0 0 point 900 0 0 luminance 200 0 0\n"
    "plane normal 0 1 0 point 0 900 0 luminance 0 200 0\n";

using Outcome = ProgramOutcome;

// Shared by the tests that also need iskal2png or txt2fld, so that every program's outcome is read
// in the same way: status, out and err.
Outcome run(const std::string& program, const std::vector<std::string>& args,
            const std::string& stdin_file = "") {
    return run_program(program, args, stdin_file);
}

// The program under test with its path filled in; args holds only what follows the program's name.
Outcome iskalrender(const std::vector<std::string>& args, const std::string& stdin_file = "") {
    return run(ISKALRENDER, args, stdin_file);
}

// The picture from the field file becomes the reference, and the text form and the piped form must
// then reproduce it byte for byte.
TEST(Iskalrender, FieldFilesAndScenesTextsGiveOneDataFile) {
    TempDir dir;
    write_text(dir.file("shadow.txt"), SHADOW_TEXT);
    const Outcome field = iskalrender({SHADOW, dir.file("field.dat")});
    EXPECT_EQ(field.status, 0);
    // Joining the two streams checks in one line that a plain run says nothing on either.
    EXPECT_EQ(field.out + field.err, "");
    const std::vector<uint8_t> data = read_bytes(dir.file("field.dat"));
    // An assertion that ends the test, because the header check below reads six bytes from the
    // start of the vector.
    ASSERT_EQ(data.size(), DATA_LENGTH);
    // The header of the tracer's files: 348, 320, 175.
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 6),
              (std::vector<uint8_t>{0x5C, 0x01, 0x40, 0x01, 0xAF, 0x00}));

    // The scene kind is not given by an option: the same command line shape takes the text and the
    // field file.
    const Outcome text = iskalrender({dir.file("shadow.txt"), dir.file("text.dat")});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(read_bytes(dir.file("text.dat")), data);
    // Standard input and output.
    const Outcome piped = iskalrender({"-", "-"}, dir.file("shadow.txt"));
    // With "-" for the output the picture shares no stream with messages, so out must hold the
    // data alone and err must be empty.
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    // Compared inside EXPECT_TRUE, so a mismatch reports a false value and not the elements of two
    // large vectors.
    EXPECT_TRUE(std::vector<uint8_t>(piped.out.begin(), piped.out.end()) == data);
}

// One data file is converted by iskal2png in three ways, plain, --screen and --aspect; each
// iskalrender command below must then give the very bytes of one of these three files.
TEST(Iskalrender, PngsAreThoseOfIskal2png) {
    TempDir dir;
    // The conversions start from this file, so a failure here makes the rest meaningless and ends
    // the test.
    ASSERT_EQ(iskalrender({SHADOW, dir.file("shadow.dat")}).status, 0);
    ASSERT_EQ(run(ISKAL2PNG, {dir.file("shadow.dat"), dir.file("converted.png")}).status, 0);
    ASSERT_EQ(run(ISKAL2PNG, {"--screen", dir.file("shadow.dat"), dir.file("converted-screen.png")})
                  .status,
              0);
    ASSERT_EQ(
        run(ISKAL2PNG, {"--aspect", dir.file("shadow.dat"), dir.file("converted-tall.png")}).status,
        0);
    const std::vector<uint8_t> image = read_bytes(dir.file("converted.png"));
    const std::vector<uint8_t> screen = read_bytes(dir.file("converted-screen.png"));
    const std::vector<uint8_t> tall = read_bytes(dir.file("converted-tall.png"));
    // Besides the options, the cases cover how they may be written: an upper-case .PNG ending, a
    // value after a space or after "=", and options placed after the scene.
    const struct {
        std::vector<std::string> args;
        // Empty where the picture is expected on standard output; otherwise the file to read back.
        std::string output;
        // A reference to one of the three vectors above, which therefore have to outlive the
        // table.
        const std::vector<uint8_t>& png;
    } cases[] = {
        {{SHADOW, dir.file("a.png")}, dir.file("a.png"), image},
        {{SHADOW, dir.file("B.PNG")}, dir.file("B.PNG"), image},
        {{"--screen", SHADOW, dir.file("c.png")}, dir.file("c.png"), screen},
        {{"--png", SHADOW, "-"}, "", image},
        {{"--png", "--screen", SHADOW, "-"}, "", screen},
        {{"--aspect", SHADOW, dir.file("e.png")}, dir.file("e.png"), tall},
        // The default size, samples and scale given: the same bytes.
        {{"--size", "320x175", "--samples", "1", "--scale", "1", SHADOW, dir.file("f.png")},
         dir.file("f.png"),
         image},
        {{"--rows", "0:175", "--samples=1", SHADOW, "--png", "-"}, "", image},
        {{"--aspect", "--samples", "1", SHADOW, dir.file("g.png")}, dir.file("g.png"), tall},
    };
    for (const auto& c : cases) {
        // The last argument is the output, which tells the file cases apart; the cases written to
        // standard output all show "-".
        SCOPED_TRACE(c.args.back());
        const Outcome r = iskalrender(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // The captured stream is turned into bytes before the comparison, as the reference is a
        // vector of uint8_t and out is a string.
        if (c.output.empty()) {
            EXPECT_TRUE(std::vector<uint8_t>(r.out.begin(), r.out.end()) == c.png);
        } else {
            EXPECT_TRUE(read_bytes(c.output) == c.png);
        }
    }
}

// The output goes where its name leads, as iskal2png's does: through a
// link (which stays a link), to standard output by a link of the test's own
// like /dev/stdout, to a device; a folder that takes no new file is refused
// with the reason.
TEST(Iskalrender, OutputsGoWhereTheirNamesLead) {
    // The parts build on each other: the picture in plain.dat is the reference for the link cases,
    // and the listing at the end covers every file made on the way.
    TempDir dir;
    ASSERT_EQ(iskalrender({SHADOW, dir.file("plain.dat")}).status, 0);
    const std::vector<uint8_t> data = read_bytes(dir.file("plain.dat"));
    fs::create_directory(dir.file("pictures"));
    write_text(dir.file("pictures/real.dat"), "old");
    // The link's target is relative and is resolved from the folder the link lies in, so it leads
    // to pictures/real.dat under dir.
    fs::create_symlink("pictures/real.dat", dir.file("link.dat"));
    Outcome r = iskalrender({SHADOW, dir.file("link.dat")});
    EXPECT_EQ(r.status, 0);
    // Both checks are needed: replacing the link by a new file would put the right bytes under
    // link.dat but leave "old" in real.dat.
    EXPECT_TRUE(fs::is_symlink(dir.file("link.dat")));
    EXPECT_TRUE(read_bytes(dir.file("pictures/real.dat")) == data);

    // /proc/self is resolved by the process that opens it, so the link leads to the standard
    // output of iskalrender, which the test captures, and not to that of the test.
    fs::create_symlink("/proc/self/fd/1", dir.file("stdout"));
    r = iskalrender({SHADOW, dir.file("stdout")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::vector<uint8_t>(r.out.begin(), r.out.end()) == data);
    // Either a node made in dir or the machine's own device; the listing below tells the two apart
    // by the path.
    const std::string null = null_device(dir);
    r = iskalrender({SHADOW, null});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The device must still be a device: a program that renames a finished file over its output
    // would have put a regular file here.
    EXPECT_TRUE(fs::is_character_file(null));

    // Root may write anywhere, so the program runs as another user.
    const std::string folder = dir.file("closed");
    fs::create_directory(folder);
    // The existing output is writable for everyone, so it is only the closed folder that can stand
    // in the way.
    const std::string old = folder + "/old.png";
    write_text(old, "old");
    chmod(old.c_str(), 0666);
    // The other user needs search permission on the outer folder to reach anything inside it.
    chmod(dir.path().c_str(), 0755);
    fs::create_directory(dir.file("shared"));
    // The child runs these copies from a folder inside dir instead of the paths in the build and
    // source trees.
    const std::string program = copy_for_every_user(dir.file("shared"), ISKALRENDER);
    const std::string scene = copy_for_every_user(dir.file("shared"), SHADOW);
    // Read and search but no write: existing names can be opened, while no name can be added or
    // removed.
    chmod(folder.c_str(), 0555);
    const ChildRun closed = in_child_without_terminal([&] {
        // The group goes first, because a process that has given up root may no longer change its
        // group. A failure gives 126, which cannot be taken for the expected status 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 126;
        // On success execl does not return; 127 therefore means that the program could not be
        // started.
        execl(program.c_str(), program.c_str(), scene.c_str(), old.c_str(), nullptr);
        return 127;
    });
    // Write permission comes back before the checks, since without it a user other than root could
    // not delete old.png from the folder.
    chmod(folder.c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(closed.status) && WEXITSTATUS(closed.status) == 1) << closed.status;
    EXPECT_EQ(closed.err, "iskalrender: cannot write " + old + ": its folder " + folder +
                              " takes no new file (Permission denied)\n");
    // Refused means untouched: the old contents stay, and the listing that follows shows no
    // temporary file beside them.
    EXPECT_EQ(read_text(old), "old");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"old.png"});
    // No node is made where the test is not root: the machine's own.
    std::vector<std::string> names = {"closed",    "link.dat", "pictures",
                                      "plain.dat", "shared",   "stdout"};
    // The list is in sorted order, and "null" belongs between "link.dat" and "pictures", which is
    // position 2.
    if (null == dir.file("null")) names.insert(names.begin() + 2, "null");
    EXPECT_EQ(names_in(dir.path()), names);
}

// The output's name says what it gets: any name but NAME.png and NAME.dat
// (a field file, a scene text, a JPEG's) is refused and left as it was; a
// file of whole records that no text could be is traced as a field file.
TEST(Iskalrender, NamesAndKindsOfFiles) {
    // The scenes are copied first because two cases name a scene as the output, and the copies
    // show whether it was overwritten.
    TempDir dir;
    fs::copy_file(SHADOW, dir.file("scene.fld"));
    fs::copy_file(std::string(SCENES_DIR) + "/shadow.txt", dir.file("scene.txt"));
    // One whole 68-byte record, filled with a byte that occurs in neither ASCII nor UTF-8 text.
    write_text(dir.file("unknown.fld"), std::string(68, '\xff'));
    // The common end of three messages; each case puts the program's name and the refused output
    // in front.
    const std::string both =
        " is no picture's name: name the OUTPUT NAME.png for a PNG or NAME.dat for the image "
        "data file\nUsage: iskalrender [OPTIONS] SCENE OUTPUT\n";
    // The refusals give status 2 and end in the usage line, unlike failures to read or write,
    // which give 1. With --png the ending .dat is refused too, with a message of its own.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{dir.file("scene.txt"), dir.file("scene.fld")},
         2,
         "iskalrender: " + dir.file("scene.fld") + both},
        {{"--png", SHADOW, dir.file("scene.txt")},
         2,
         "iskalrender: " + dir.file("scene.txt") + both},
        {{SHADOW, dir.file("out.jpg")}, 2, "iskalrender: " + dir.file("out.jpg") + both},
        {{"--png", SHADOW, dir.file("out.dat")},
         2,
         "iskalrender: --png writes a PNG: name the OUTPUT NAME.png\n"
         "Usage: iskalrender [OPTIONS] SCENE OUTPUT\n"},
        {{"-q", dir.file("unknown.fld"), dir.file("unknown.dat")}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome r = iskalrender(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    // The refused outputs are compared with their sources in SCENES_DIR, so even a partial
    // overwrite would show.
    EXPECT_EQ(read_bytes(dir.file("scene.fld")), read_bytes(SHADOW));
    EXPECT_EQ(read_text(dir.file("scene.txt")), read_text(std::string(SCENES_DIR) + "/shadow.txt"));
    EXPECT_EQ(read_bytes(dir.file("unknown.dat")).size(), 168256u);
    // Neither out.jpg nor out.dat may appear: a refused name is not even created.
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"scene.fld", "scene.txt", "unknown.dat", "unknown.fld"}));
}

// The single-threaded picture is the reference, so the way the work is shared out must not reach
// the pixels.
TEST(Iskalrender, TheSamePixelsOnAnyNumberOfThreads) {
    TempDir dir;
    const std::string mirrors = std::string(SCENES_DIR) + "/mirrors.fld";
    ASSERT_EQ(iskalrender({"-j", "1", mirrors, dir.file("one.dat")}).status, 0);
    const std::vector<uint8_t> one = read_bytes(dir.file("one.dat"));
    // 2 and 3 divide the work evenly and unevenly, and 16 may be more threads than the machine has
    // processors. The long spelling --jobs is used here and -j above.
    for (const char* jobs : {"2", "3", "16"}) {
        SCOPED_TRACE(jobs);
        ASSERT_EQ(iskalrender({"--jobs", jobs, mirrors, dir.file("more.dat")}).status, 0);
        EXPECT_TRUE(read_bytes(dir.file("more.dat")) == one);
    }
    // Without the option the program picks the number of threads itself, and the pixels must still
    // be the same.
    ASSERT_EQ(iskalrender({mirrors, dir.file("all.dat")}).status, 0);
    EXPECT_TRUE(read_bytes(dir.file("all.dat")) == one);
}

// The scene is extended as text, so that the result can be held against the unchanged crowd.fld.
TEST(Iskalrender, MoreObjectsThanAFieldHoldsTraceTheFirstTwenty) {
    // The crowd's 20 objects and three more lamps, which R leaves out.
    TempDir dir;
    const std::string crowd = read_text(std::string(SCENES_DIR) + "/crowd.fld");
    std::size_t part = 0;
    const std::vector<FieldObject> objects = records_from_bytes(crowd, &part);
    // The file has to fill the field exactly: with fewer than 20 objects, some of the added lamps
    // would be among the first twenty.
    ASSERT_EQ(objects.size(), 20u);
    std::string text = print_scene_text(objects.data(), objects.size());
    // Appended at the end, the lamps become objects 21 to 23. The count of 23 in the expected
    // warning follows from this loop.
    for (int i = 0; i < 3; ++i) text += "sphere center 0 0 1500 radius 300 luminance 255 0 0\n";
    write_text(dir.file("more.txt"), text);
    const Outcome r = iskalrender({dir.file("more.txt"), dir.file("more.dat")});
    // Too many objects earn a warning, not a failure, so the status stays 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "iskalrender: warning: " + dir.file("more.txt") +
                         " holds 23 objects; the first 20 are traced, as R reads them into an "
                         "empty field\n");
    ASSERT_EQ(iskalrender({std::string(SCENES_DIR) + "/crowd.fld", dir.file("crowd.dat")}).status,
              0);
    // Equal pixels show that the three lamps took no part in the picture.
    EXPECT_TRUE(read_bytes(dir.file("more.dat")) == read_bytes(dir.file("crowd.dat")));
}

// A field file's warnings name its records; -q silences them, and the
// picture is the same.
TEST(Iskalrender, WarnsOfWhatTheSceneHoldsInVain) {
    // A single plane is enough for both warnings: it cuts the window, as its y = -600 lies above
    // -1000, and it leaves the scene without any light.
    TempDir dir;
    write_text(dir.file("table.txt"), "plane normal 0 1 0 point 0 -600 0 diffusion 90 90 90\n");
    // Converted to a field file because records have no line numbers, so the warning has to say
    // "object 1". The converter's own messages are switched off.
    ASSERT_EQ(run(TXT2FLD, {"-q", dir.file("table.txt"), dir.file("table.fld")}).status, 0);
    const Outcome r = iskalrender({dir.file("table.fld"), dir.file("a.dat")});
    EXPECT_EQ(r.status, 0);
    const std::string file = "iskalrender: " + dir.file("table.fld");
    // The order is fixed: first what concerns one object, then what concerns the whole scene. Each
    // line starts with the program and the file.
    EXPECT_EQ(r.err, file +
                         ": object 1: warning: this plane passes through the window at z = 2000 "
                         "where the rays start: the part of the picture that starts beyond it "
                         "does not see it (a floor belongs below y = -1000)\n" +
                         file +
                         ": warning: no luminous sphere and nothing glows: the picture is "
                         "black\n");
    // This run takes the text form, so the last comparison also shows that both forms of the scene
    // give the same picture.
    const Outcome q = iskalrender({"-q", dir.file("table.txt"), dir.file("b.dat")});
    EXPECT_EQ(q.status, 0);
    EXPECT_EQ(q.err, "");
    EXPECT_TRUE(read_bytes(dir.file("a.dat")) == read_bytes(dir.file("b.dat")));
}

// One folder serves all cases, and its full listing is checked after each, so a leftover is
// reported under the case that made it.
TEST(Iskalrender, FailuresWriteNothing) {
    TempDir dir;
    // The output of every case that fails because of its scene. It holds "old" beforehand, so that
    // a truncated or replaced file is noticed.
    const std::string kept = dir.file("kept.dat");
    write_text(kept, "old");
    write_text(dir.file("bad.txt"), "sphere center 0 0 0 radius 1\nplane normal 0 1 0\n");
    // 100 bytes of which the first is no text: no whole number of records.
    write_text(dir.file("part.fld"), read_text(SHADOW).substr(0, 100));
    fs::create_directory(dir.file("folder"));
    // A device that takes no data. Its name ends in neither .png nor .dat, yet the cases with it
    // get as far as writing.
    const std::string full = full_device(dir);
    // Three of the cases end in a full disk: the data file, a PNG of the default size and a large
    // one. All must report the same reason.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"a missing scene",
         {dir.file("missing.fld"), kept},
         "iskalrender: cannot read " + dir.file("missing.fld") + ": No such file or directory\n"},
        {"a folder",
         {dir.file("folder"), kept},
         "iskalrender: cannot read " + dir.file("folder") + ": Is a directory\n"},
        {"a bad text",
         {dir.file("bad.txt"), kept},
         "iskalrender: " + dir.file("bad.txt") + ":2:1: a plane needs \"point\"\n"},
        {"neither a text nor a field file",
         {dir.file("part.fld"), kept},
         "iskalrender: " + dir.file("part.fld") +
             " is neither a scene text nor a field file: it holds the byte 0x02 at offset 0, "
             "and its 100 bytes are no whole number of 68-byte records\n"},
        {"the scene itself as the output",
         {kept, kept},
         "iskalrender: " + kept + " would replace the scene it is made from\n"},
        {"an output in a folder that is not there",
         {SHADOW, dir.file("none/out.dat")},
         "iskalrender: cannot write " + dir.file("none/out.dat") + ": No such file or directory\n"},
        {"a full disk",
         {SHADOW, full},
         "iskalrender: cannot write " + full + ": No space left on device\n"},
        {"a full disk for a PNG",
         {"--png", SHADOW, full},
         "iskalrender: cannot write " + full + ": No space left on device\n"},
        {"a full disk for a large PNG",
         {"--png", "--size", "1600x1200", SHADOW, full},
         "iskalrender: cannot write " + full + ": No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = iskalrender(c.args);
        // Status 1 marks a command line that was understood but could not be carried out.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(read_text(kept), "old");
        // No node is made where the test is not root: the machine's own.
        std::vector<std::string> names = {"bad.txt", "folder", "kept.dat", "part.fld"};
        // In sorted order "full" stands after "folder" and before "kept.dat", hence position 2.
        if (full == dir.file("full")) names.insert(names.begin() + 2, "full");
        EXPECT_EQ(names_in(dir.path()), names);
    }
}

// A large PNG goes to its file as it is made, under the temporary name: a
// disk that fills up on the way leaves the old file and no temporary.
TEST(Iskalrender, AFullDiskOnTheWayKeepsTheOldPng) {
    // The outer folder is an ordinary one; the small filesystem is used under the inner folder
    // "small" while the lambda runs.
    TempDir dir;
    const std::string folder = dir.file("small");
    fs::create_directory(folder);
    // 64 x 4096 bytes are 262144, or 256 KiB. The lambda's checks return numbers because the
    // caller sees only the child's exit status, where 0 means that all of them held.
    const ChildRun run = in_small_filesystem(folder, 64 * 4096, [&] {
        const std::string old = folder + "/picture.png";
        write_text(old, "old");
        const std::string mirrors = std::string(SCENES_DIR) + "/mirrors.fld";
        // Some 2 MiB of PNG into 256 KiB.
        const ProgramOutcome r =
            run_program(ISKALRENDER, {"--size", "6000x4000", mirrors, old}, "");
        // 10 to 13 say which check failed: the status, the message, the old file's contents or the
        // folder listing.
        if (r.status != 1) return 10;
        if (r.err != "iskalrender: cannot write " + old + ": No space left on device\n") return 11;
        if (read_text(old) != "old") return 12;
        // Listing the folder finds a temporary file under whatever name it was given.
        if (names_in(folder) != std::vector<std::string>{"picture.png"}) return 13;
        return 0;
    });
    // This status means the filesystem could not be set up, which says nothing about iskalrender,
    // so the test is skipped and not failed.
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == NO_SMALL_FILESYSTEM) {
        GTEST_SKIP() << "no small filesystem here";
    }
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << run.status << " " << run.out << run.err;
}

// None of the named scenes is created by this test, so each refusal has to come from the command
// line alone and not from trying to read a file.
TEST(Iskalrender, CommandLinesItDoesNotTake) {
    const struct {
        std::vector<std::string> args;
        std::string message;  // before the usage line
    } cases[] = {
        {{}, ""},
        {{"scene.fld"}, ""},
        {{"scene.fld", "a.dat", "b.dat"}, ""},
        {{"-j", "0", "scene.fld", "a.dat"},
         "iskalrender: -j takes a number of threads from 1 to 1024\n"},
        {{"--width", "scene.fld", "a.dat"}, "iskalrender: unknown option --width\n"},
        {{"--size", "1600x1200", "scene.fld", "a.dat"},
         "iskalrender: --size makes a PNG: name the OUTPUT NAME.png, or give --png\n"},
        {{"--samples", "2", "scene.fld", "-"},
         "iskalrender: --samples makes a PNG: name the OUTPUT NAME.png, or give --png\n"},
        {{"--screen", "--size", "640x350", "scene.fld", "a.png"},
         "iskalrender: --screen pictures the 320x175 image: it takes no --size\n"},
        {{"--size", "0x10", "scene.fld", "a.png"},
         "iskalrender: --size takes WIDTHxHEIGHT, each from 1 to 32767\n"},
        {{"--screen", "scene.fld", "a.dat"},
         "iskalrender: --screen makes a PNG: name the OUTPUT NAME.png, or give --png\n"},
        {{"--aspect", "scene.fld", "-"},
         "iskalrender: --aspect makes a PNG: name the OUTPUT NAME.png, or give --png\n"},
    };
    for (const auto& c : cases) {
        // The whole command line labels the case. The first case has no arguments, so taking the
        // last one, as other tests do, would not work.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Outcome r = iskalrender(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Even a case with no message of its own prints the usage line, and it goes to standard
        // error while out stays empty.
        EXPECT_EQ(r.err, c.message + USAGE);
    }
}

// iskalrender on a terminal of its own, its standard output to dir/out.
PtySession start_on_terminal(const TempDir& dir, const std::vector<std::string>& args) {
    // The program's path has to come first, as argv[0]; the arguments follow in the given order.
    std::vector<std::string> argv = {ISKALRENDER};
    argv.insert(argv.end(), args.begin(), args.end());
    // The program runs inside dir, so callers can pass plain names such as "slow.txt". Standard
    // output goes to the file "out", which therefore shows up in later listings, and only standard
    // error reaches the terminal.
    return pty_start({.argv = argv, .stdout_file = dir.file("out"), .directory = dir.path()});
}

// Started with pty_start directly, because start_on_terminal would send standard output to a file
// and "-" would then be acceptable.
TEST(Iskalrender, NoPictureOnATerminal) {
    TempDir dir;
    PtySession s = pty_start({.argv = {ISKALRENDER, SHADOW, "-"}});
    ASSERT_GT(s.pid, 0);
    EXPECT_TRUE(pty_expect(s,
                           "iskalrender: a picture is not written to a terminal; redirect "
                           "standard output"));
    const int status = pty_wait(s);
    // The refusal is a failure with status 1, not a usage error with status 2.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    pty_close(s);
}

// Covers three reasons for showing no bar: standard error is no terminal, -q is given, or the
// picture is finished too soon.
TEST(Iskalrender, NoProgressOffATerminalQuietOrQuick) {
    TempDir dir;
    write_text(dir.file("second.txt"), SECOND_TEXT);
    // Standard error a pipe.
    const Outcome piped = iskalrender({"-j", "1", dir.file("second.txt"), dir.file("a.dat")});
    EXPECT_EQ(piped.status, 0);
    // The scene's walls cut the window, and it has no lamp: warnings, but
    // whole lines and no bar.
    EXPECT_EQ(piped.err.find('\r'), std::string::npos);
    EXPECT_EQ(piped.err.find("pass "), std::string::npos);
    EXPECT_EQ(piped.err.back(), '\n');
    // A terminal, but -q; and a picture done before half a second.
    for (const auto& args : {std::vector<std::string>{"-q", "-j", "1", "second.txt", "b.dat"},
                             std::vector<std::string>{SHADOW, "c.dat"}}) {
        // The first argument tells the two runs apart: "-q" or the path of the scene.
        SCOPED_TRACE(args[0]);
        PtySession s = start_on_terminal(dir, args);
        ASSERT_GT(s.pid, 0);
        // The whole picture has to be traced on one thread within this wait, so the limit is given
        // explicitly.
        const int status = pty_wait(s, 120000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Standard output goes to a file, so what the terminal received is standard error alone,
        // and it must be empty.
        EXPECT_EQ(s.output, "");
        pty_close(s);
    }
    // The quiet run on a terminal gives the same pixels as the piped run.
    EXPECT_TRUE(read_bytes(dir.file("b.dat")) == read_bytes(dir.file("a.dat")));
}

// The pixels of the scene text in the data file: the first in pass order
// as traced here, the others black. How many were traced; -1 when the file
// is not so.
long traced_prefix(const std::string& scene, const std::vector<uint8_t>& data) {
    // Checking the size first also keeps every offset computed below inside the data.
    if (data.size() != DATA_LENGTH) return -1;
    const SceneText parsed = parse_scene_text(scene);
    std::vector<std::pair<int16_t, int16_t>> order;
    // Lists the pixels in the order in which the renderer visits them. The first callback answers
    // false every time, and the second only records the coordinates.
    visit_passes(
        320, 175, [] { return false; }, [&](int16_t x, int16_t y) { order.emplace_back(x, y); });
    const auto offset = [](std::pair<int16_t, int16_t> p) {
        // Three bytes a pixel, row after row, behind the first 256 bytes. For pixel (2, 1) this is
        // 256 + 3 x (320 + 2) = 1222.
        return 256 + 3 * (static_cast<std::size_t>(p.second) * 320 + p.first);
    };
    long traced = 0;
    // Counts up to the first pixel that differs from its traced colour. A pixel whose true colour
    // is black matches an untouched one, so the count is exact only for a scene without black
    // pixels.
    for (; traced < static_cast<long>(order.size()); ++traced) {
        const auto [x, y] = order[traced];
        const PrimaryRay ray = primary_ray(x, y, 320, 175);
        const Rgb c = trace_ray(ray.origin, ray.direction, parsed.objects.data(),
                                static_cast<int16_t>(parsed.objects.size()), PRIMARY_PATH_LIMIT);
        // The colour is narrowed to bytes, the form in which the file holds it.
        const uint8_t expected[3] = {static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                                     static_cast<uint8_t>(c.blue)};
        if (!std::equal(expected, expected + 3, data.begin() + offset(order[traced]))) break;
    }
    // From the first mismatch on, every byte must be zero. A coloured pixel there means that the
    // file is not a clean prefix, and the result is -1.
    for (long i = traced; i < static_cast<long>(order.size()); ++i) {
        for (int k = 0; k < 3; ++k) {
            if (data[offset(order[i]) + k] != 0) return -1;
        }
    }
    return traced;
}

// The progress bar's last line, and whether blanks were written over it
// after it.
bool bar_cleared(const std::string& output) {
    // The search runs from the end, since each redraw leaves another " left" in the output and
    // only the last bar matters.
    const std::size_t end = output.rfind(" left");
    if (end == std::string::npos) return false;
    const std::size_t start = output.rfind('\r', end);
    // The bar's length without its carriage return, where 5 is the length of " left". For "\rpass
    // 1 left", end is 7 and start is 0, which gives 7 + 5 - 0 - 1 = 11 characters.
    const std::size_t length = end + 5 - start - 1;
    // As many blanks as the bar was long, between two carriage returns, so that the line is empty
    // and the cursor is back at its start. Searching from end ignores anything written earlier.
    return output.find("\r" + std::string(length, ' ') + "\r", end) != std::string::npos;
}

// An interrupted data file stays useful: it must hold the pixels traced so far and black for the
// rest.
TEST(Iskalrender, CtrlCKeepsWhatWasTracedInTheDataFile) {
    TempDir dir;
    write_text(dir.file("slow.txt"), SLOW_TEXT);
    PtySession s = start_on_terminal(dir, {"-j", "1", "slow.txt", "slow.dat"});
    ASSERT_GT(s.pid, 0);
    // The bar is shown on the terminal, with the pass and the time left.
    ASSERT_TRUE(pty_expect(s, "pass ", 60000)) << s.output;
    ASSERT_TRUE(pty_expect(s, " left", 10000));
    // The byte is typed on the terminal, which turns it into SIGINT for the program in the
    // foreground.
    pty_send(s, "\x03");
    const int status = pty_wait(s, 60000);
    // The program must end by the signal itself and not by an ordinary exit, so that a shell sees
    // the interruption. The bar and the file have to be dealt with before that.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(bar_cleared(s.output)) << s.output;
    pty_close(s);
    const long traced = traced_prefix(SLOW_TEXT, read_bytes(dir.file("slow.dat")));
    // More than none and fewer than all 320 x 175 = 56000 pixels: the picture was stopped on the
    // way. The lower bound also rejects the -1 of a file that is no prefix.
    EXPECT_GT(traced, 0);
    EXPECT_LT(traced, 56000);
    // slow.dat stands under its final name, with no temporary file beside it.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out", "slow.dat", "slow.txt"}));
}

// Unlike the data file, an interrupted PNG is dropped: no new file appears and an existing one
// keeps its contents.
TEST(Iskalrender, SigtermWritesNoPng) {
    TempDir dir;
    write_text(dir.file("slow.txt"), SLOW_TEXT);
    write_text(dir.file("old.png"), "old");
    // One name that does not exist yet and one that does. The folder must look the same after
    // both, so the two rounds share one expected listing.
    for (const char* name : {"slow.png", "old.png"}) {
        SCOPED_TRACE(name);
        PtySession s = start_on_terminal(dir, {"-j", "1", "slow.txt", name});
        ASSERT_GT(s.pid, 0);
        // A PNG is traced in rows from the top, and its bar counts them.
        ASSERT_TRUE(pty_expect(s, "rows ", 60000)) << s.output;
        ASSERT_TRUE(pty_expect(s, " left", 10000)) << s.output;
        // Sent to the process directly and only after the bar has appeared, so the signal arrives
        // while rows are being traced.
        kill(s.pid, SIGTERM);
        const int status = pty_wait(s, 60000);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        pty_close(s);
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"old.png", "out", "slow.txt"}));
        EXPECT_EQ(read_text(dir.file("old.png")), "old");
    }
}

// The picture's pixels from the definition: pixel (x, row) of a width x
// height picture of n x n samples, each sample traced alone with trace_ray,
// as "RRGGBB".
std::string defined_pixel(const std::vector<FieldObject>& field, int x, int row, int width,
                          int height, int n) {
    // Rows count from the top while y counts from the bottom: in a picture 3 high, row 0 is y = 2.
    const int y = height - 1 - row;
    int sum[3] = {0, 0, 0};
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Samples start at the pixel's own coordinate and step by 1/n: for n = 2 at 0 and 0.5,
            // and for n = 1 at the pixel itself.
            const double fx = x + static_cast<double>(i) / n;
            const double fy = y + static_cast<double>(j) / n;
            const PrimaryRay ray =
                primary_ray_at(fx, fy, static_cast<int16_t>(width), static_cast<int16_t>(height));
            const Rgb c = trace_ray(ray.origin, ray.direction, field.data(),
                                    static_cast<int16_t>(field.size()), PRIMARY_PATH_LIMIT);
            // Each sample becomes a byte before it is added, so the mean is taken over finished
            // colours. Even 16 x 16 samples add up to at most 65280.
            sum[0] += static_cast<uint8_t>(c.red);
            sum[1] += static_cast<uint8_t>(c.green);
            sum[2] += static_cast<uint8_t>(c.blue);
        }
    }
    std::string text;
    for (int s : sum) {
        // Adding half the divisor rounds to the nearest value, halves upward. With n = 2 and a sum
        // of 10, (10 + 2) / 4 gives 3 for a mean of 2.5.
        const auto mean = static_cast<uint8_t>((s + n * n / 2) / (n * n));
        // High digit first, in capitals: 175 becomes "AF". The text must match what PngPixels
        // gives for a pixel.
        text += "0123456789ABCDEF"[mean >> 4];
        text += "0123456789ABCDEF"[mean & 15];
    }
    return text;
}

// Reads a scene through the scene library, so that defined_pixel traces the same objects as the
// program.
std::vector<FieldObject> scene_objects(const std::string& path) {
    std::string bytes;
    int error = 0;
    // A failed read is recorded as a test failure, but the function still goes on to return a
    // result.
    EXPECT_EQ(read_scene_bytes(path.c_str(), &bytes, &error), SCENE_FILE_OK);
    return scene_from_bytes(bytes).objects;
}

// Holds the program's picture against defined_pixel, which knows nothing of bands or threads.
TEST(Iskalrender, EverySizeAndSamplesAsDefined) {
    TempDir dir;
    const std::string mirrors = std::string(SCENES_DIR) + "/mirrors.fld";
    const std::vector<FieldObject> field = scene_objects(mirrors);
    // The shapes go to extremes: a single pixel, very narrow, very flat, large, and few pixels
    // with 16 x 16 = 256 samples each. Where tracing each pixel a second time would cost too much,
    // only some are compared.
    const struct {
        const char* size;
        int width, height;
        int n;
        bool every_pixel;  // or the corners and a few between
    } cases[] = {
        {"1x1", 1, 1, 1, true},
        {"40x30", 40, 30, 1, true},
        {"7x300", 7, 300, 1, true},
        {"1000x3", 1000, 3, 1, true},
        {"1200x1200", 1200, 1200, 1, false},
        {"64x48", 64, 48, 2, false},
        {"33x17", 33, 17, 3, false},
        {"3x2", 3, 2, 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + ", N = " + std::to_string(c.n));
        const std::string out = dir.file("out.png");
        const Outcome r =
            iskalrender({"--size", c.size, "--samples", std::to_string(c.n), mirrors, out});
        ASSERT_EQ(r.status, 0) << r.err;
        const PngPixels png = read_png(out);
        // The pixels are looked up only after the file is known to be readable and the size has
        // been compared.
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        std::vector<std::pair<int, int>> pixels;
        if (c.every_pixel) {
            for (int row = 0; row < c.height; ++row) {
                for (int x = 0; x < c.width; ++x) pixels.emplace_back(x, row);
            }
        } else {
            // Spreads nine points so that no row or column index repeats: k x 5 % 9 runs through
            // 0, 5, 1, 6, 2, 7, 3, 8, 4. At 33x17, k = 2 gives column 2 x 32 / 8 = 8 and row 1 x
            // 16 / 8 = 2.
            for (int k = 0; k < 9; ++k) {
                pixels.emplace_back(k * (c.width - 1) / 8, (k * 5 % 9) * (c.height - 1) / 8);
            }
            // The loop starts at the top left corner; these two add the top right and the bottom
            // left.
            pixels.emplace_back(c.width - 1, 0);
            pixels.emplace_back(0, c.height - 1);
        }
        for (const auto& [x, row] : pixels) {
            // Stops at the first wrong pixel, as one error in the geometry would otherwise be
            // reported for thousands.
            ASSERT_EQ(png.at(x, row), defined_pixel(field, x, row, c.width, c.height, c.n))
                << "pixel (" << x << ", " << row << ")";
        }
    }
}

// Each case is rendered twice with the same options, without and with --scale, and the second
// picture must be the first with each pixel grown to a square.
TEST(Iskalrender, TheScaleRepeatsEveryPixel) {
    TempDir dir;
    const struct {
        std::vector<std::string> plain;  // the options of the picture at scale 1
        int scale;
    } cases[] = {
        {{}, 2},
        {{"--screen"}, 3},
        {{"--screen", "--aspect"}, 2},
        {{"--aspect", "--samples", "2"}, 2},
        {{"--size", "50x20", "--rows", "5:17"}, 16},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.plain) line += a + " ";
        SCOPED_TRACE(line + "--scale " + std::to_string(c.scale));
        // A copy, because the plain options are needed again for the scaled run.
        std::vector<std::string> args = c.plain;
        args.insert(args.end(), {SHADOW, dir.file("plain.png")});
        ASSERT_EQ(iskalrender(args).status, 0);
        args = c.plain;
        args.insert(args.end(), {"--scale", std::to_string(c.scale), SHADOW, dir.file("big.png")});
        ASSERT_EQ(iskalrender(args).status, 0);
        const PngPixels plain = read_png(dir.file("plain.png"));
        const PngPixels big = read_png(dir.file("big.png"));
        ASSERT_TRUE(plain.ok && big.ok);
        // The scale applies to what is left after the other options: rows 5:17 of a 50x20 picture
        // are 50x12, and at scale 16 they become 800x192.
        ASSERT_EQ(big.width, plain.width * c.scale);
        ASSERT_EQ(big.height, plain.height * c.scale);
        bool same = true;
        // Both loops stop once a pixel differs, so a failing case reports a single position.
        for (int y = 0; y < big.height && same; ++y) {
            for (int x = 0; x < big.width && same; ++x) {
                // Integer division maps each square back to its pixel: at scale 3, columns 3 to 5
                // all come from column 1.
                same = big.at(x, y) == plain.at(x / c.scale, y / c.scale);
                EXPECT_TRUE(same) << "pixel (" << x << ", " << y << ")";
            }
        }
    }
    // The screen of 1280 x 960 that --screen --aspect --scale 2 makes.
    const PngPixels screen = read_png(dir.file("big.png"));
    ASSERT_EQ(iskalrender({"--screen", "--aspect", "--scale", "2", SHADOW, dir.file("screen.png")})
                  .status,
              0);
    const PngPixels tall_screen = read_png(dir.file("screen.png"));
    // Half of each is 640x480, the size of the same screen at scale 1.
    EXPECT_EQ(tall_screen.width, 1280);
    EXPECT_EQ(tall_screen.height, 960);
}

// The rows of a picture as its PNG's bytes of pixels.
std::vector<uint8_t> png_rows(const std::string& path) {
    const PngPixels png = read_png(path);
    // A broken file is reported with its path, and the comparison in the caller still takes place.
    EXPECT_TRUE(png.ok) << path;
    // Only pixels are returned, so pictures can be compared even where their files were compressed
    // or divided differently.
    return png.rgb;
}

// Neither the number of threads nor a division by --rows may change a pixel, although several
// samples are averaged.
TEST(Iskalrender, BandsJoinIntoTheWholeOnAnyThreads) {
    TempDir dir;
    const std::string mirrors = std::string(SCENES_DIR) + "/mirrors.fld";
    // 2000 wide: bands of 33 rows, so the parts start and end inside them.
    ASSERT_EQ(iskalrender({"--size", "2000x150", "--samples", "2", mirrors, dir.file("whole.png")})
                  .status,
              0);
    const std::vector<uint8_t> whole = png_rows(dir.file("whole.png"));
    for (const char* jobs : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string(jobs) + " threads");
        ASSERT_EQ(iskalrender({"-j", jobs, "--size", "2000x150", "--samples", "2", mirrors,
                               dir.file("jobs.png")})
                      .status,
                  0);
        // Here the whole files are compared, not only the pixels: the compressed bytes must not
        // depend on the threads either.
        EXPECT_TRUE(read_bytes(dir.file("jobs.png")) == read_bytes(dir.file("whole.png")));
    }
    // The end of a range is exclusive, so each part starts with the number the last one ended on.
    // With bands starting at 0, 33, 66, 99 and 132, row 40 lies inside a band and 66 on a border,
    // and two parts are a single row.
    const std::vector<std::vector<std::string>> splits = {
        {"0:150"}, {"0:1", "1:150"}, {"0:40", "40:66", "66:67", "67:150"}};
    for (const auto& split : splits) {
        SCOPED_TRACE(std::to_string(split.size()) + " parts");
        std::vector<uint8_t> joined;
        for (const std::string& rows : split) {
            // The size stays that of the whole picture, and --rows picks from it; a part rendered
            // with its own smaller height would show a different view.
            const Outcome r = iskalrender({"--size", "2000x150", "--samples", "2", "--rows", rows,
                                           mirrors, dir.file("part.png")});
            ASSERT_EQ(r.status, 0) << r.err;
            const std::vector<uint8_t> part = png_rows(dir.file("part.png"));
            // The rows come top first and have equal width, so putting the bytes one after another
            // stacks the parts.
            joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_TRUE(joined == whole);
    }
}

// The README's recipe: the bands of one picture traced by GNU parallel's
// jobs (here on this machine) and joined by ImageMagick, pixel for pixel
// the picture of one process.
TEST(Iskalrender, TheParallelRecipeGivesTheWholePicture) {
    // The shell finds both tools or the command fails; without them the recipe cannot run, and the
    // test is skipped.
    if (system("command -v parallel >/dev/null && command -v convert >/dev/null") != 0) {
        GTEST_SKIP() << "GNU parallel or ImageMagick is missing (scripts/install-deps test)";
    }
    TempDir dir;
    // Copied under a plain name, because the recipe hands the scene to the jobs as a file relative
    // to its working folder.
    write_text(dir.file("scene.txt"), read_text(std::string(SCENES_DIR) + "/mirrors.txt"));
    // The reference comes from one process with the same size and samples as in the recipe; if one
    // is changed, the other must follow.
    ASSERT_EQ(iskalrender({"--size", "600x500", "--samples", "2", dir.file("scene.txt"),
                           dir.file("whole.png")})
                  .status,
              0);
    // As the README has it, with this machine (":") for the others.
    write_text(dir.file("recipe"),
               "cd '" + dir.path() + "'\nPATH='" + fs::path(ISKALRENDER).parent_path().string() +
                   "':$PATH\n"
                   "seq 0 100 400 | parallel -S 3/: --basefile scene.txt --return band-{}.png "
                   "--cleanup \\\n"
                   "  iskalrender -q --size 600x500 --samples 2 --rows {}:'$(({}+100))' "
                   "scene.txt band-{}.png\n"
                   "convert $(seq -f band-%g.png 0 100 400) -append picture.png\n");
    // With -e bash stops at the first command that fails, so a failed job is not hidden by a later
    // convert. The bands start at 0, 100, 200, 300 and 400, five of 100 rows each, and together
    // make the 500 rows.
    ASSERT_EQ(system(("bash -e '" + dir.file("recipe") + "' >/dev/null 2>&1").c_str()), 0);
    // Pixels are compared and not files, as the joined picture was written by ImageMagick and may
    // be compressed in another way.
    EXPECT_TRUE(png_rows(dir.file("picture.png")) == png_rows(dir.file("whole.png")));
}

}  // namespace

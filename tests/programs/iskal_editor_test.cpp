// Object entry, listing and the field file, as a user meets them: the
// tracer runs on a pseudo-terminal, the command keys are typed on it, and
// the answers come from a file or from the same terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/devices.h"
#include "testing/program_text.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The answers of SPHERE and PLANE, one prompt a line, and their listings.
const std::string SPHERE_ANSWERS = "1 -2 0.5\n3\n10 20 30\n40 50 60\n70 80 90\n";
const std::string SPHERE_LISTING =
    "Sphere. Center(1.000000, -2.000000, 0.500000).  Radius = 3.000000\n"
    "Diffusion 10% Red, 20% Green, 30% Blue\n"
    "Reflectivity 40% Red, 50% Green, 60% Blue\n"
    "Luminance 70 Red, 80 Green, 90 Blue\n"
    "\n";
const std::string PLANE_ANSWERS = "0 1 0\n0 -1 0\n100 100 100\n0 0 0\n0 0 0\n";
const std::string PLANE_LISTING =
    "Plane. Normal(0.000000, 1.000000, 0.000000)\n"
    "        Point(0.000000, -1.000000, 0.000000)\n"
    "Diffusion 100% Red, 100% Green, 100% Blue\n"
    "Reflectivity 0% Red, 0% Green, 0% Blue\n"
    "Luminance 0 Red, 0 Green, 0 Blue\n"
    "\n";
const std::string ZERO_SPHERE_LISTING =
    "Sphere. Center(0.000000, 0.000000, 0.000000).  Radius = 0.000000\n"
    "Diffusion 0% Red, 0% Green, 0% Blue\n"
    "Reflectivity 0% Red, 0% Green, 0% Blue\n"
    "Luminance 0 Red, 0 Green, 0 Blue\n"
    "\n";

const std::string ZERO_PLANE_LISTING =
    "Plane. Normal(0.000000, 0.000000, 0.000000)\n"
    "        Point(0.000000, 0.000000, 0.000000)\n"
    "Diffusion 0% Red, 0% Green, 0% Blue\n"
    "Reflectivity 0% Red, 0% Green, 0% Blue\n"
    "Luminance 0 Red, 0 Green, 0 Blue\n"
    "\n";

// The files a test made, without the run's own answers and output.
std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> names;
    for (const std::string& name : names_in(dir)) {
        if (name != "answers" && name != "out") names.insert(name);
    }
    return names;
}

// Little-endian numbers at a place in a record image.
void put_le(Bytes& bytes, std::size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// IEEE 754 bit patterns of the doubles used here.
constexpr uint64_t ONE = 0x3FF0000000000000, MINUS_ONE = 0xBFF0000000000000,
                   MINUS_TWO = 0xC000000000000000, HALF = 0x3FE0000000000000,
                   THREE = 0x4008000000000000;

Bytes concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Record i of a made-up field file: kind 1 and a byte pattern of its own.
Bytes numbered_record(int i) {
    Bytes r(68);
    for (int j = 2; j < 68; ++j) r[j] = static_cast<uint8_t>(i * 31 + j);
    r[0] = 1;
    return r;
}

Bytes numbered_file(int count) {
    std::vector<Bytes> records;
    for (int i = 0; i < count; ++i) records.push_back(numbered_record(i));
    return concat(records);
}

// Waits for text and checks that it is all the terminal showed since the
// last expectation.
bool expect_next(PtySession& s, const std::string& text) {
    std::size_t from = s.mark;
    if (!pty_expect(s, text)) {
        ADD_FAILURE() << "the terminal showed: " << s.output.substr(from);
        return false;
    }
    EXPECT_EQ(s.output.substr(from, s.mark - from), text);
    return true;
}

// Runs the tracer in dir with the answers in a file and standard output in
// another, and types the keys one at a time, each once the ">" that asks
// for it has appeared. The display question is answered with y first.
// Returns what the tracer printed after the display check.
std::string run_with_keys(const std::string& dir, const std::string& answers,
                          const std::string& keys) {
    write_text(dir + "/answers", answers);
    PtySession s = pty_start({.argv = {ISKAL_PROGRAM},
                              .stdin_file = dir + "/answers",
                              .stdout_file = dir + "/out",
                              .directory = dir});
    EXPECT_TRUE(pty_send_key(s, "y"));
    for (char key : keys) {
        EXPECT_TRUE(pty_expect(s, ">")) << "before key " << key;
        EXPECT_TRUE(pty_send_key(s, std::string(1, key))) << key;
    }
    int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pty_close(s);
    std::string out = read_text(dir + "/out");
    std::string start = DISPLAY_QUESTION + "\n\n\n";
    std::size_t at = out.find(start);
    if (at == std::string::npos) return "<no display question>\n" + out;
    return out.substr(at + start.size());
}

TEST(FieldEditor, EntryAndListing) {
    const struct {
        const char* name;
        std::string answers;
        std::string keys;
        std::string out;
    } cases[] = {
        {"a sphere and a plane, listed", SPHERE_ANSWERS + PLANE_ANSWERS, "splx",
         output_turn(0) + SPHERE_PROMPTS + output_turn(1) + PLANE_PROMPTS + output_turn(2) +
             SPHERE_LISTING + PLANE_LISTING + output_turn(2)},
        {"L on an empty field", "", "lx", output_turn(0) + "No object defined.\n" + output_turn(0)},
        {"six numbers on one line answer both plane prompts",
         "0 1 0 0 -1 0\n100 100 100 0 0 0 0 0 0\n", "plx",
         output_turn(0) + PLANE_PROMPTS + output_turn(1) + PLANE_LISTING + output_turn(1)},
        {"a fourth number answers the next prompt", "1 -2 0.5\n3\n10 20 30 40\n50 60\n70 80 90\n",
         "slx", output_turn(0) + SPHERE_PROMPTS + output_turn(1) + SPHERE_LISTING + output_turn(1)},
        // The letters stop every number read until a file name takes them.
        {"letters at the center prompt", "abc 1 2 3\n", "slwx",
         output_turn(0) + SPHERE_PROMPTS + output_turn(1) + ZERO_SPHERE_LISTING + output_turn(1) +
             "Filename? 1 objects written to abc.\n" + output_turn(1)},
        // A comma is no white space: "0, 1, 0" gives 0 and stops at the
        // comma, which a file name prompt then takes as the name ",".
        {"commas at the normal prompt", "0, 1, 0\n0 -1100 0\n90 90 90\n0 0 0\n0 0 0\n", "plwx",
         output_turn(0) + PLANE_PROMPTS + output_turn(1) + ZERO_PLANE_LISTING + output_turn(1) +
             "Filename? 1 objects written to ,.\n" + output_turn(1)},
        {"end of input completes every command; keys in capitals", "", "SPWRX",
         output_turn(0) + SPHERE_PROMPTS + output_turn(1) + PLANE_PROMPTS + output_turn(2) +
             "Filename? Couldn't open file.\n" + output_turn(2) +
             "Filename? Couldn't open file.\n" + output_turn(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir temp;
        const std::string& dir = temp.path();
        EXPECT_EQ(run_with_keys(dir, c.answers, c.keys), c.out);
    }
}

TEST(FieldEditor, AFullFieldRefusesSAndPWithoutReading) {
    const TempDir temp;
    const std::string& dir = temp.path();
    write_bytes(dir + "/full.fld", numbered_file(20));
    // After the refusals the next answer is still the next one in the file.
    EXPECT_EQ(run_with_keys(dir, "full.fld\nnext.fld\n", "rspwx"),
              output_turn(0) + "Filename? 20 objects read from full.fld.\n" + output_turn(20) +
                  "The field is full.\n" + output_turn(20) + "The field is full.\n" +
                  output_turn(20) + "Filename? 20 objects written to next.fld.\n" +
                  output_turn(20));
    EXPECT_EQ(read_bytes(dir + "/next.fld"), numbered_file(20));
}

TEST(FieldEditor, WriteThenReadInAFreshRun) {
    const TempDir temp;
    const std::string& dir = temp.path();
    EXPECT_EQ(run_with_keys(dir, SPHERE_ANSWERS + PLANE_ANSWERS + "scene.fld\n", "spwx"),
              output_turn(0) + SPHERE_PROMPTS + output_turn(1) + PLANE_PROMPTS + output_turn(2) +
                  "Filename? 2 objects written to scene.fld.\n" + output_turn(2));
    // The two records, worked out by hand; a free slot holds zero bytes.
    Bytes sphere(68, 0), plane(68, 0);
    put_le(sphere, 0, 1, 2);
    put_le(sphere, 2, ONE, 8);
    put_le(sphere, 10, MINUS_TWO, 8);
    put_le(sphere, 18, HALF, 8);
    put_le(sphere, 26, THREE, 8);
    for (int i = 0; i < 3; ++i) {
        put_le(sphere, 50 + 2 * i, 40 + 10 * i, 2);  // reflectivity
        put_le(sphere, 56 + 2 * i, 10 + 10 * i, 2);  // diffusion
        put_le(sphere, 62 + 2 * i, 70 + 10 * i, 2);  // luminance
        put_le(plane, 56 + 2 * i, 100, 2);
    }
    put_le(plane, 0, 2, 2);
    put_le(plane, 10, ONE, 8);
    put_le(plane, 34, MINUS_ONE, 8);
    EXPECT_EQ(read_bytes(dir + "/scene.fld"), concat({sphere, plane}));

    EXPECT_EQ(run_with_keys(dir, "scene.fld\ncopy.fld\n", "rlwx"),
              output_turn(0) + "Filename? 2 objects read from scene.fld.\n" + output_turn(2) +
                  SPHERE_LISTING + PLANE_LISTING + output_turn(2) +
                  "Filename? 2 objects written to copy.fld.\n" + output_turn(2));
    EXPECT_EQ(read_bytes(dir + "/copy.fld"), read_bytes(dir + "/scene.fld"));
}

TEST(FieldEditor, EveryByteOfAFileSurvivesReadAndWrite) {
    // A sphere with its unused bytes 34 to 49 filled and colours out of
    // range, a kind-0 record and a kind-7 record, all of arbitrary bytes.
    Bytes sphere(68, 0);
    put_le(sphere, 0, 1, 2);
    put_le(sphere, 2, ONE, 8);
    put_le(sphere, 10, MINUS_TWO, 8);
    put_le(sphere, 18, HALF, 8);
    put_le(sphere, 26, THREE, 8);
    for (int i = 34; i < 50; ++i) sphere[i] = static_cast<uint8_t>(0xA0 + i - 34);
    const int16_t colours[9] = {200, -1, 0, 150, -20, 7, 300, 1000, -300};
    for (int i = 0; i < 9; ++i) put_le(sphere, 50 + 2 * i, static_cast<uint16_t>(colours[i]), 2);
    Bytes none = numbered_record(5), unknown = numbered_record(6);
    none[0] = 0;
    unknown[0] = 7;
    const TempDir temp;
    const std::string& dir = temp.path();
    write_bytes(dir + "/fixture.fld", concat({sphere, none, unknown}));

    EXPECT_EQ(run_with_keys(dir, "fixture.fld\ncopy.fld\n", "rlwx"),
              output_turn(0) + "Filename? 3 objects read from fixture.fld.\n" + output_turn(3) +
                  "Sphere. Center(1.000000, -2.000000, 0.500000).  Radius = 3.000000\n"
                  "Diffusion 150% Red, -20% Green, 7% Blue\n"
                  "Reflectivity 200% Red, -1% Green, 0% Blue\n"
                  "Luminance 300 Red, 1000 Green, -300 Blue\n"
                  "\n"
                  "\n"
                  "Unknown object type.\n"
                  "\n" +
                  output_turn(3) + "Filename? 3 objects written to copy.fld.\n" + output_turn(3));
    EXPECT_EQ(read_bytes(dir + "/copy.fld"), read_bytes(dir + "/fixture.fld"));
}

TEST(FieldEditor, ReadAppendsAtMostTheRoomInWholeRecords) {
    const TempDir temp;
    const std::string& dir = temp.path();
    write_bytes(dir + "/seventeen.fld", numbered_file(17));
    Bytes five;
    for (int i = 0; i < 5; ++i) five = concat({five, numbered_record(100 + i)});
    write_bytes(dir + "/five.fld", five);
    EXPECT_EQ(run_with_keys(dir, "seventeen.fld five.fld five.fld all.fld\n", "rrrwx"),
              output_turn(0) + "Filename? 17 objects read from seventeen.fld.\n" + output_turn(17) +
                  "Filename? 3 objects read from five.fld.\n" + output_turn(20) +
                  "Filename? 0 objects read from five.fld.\n" + output_turn(20) +
                  "Filename? 20 objects written to all.fld.\n" + output_turn(20));
    Bytes first_three(five.begin(), five.begin() + 3 * 68);
    EXPECT_EQ(read_bytes(dir + "/all.fld"), concat({numbered_file(17), first_three}));

    // 100 bytes: one record and 32 bytes that are no record. A missing file
    // leaves the field as it was; the same file twice holds its objects twice.
    Bytes hundred = numbered_file(2);
    hundred.resize(100);
    write_bytes(dir + "/hundred.fld", hundred);
    EXPECT_EQ(run_with_keys(dir, "hundred.fld missing.fld hundred.fld twice.fld\n", "rrrwx"),
              output_turn(0) + "Filename? 1 objects read from hundred.fld.\n" + output_turn(1) +
                  "Filename? Couldn't open file.\n" + output_turn(1) +
                  "Filename? 1 objects read from hundred.fld.\n" + output_turn(2) +
                  "Filename? 2 objects written to twice.fld.\n" + output_turn(2));
    EXPECT_EQ(read_bytes(dir + "/twice.fld"), concat({numbered_record(0), numbered_record(0)}));
}

TEST(FieldEditor, NamesLongerThan79CharactersAreRefused) {
    const std::string too_long(80, 'n');
    const std::string cut_short = too_long.substr(0, 79);
    const std::string longest(79, 'b');
    const TempDir temp;
    const std::string& dir = temp.path();
    // Were the name cut short, R would read this file and W would empty it.
    write_bytes(dir + "/" + cut_short, numbered_file(1));
    const std::string refusal = "Filename? File name too long: at most 79 characters.\n";
    EXPECT_EQ(run_with_keys(dir, too_long + "\n" + too_long + " " + longest + "\n", "rwwx"),
              output_turn(0) + refusal + output_turn(0) + refusal + output_turn(0) +
                  "Filename? 0 objects written to " + longest + ".\n" + output_turn(0));
    EXPECT_EQ(files_in(dir), (std::set<std::string>{cut_short, longest}));
    EXPECT_EQ(read_bytes(dir + "/" + cut_short), numbered_file(1));
}

// Lowers the file-size limit for the programs started while it lives, with
// SIGXFSZ at its default action (which would kill them): the tracer must
// turn the limit into a write error itself. The test itself writes no file
// meanwhile.
struct ScopedFileSizeLimit {
    struct rlimit saved {};
    struct sigaction saved_action {};

    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        struct sigaction deadly {};
        deadly.sa_handler = SIG_DFL;
        sigaction(SIGXFSZ, &deadly, &saved_action);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &saved_action, nullptr);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
};

TEST(FieldEditor, AFailedWriteIsReportedAndNothingElse) {
    const TempDir temp;
    const std::string& dir = temp.path();
    write_bytes(dir + "/one.fld", numbered_file(1));
    const Bytes old_copy = numbered_file(3);  // what large.fld held before
    write_bytes(dir + "/large.fld", old_copy);
    const std::string full = full_device(temp);
    write_text(dir + "/answers", "one.fld small.fld " + full + " one.fld large.fld\n");
    PtySession s;
    {
        // One record (68 bytes) fits under the limit, two (136) do not.
        // Standard output stays on the terminal, out of the limit's way.
        ScopedFileSizeLimit limit(100);
        s = pty_start({.argv = {ISKAL_PROGRAM}, .stdin_file = dir + "/answers", .directory = dir});
    }
    ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "y"));
    const struct {
        char key;
        std::string out;  // after the key, up to the next ">"
    } steps[] = {
        {'r', "\nFilename? 1 objects read from one.fld.\n" + command_prompt(1)},
        {'w', "\nFilename? 1 objects written to small.fld.\n" + command_prompt(1)},
        // The device takes the open; the write fails.
        {'w', "\nFilename? Error writing to file.\n" + command_prompt(1)},
        {'r', "\nFilename? 1 objects read from one.fld.\n" + command_prompt(2)},
        // The limit cuts the new copy short.
        {'w', "\nFilename? Error writing to file.\n" + command_prompt(2)},
    };
    ASSERT_TRUE(expect_next(s, crlf("\n\n\n" + command_prompt(0))));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.out);
        ASSERT_TRUE(pty_send_key(s, std::string(1, step.key)));
        ASSERT_TRUE(expect_next(s, crlf(step.out)));
    }
    EXPECT_TRUE(pty_send_key(s, "x"));
    int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pty_close(s);
    EXPECT_EQ(read_bytes(dir + "/small.fld"), numbered_file(1));
    // The failed write leaves the old copy as it was, and no part of the
    // new one anywhere.
    EXPECT_EQ(read_bytes(dir + "/large.fld"), old_copy);
    std::set<std::string> names = {"large.fld", "one.fld", "small.fld"};
    if (full == temp.file("full")) names.insert("full");
    EXPECT_EQ(files_in(dir), names);
}

// A folder that takes no new file, holding a field file and a data file
// that may be written: W and D write them in place, and under a size limit
// the new copies fail and the old bytes come back. Root may write
// anywhere, so the tracer runs as another user, from a copy it can reach.
TEST(FieldEditor, InPlaceWAndDUnderASizeLimitKeepTheOldBytes) {
    const TempDir temp;
    const std::string shared = temp.file("shared");
    const std::string closed = temp.file("closed");
    mkdir(shared.c_str(), 0755);
    mkdir(closed.c_str(), 0755);
    const std::string program = copy_for_every_user(shared, ISKAL_PROGRAM);
    // 16 records, 1088 bytes: more than the limit of 1024.
    write_bytes(shared + "/many.fld", numbered_file(16));
    write_text(shared + "/answers", "../shared/many.fld old.fld old.dat\n");
    const Bytes old_field = numbered_file(3);
    const Bytes old_data(1000, 0xAA);
    write_bytes(closed + "/old.fld", old_field);
    write_bytes(closed + "/old.dat", old_data);
    for (const char* name : {"/old.fld", "/old.dat", "/../shared/many.fld", "/../shared/answers"}) {
        chmod((closed + name).c_str(), 0666);
    }
    chmod(temp.path().c_str(), 0755);
    chmod(closed.c_str(), 0555);
    PtySession s =
        pty_start({.run =
                       [&] {
                           if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                               return 126;
                           }
                           struct rlimit limit {
                               1024, 1024
                           };
                           setrlimit(RLIMIT_FSIZE, &limit);
                           execl(program.c_str(), program.c_str(), nullptr);
                           return 127;
                       },
                   .stdin_file = shared + "/answers",
                   .directory = closed});
    ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "y"));
    ASSERT_TRUE(expect_next(s, crlf("\n\n\n" + command_prompt(0))));
    ASSERT_TRUE(pty_send_key(s, "r"));
    ASSERT_TRUE(expect_next(
        s, crlf("\nFilename? 16 objects read from ../shared/many.fld.\n" + command_prompt(16))));
    ASSERT_TRUE(pty_send_key(s, "w"));
    ASSERT_TRUE(expect_next(s, crlf("\nFilename? Error writing to file.\n" + command_prompt(16))));
    ASSERT_TRUE(pty_send_key(s, "d"));
    ASSERT_TRUE(pty_expect(s, "? "));
    ASSERT_TRUE(pty_send_key(s, "y"));
    ASSERT_TRUE(pty_expect(s, crlf("Out of disk space.\n")));
    ASSERT_TRUE(pty_send_key(s, "x"));
    const int status = pty_wait(s);
    pty_close(s);
    chmod(closed.c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_bytes(closed + "/old.fld"), old_field);
    EXPECT_EQ(read_bytes(closed + "/old.dat"), old_data);
    EXPECT_EQ(files_in(closed), (std::set<std::string>{"old.dat", "old.fld"}));
}

// A dialogue at the terminal: what is typed (a key when it is one
// character, else an answer line) and what the terminal shows next (the
// echo and what the tracer prints up to its next question).
struct TypedStep {
    std::string typed;
    std::string out;
};

const std::vector<TypedStep> TYPED_DIALOGUE = {
    {"s", "\nEnter the center of the sphere (x, y, z)? "},
    {"1 -2 0.5\r", "1 -2 0.5\nAnd it's radius? "},
    {"3\r", "3\nPercent Diffusion (red, green, blue)? "},
    // The fourth number waits for the next prompt, which takes it at once.
    {"10 20 30 40\r", "10 20 30 40\nPercent Reflectivity (red, green, blue)? "},
    {"50 60\r", "50 60\nLuminance (0..255) (red, green, blue)? "},
    {"70 80 90\r", "70 80 90\n" + command_prompt(1)},
    {"l", "\n" + SPHERE_LISTING + command_prompt(1)},
    {"w", "\nFilename? "},
    {"scene.fld\r", "scene.fld\n1 objects written to scene.fld.\n" + command_prompt(1)},
    {"x", "\n"},
};

// Runs the tracer in dir with standard input on the terminal, answers the
// display question, and types the dialogue: step by step, each once the
// tracer asks for it, or all of it in one write, as a paste or a fast
// typist gives it. Returns what the terminal showed after the question.
std::string type_dialogue(const std::string& dir, bool one_write) {
    PtySession s = pty_start({.argv = {ISKAL_PROGRAM}, .directory = dir});
    struct termios before = s.start_modes;
    EXPECT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    EXPECT_TRUE(pty_send_key(s, "y"));
    EXPECT_TRUE(pty_expect(s, crlf("\n\n\n" + command_prompt(0))));
    const std::size_t from = s.mark;
    if (one_write) {
        std::string all;
        for (const TypedStep& step : TYPED_DIALOGUE) all += step.typed;
        EXPECT_TRUE(pty_send_key(s, all));
    } else {
        for (const TypedStep& step : TYPED_DIALOGUE) {
            SCOPED_TRACE(step.typed);
            if (step.typed.size() == 1) {
                EXPECT_TRUE(pty_send_key(s, step.typed));
            } else {
                pty_send(s, step.typed);
            }
            if (!expect_next(s, crlf(step.out))) break;
        }
    }
    int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
    std::string shown = s.output.substr(from);
    pty_close(s);
    return shown;
}

TEST(FieldEditor, AnswersAndKeysFromTheSameTerminal) {
    // Standard input is the terminal too: the answers are typed as lines,
    // which the terminal echoes, and the keys as single keystrokes.
    const TempDir temp;
    std::string all;
    for (const TypedStep& step : TYPED_DIALOGUE) all += step.out;
    EXPECT_EQ(type_dialogue(temp.path(), false), crlf(all));
    EXPECT_EQ(read_bytes(temp.file("scene.fld")).size(), 68u);
}

TEST(FieldEditor, ADialogueTypedInOneWriteIsTypedAhead) {
    // Keys and answers are one queue in the order typed: the same
    // screen, echo included, and the same field file as typing slowly.
    const TempDir slow, fast;
    const std::string slowly = type_dialogue(slow.path(), false);
    EXPECT_EQ(type_dialogue(fast.path(), true), slowly);
    EXPECT_EQ(read_bytes(fast.file("scene.fld")), read_bytes(slow.file("scene.fld")));
}

TEST(FieldEditor, TypedBeforeTheQuestionIsShownOnce) {
    // Typed while the tracer starts: what arrives while the terminal is in
    // its line mode is echoed by the terminal, the rest by the tracer, so
    // each name is shown once however the input falls.
    const TempDir temp;
    write_bytes(temp.file("one.fld"), numbered_file(1));
    PtySession s = pty_start({.argv = {ISKAL_PROGRAM}, .directory = temp.path()});
    pty_send(s, "yrone.fld\rwtwo.fld\rx");
    ASSERT_EQ(pty_wait(s), 0);
    const auto count = [&](const std::string& text) {
        int n = 0;
        for (std::size_t at = s.output.find(text); at != std::string::npos;
             at = s.output.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("one.fld\r\n"), 1) << s.output;
    EXPECT_EQ(count("two.fld\r\n"), 1) << s.output;
    EXPECT_EQ(count("1 objects read from one.fld.\r\n"), 1);
    EXPECT_EQ(count("1 objects written to two.fld.\r\n"), 1);
    pty_close(s);
    EXPECT_EQ(read_bytes(temp.file("two.fld")), numbered_file(1));
}

TEST(FieldEditor, ASlowlyTypedAnswerIsEditedByTheTerminal) {
    // Kill (Ctrl-U) and erase (DEL) in the terminal's line mode.
    const TempDir temp;
    PtySession s = pty_start({.argv = {ISKAL_PROGRAM}, .directory = temp.path()});
    ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "y"));
    ASSERT_TRUE(pty_expect(s, crlf(command_prompt(0))));
    ASSERT_TRUE(pty_send_key(s, "w"));
    ASSERT_TRUE(pty_expect(s, "Filename? "));
    pty_send(s, "junk\x15sx\x7f");
    pty_send(s, "cene.fld\r");
    ASSERT_TRUE(pty_expect(s, crlf("0 objects written to scene.fld.\n" + command_prompt(0))));
    ASSERT_TRUE(pty_send_key(s, "x"));
    EXPECT_EQ(pty_wait(s), 0);
    pty_close(s);
    EXPECT_EQ(read_bytes(temp.file("scene.fld")).size(), 0u);
}

TEST(FieldEditor, AFileNamePastedAfterR) {
    // The display answer, the command, the name and the next command
    // pasted at once at the display question.
    const TempDir temp;
    write_bytes(temp.file("one.fld"), numbered_file(1));
    PtySession s = pty_start({.argv = {ISKAL_PROGRAM}, .directory = temp.path()});
    ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "yrone.fld\rwtwo.fld\rx"));
    ASSERT_EQ(pty_wait(s), 0);
    EXPECT_EQ(
        s.output.substr(s.mark),
        crlf("\n\n\n" + command_prompt(0) + "\nFilename? one.fld\n1 objects read from one.fld.\n" +
             command_prompt(1) + "\nFilename? two.fld\n1 objects written to two.fld.\n" +
             command_prompt(1) + "\n"));
    pty_close(s);
    EXPECT_EQ(read_bytes(temp.file("two.fld")), numbered_file(1));
}

TEST(FieldEditor, CtrlDAtTheTerminalEndsOnlyThatCommandsAnswers) {
    // Ctrl-D answers the prompts of the current command with nothing; the
    // next command's prompts read the terminal again.
    const TempDir temp;
    PtySession s = pty_start({.argv = {ISKAL_PROGRAM}, .directory = temp.path()});
    ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "y"));
    ASSERT_TRUE(pty_expect(s, crlf(command_prompt(0))));
    ASSERT_TRUE(pty_send_key(s, "s"));
    ASSERT_TRUE(pty_expect(s, "(x, y, z)? "));
    pty_send(s, "\x04");
    ASSERT_TRUE(pty_expect(s, crlf(command_prompt(1))));
    ASSERT_TRUE(pty_send_key(s, "s"));
    ASSERT_TRUE(pty_expect(s, "(x, y, z)? "));
    pty_send(s, SPHERE_ANSWERS);
    ASSERT_TRUE(pty_expect(s, crlf(command_prompt(2))));
    ASSERT_TRUE(pty_send_key(s, "l"));
    ASSERT_TRUE(
        expect_next(s, crlf("\n" + ZERO_SPHERE_LISTING + SPHERE_LISTING + command_prompt(2))));
    ASSERT_TRUE(pty_send_key(s, "w"));
    ASSERT_TRUE(pty_expect(s, "Filename? "));
    pty_send(s, "scene.fld\r");
    ASSERT_TRUE(pty_expect(s, crlf("2 objects written to scene.fld.\n" + command_prompt(2))));
    ASSERT_TRUE(pty_send_key(s, "x"));
    EXPECT_EQ(pty_wait(s), 0);
    pty_close(s);
    EXPECT_EQ(read_bytes(temp.file("scene.fld")).size(), 2u * 68);
}

}  // namespace

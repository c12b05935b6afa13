// The viewer, showiskal, driven through a pseudo-terminal: its usage text,
// messages, exit statuses, the display question, the wait for a key and the
// terminal given back. What it draws is tested in-process, beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image_file/image_file.h"
#include "testing/byte_file.h"
#include "testing/image_bytes.h"
#include "testing/no_terminal.h"
#include "testing/program_text.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace {

class ViewerProgram : public testing::Test {
  protected:
    // Starts the viewer in the test's directory with these arguments.
    PtySession start(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {SHOWISKAL_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return pty_start({.argv = argv, .directory = dir});
    }

    // An image file with the given header sizes and sample_count samples.
    void write_image(const std::string& name, int16_t width, int16_t height, long sample_count) {
        std::vector<uint8_t> samples;
        for (long i = 0; i < sample_count; ++i) samples.push_back(static_cast<uint8_t>(i * 37));
        write_bytes(temp.file(name), image_file_bytes(width, height, samples));
    }

    // A whole picture as the tracer stores it, with the tracer's writer.
    void write_traced_image(const std::string& name) {
        ImageFile* file = nullptr;
        ASSERT_EQ(image_file_create((dir + "/" + name).c_str(), 320, 175, &file), IMAGE_FILE_OK);
        for (int16_t y = 0; y < 175; ++y) {
            for (int16_t x = 0; x < 320; ++x) {
                image_file_put_pixel(file, x, y,
                                     {static_cast<int16_t>(x), static_cast<int16_t>(y), 255});
            }
        }
        image_file_close(file);
    }

    const TempDir temp;
    const std::string dir = temp.path();
};

// Whether the program is still running after a short while; if it has
// ended, its status is kept for pty_wait.
bool still_running(PtySession& s) {
    pty_drain(s, 300);
    if (s.status != -1) return false;
    int status = 0;
    if (waitpid(s.pid, &status, WNOHANG) != s.pid) return true;
    s.status = status;
    return false;
}

// Presses a key until the program ends: the first one may come while the
// picture is still being drawn, and would then be dropped.
int press_key_until_end(PtySession& s) {
    for (int i = 0; i < 20; ++i) {
        pty_send(s, "k");
        if (!still_running(s)) break;
    }
    return pty_wait(s);
}

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

TEST_F(ViewerProgram, AnyOtherNumberOfArgumentsPrintsTheUsage) {
    write_traced_image("good.img");
    const std::vector<std::string> cases[] = {{}, {"good.img", "good.img"}, {"a", "b", "c"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.size());
        PtySession s = start(arguments);
        struct termios before = s.start_modes;
        int status = pty_wait(s);
        EXPECT_TRUE(exited_with(status, 0)) << status;
        // The banner, one line of notice, an empty line and the usage line.
        const std::string head = crlf(VIEWER_BANNER_FIRST_LINE);
        const std::string tail = crlf("\n" + VIEWER_USAGE);
        ASSERT_GT(s.output.size(), head.size() + tail.size()) << s.output;
        EXPECT_EQ(s.output.substr(0, head.size()), head);
        EXPECT_EQ(s.output.substr(s.output.size() - tail.size()), tail);
        std::string notice =
            s.output.substr(head.size(), s.output.size() - head.size() - tail.size());
        EXPECT_EQ(notice.find("\r\n"), notice.size() - 2) << notice;
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

TEST_F(ViewerProgram, FilesThatCannotBeShownGiveTheirMessage) {
    write_text(temp.file("bad.img"), "P6\n320 175\n255\n");
    write_text(temp.file("one.img"), "\x5C");
    write_text(temp.file("empty.img"), "");
    std::filesystem::create_directory(dir + "/folder");
    const struct {
        std::string name;
        std::string message;
        int status;
    } cases[] = {
        {"missing.img", "Could not access missing.img.\n", 1},
        {"folder", "Could not access folder.\n", 1},
        {"bad.img", "bad.img is not is not an ISKAL image file or is an incompatable version.\n",
         2},
        {"one.img", "one.img is not is not an ISKAL image file or is an incompatable version.\n",
         2},
        {"empty.img",
         "empty.img is not is not an ISKAL image file or is an incompatable version.\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s = start({c.name});
        struct termios before = s.start_modes;
        int status = pty_wait(s);
        EXPECT_TRUE(exited_with(status, c.status)) << status;
        // Only the message: the display question is never asked.
        EXPECT_EQ(s.output, crlf(c.message));
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

TEST_F(ViewerProgram, RefusedDisplayEndsAfterTheQuestion) {
    write_traced_image("good.img");
    for (const char* key : {"n", "\r", "q"}) {
        SCOPED_TRACE(key);
        PtySession s = start({"good.img"});
        struct termios before = s.start_modes;
        ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
        ASSERT_TRUE(pty_send_key(s, key));
        int status = pty_wait(s);
        EXPECT_TRUE(exited_with(status, 3)) << status;
        EXPECT_EQ(s.output, crlf(DISPLAY_QUESTION + "\n"));
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

TEST_F(ViewerProgram, ADumbTerminalHasAKeyboardButNoScreen) {
    write_traced_image("good.img");
    PtySession s =
        pty_start({.argv = {SHOWISKAL_PROGRAM, "good.img"}, .directory = dir, .term = "dumb"});
    ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "y"));
    int status = pty_wait(s);
    EXPECT_TRUE(exited_with(status, 3)) << status;
    EXPECT_EQ(s.output, crlf(DISPLAY_QUESTION + "\n" + KIT_MISSING));
    pty_close(s);
}

// Every kind of picture is shown and stays until a key; then the viewer
// ends with 0 and the terminal is as it was.
TEST_F(ViewerProgram, PictureStaysUntilAKey) {
    write_traced_image("traced.img");
    write_image("short.img", 320, 175, 3000);
    write_image("small.img", 100, 50, 15000);
    write_image("tall.img", 320, 200, 3 * 320 * 200);
    write_image("wide.img", 400, 175, 3 * 400 * 175);
    write_image("no-width.img", 0, 175, 300);
    write_image("no-height.img", 320, -5, 300);
    for (const char* name : {"traced.img", "short.img", "small.img", "tall.img", "wide.img",
                             "no-width.img", "no-height.img"}) {
        SCOPED_TRACE(name);
        PtySession s = start({name});
        struct termios before = s.start_modes;
        ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
        ASSERT_TRUE(pty_send_key(s, "Y"));
        ASSERT_TRUE(pty_expect(s, "\r\n"));  // the answer is not shown
        EXPECT_TRUE(still_running(s));
        int status = press_key_until_end(s);
        EXPECT_TRUE(exited_with(status, 0)) << status;
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

// Keys typed with the answer are waiting before the first row: the
// drawing stops, they are dropped, and a fresh key is waited for.
TEST_F(ViewerProgram, KeysTypedWithTheAnswerAreDropped) {
    write_traced_image("traced.img");
    PtySession s = start({"traced.img"});
    struct termios before = s.start_modes;
    ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "yxyz"));
    EXPECT_TRUE(still_running(s));
    int status = press_key_until_end(s);
    EXPECT_TRUE(exited_with(status, 0)) << status;
    EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
    pty_close(s);
}

TEST_F(ViewerProgram, SignalsWhileShownGiveTheTerminalBack) {
    write_traced_image("traced.img");
    const struct {
        const char* name;
        int signal;
        const char* typed;
    } cases[] = {
        {"Ctrl-C", SIGINT, "\x03"}, {"SIGTERM", SIGTERM, nullptr}, {"SIGHUP", SIGHUP, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s = start({"traced.img"});
        struct termios before = s.start_modes;
        ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
        ASSERT_TRUE(pty_send_key(s, "y"));
        ASSERT_TRUE(still_running(s));
        if (c.typed != nullptr) {
            pty_send(s, c.typed);
        } else {
            kill(s.pid, c.signal);
        }
        int status = pty_wait(s);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

// Without a terminal nobody can answer: the question is asked and the
// viewer ends as for a refusal.
TEST_F(ViewerProgram, WithoutTerminalEndsAtOnce) {
    write_traced_image("traced.img");
    const ChildRun run = run_without_terminal({SHOWISKAL_PROGRAM, dir + "/traced.img"});
    ASSERT_NE(run.status, -1) << "no child started";
    EXPECT_TRUE(exited_with(run.status, 3)) << run.status;
    EXPECT_EQ(run.out, DISPLAY_QUESTION + "\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace

// The tracer's start-up and command loop, driven through a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "testing/no_terminal.h"
#include "testing/program_text.h"
#include "testing/pty_session.h"

namespace {

PtySession start_tracer() { return pty_start({.argv = {ISKAL_PROGRAM}}); }

// Starts the tracer and answers the display question with y.
PtySession tracer_at_prompt(PtySession& s) {
    EXPECT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    EXPECT_TRUE(pty_send_key(s, "y"));
    EXPECT_TRUE(pty_expect(s, crlf("\n\n\n" + command_prompt(0))));
    return s;
}

TEST(TracerStart, BannerQuestionMenuAndExit) {
    PtySession s = start_tracer();
    struct termios before = s.start_modes;
    ASSERT_TRUE(pty_expect(s, crlf(TRACER_BANNER_FIRST_LINE)));
    ASSERT_TRUE(pty_expect(s, crlf("\n" + COPROCESSOR_NOTICE + DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "Y"));
    // The answer is not shown: the line end follows the question at once.
    ASSERT_TRUE(pty_expect(s, crlf("\n\n\n" + command_prompt(0))));
    ASSERT_TRUE(pty_send_key(s, "X"));
    int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(s.output.substr(s.mark), "\r\n");
    EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
    pty_close(s);
}

TEST(TracerStart, EveryOtherAnswerEndsSilently) {
    for (const char* key : {"n", "\r", " ", "1"}) {
        SCOPED_TRACE(key);
        PtySession s = start_tracer();
        struct termios before = s.start_modes;
        ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
        ASSERT_TRUE(pty_send_key(s, key));
        int status = pty_wait(s);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(s.output.substr(s.mark), "\r\n");
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

TEST(TracerStart, ADumbTerminalHasAKeyboardButNoScreen) {
    // TERM=dumb: the answer is read as a single keystroke, and a yes finds
    // nothing to draw on.
    PtySession s = pty_start({.argv = {ISKAL_PROGRAM}, .term = "dumb"});
    struct termios before = s.start_modes;
    ASSERT_TRUE(pty_expect(s, crlf(DISPLAY_QUESTION)));
    ASSERT_TRUE(pty_send_key(s, "y"));
    int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(s.output.substr(s.mark), crlf("\n" + KIT_MISSING));
    EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
    pty_close(s);
}

TEST(TracerStart, KeysAreSingleKeystrokes) {
    PtySession s = start_tracer();
    tracer_at_prompt(s);
    // A line typed at the prompt is one command key per keystroke.
    ASSERT_TRUE(pty_send_key(s, "12\r"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(pty_expect(s, crlf("\n" + command_prompt(0))));
    }
    ASSERT_TRUE(pty_send_key(s, "x"));
    EXPECT_TRUE(WIFEXITED(pty_wait(s)));
    pty_close(s);
}

TEST(TracerStart, SignalsGiveTheTerminalBack) {
    const struct {
        const char* name;
        int signal;
        const char* typed;  // typed on the keyboard instead of sent
    } cases[] = {
        {"Ctrl-C", SIGINT, "\x03"},  {"SIGINT", SIGINT, nullptr},  {"SIGTERM", SIGTERM, nullptr},
        {"SIGHUP", SIGHUP, nullptr}, {"SIGQUIT", SIGQUIT, "\x1c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s = start_tracer();
        struct termios before = s.start_modes;
        tracer_at_prompt(s);  // waiting for a key, in key mode
        if (c.typed != nullptr) {
            ASSERT_TRUE(pty_send_key(s, c.typed));
        } else {
            kill(s.pid, c.signal);
        }
        int status = pty_wait(s);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

TEST(TracerStart, WithoutTerminalEndsAtOnce) {
    const ChildRun run = run_without_terminal({ISKAL_PROGRAM});
    ASSERT_NE(run.status, -1) << "no child started";
    EXPECT_TRUE(WIFEXITED(run.status)) << run.status;
    // The question is asked; the ended keyboard answers it as not y.
    const std::string& text = run.out;
    std::string tail = DISPLAY_QUESTION + "\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The banner before it, and nothing else: no MetaWindows lines, no
    // message on standard error, and status 0, as after a refusal.
    EXPECT_EQ(text.rfind(TRACER_BANNER_FIRST_LINE, 0), 0u);
    const std::string end = COPROCESSOR_NOTICE + tail;
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

}  // namespace

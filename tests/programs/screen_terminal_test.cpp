// The graphics screen on a pseudo-terminal: the test plays the terminal,
// answers the screen's queries as a given terminal would, and reads what
// the program draws.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "testing/pty_session.h"

namespace {

// The alternate screen saves the cursor: no ESC 7 and ESC 8 around it.
const std::string ENTER = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// What a true-colour terminal is asked, and a terminal that announces the
// kitty graphics protocol.
const std::string QUERY = "\x1b[>0q\x1b[?2;4;0S\x1b[16t\x1b[14t\x1b[c";
const std::string KITTY_QUERY =
    "\x1b[>0q\x1b[?2;4;0S\x1b[16t\x1b[14t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
const std::string CLEAR = "\x1b[0m\x1b[48;2;0;0;0m\x1b[2J";
const std::string SYNC_BEGIN = "\x1b[?2026h";
const std::string SYNC_END = "\x1b[?2026l";
const std::string RESTORE_END = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[2J\x1b[?1049l";
const std::string RESTORE = "\x18\x1b\\" + RESTORE_END;
const std::string KITTY_DELETE = "\x1b_Ga=d,d=I,i=6748,q=2\x1b\\";

// Device attributes of a terminal without and with sixels.
const std::string PLAIN_TERMINAL = "\x1b[?62;22c";
const std::string SIXEL_TERMINAL = "\x1b[?62;4;22c";

// The quadrants' colours as chafa writes them, as foreground or background.
const char* const QUADRANT_COLOURS[] = {"2;255;85;85m", "2;85;85;255m", "2;85;255;85m",
                                        "2;255;255;85m"};

// The probe on a true-colour terminal of the usual kind; env adds to its
// environment.
PtySession start_probe(std::vector<std::string> arguments = {}, unsigned short rows = 24,
                       unsigned short columns = 80, std::vector<std::string> env = {}) {
    std::vector<std::string> argv = {SCREEN_PROBE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    env.insert(env.begin(), "COLORTERM=truecolor");
    return pty_start({.argv = argv, .env = env, .rows = rows, .columns = columns});
}

// Enters graphics mode and answers the queries with reply.
void answer_queries(PtySession& s, const std::string& reply, const std::string& query = QUERY) {
    ASSERT_TRUE(pty_expect(s, ENTER));
    ASSERT_TRUE(pty_expect(s, query));
    pty_send(s, reply);
    ASSERT_TRUE(pty_expect(s, CLEAR));
}

bool contains_all(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (text.find(part) == std::string::npos) return false;
    }
    return true;
}

// Waits for a frame (one synchronized update) that contains every one of
// parts, and returns it; empty when none came in time.
std::string wait_for_frame(PtySession& s, const std::vector<std::string>& parts) {
    for (;;) {
        std::size_t from = s.mark;
        if (!pty_expect(s, SYNC_END)) return "";
        std::size_t begin = s.output.rfind(SYNC_BEGIN, s.mark);
        if (begin == std::string::npos || begin < from) continue;
        std::string frame = s.output.substr(begin, s.mark - begin);
        if (contains_all(frame, parts)) return frame;
    }
}

std::vector<std::string> quadrants_and(std::vector<std::string> parts) {
    parts.insert(parts.end(), std::begin(QUADRANT_COLOURS), std::end(QUADRANT_COLOURS));
    return parts;
}

void set_window(PtySession& s, unsigned short rows, unsigned short columns,
                unsigned short pixel_width = 0, unsigned short pixel_height = 0) {
    struct winsize size {
        rows, columns, pixel_width, pixel_height
    };
    ASSERT_EQ(ioctl(s.master, TIOCSWINSZ, &size), 0);
}

TEST(ScreenTerminal, SymbolsEnterDrawAndLeave) {
    PtySession s = start_probe();
    struct termios before = s.start_modes;
    answer_queries(s, PLAIN_TERMINAL);
    // 62 x 23 cells from column 10 of 80, rows 1 to 23 of 24.
    std::string frame = wait_for_frame(s, quadrants_and({"\x1b[1;10H", "\x1b[23;10H"}));
    ASSERT_NE(frame, "");
    EXPECT_EQ(frame.find("\x1b[24;"), std::string::npos) << "drawn into the last row";
    EXPECT_EQ(frame.find("\n"), std::string::npos) << "a line feed may scroll";
    pty_send(s, "k");
    ASSERT_TRUE(pty_expect(s, RESTORE));
    ASSERT_TRUE(pty_expect(s, "key 107 encoding symbols"));
    int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
    pty_close(s);
}

TEST(ScreenTerminal, RepliesAreNeverKeysAndOnlyTheFirstEntryAsks) {
    PtySession s = start_probe({"2"});
    // A key typed with the replies is a key; the replies are not.
    answer_queries(s, "\x1bP>|XTerm(379)\x1b\\z" + PLAIN_TERMINAL);
    ASSERT_TRUE(pty_expect(s, "key 122 encoding symbols"));
    // The second entry asks nothing; a late reply is still no key.
    ASSERT_TRUE(pty_expect(s, ENTER));
    ASSERT_NE(wait_for_frame(s, quadrants_and({})), "");
    pty_send(s, "\x1b_Gi=31;OK\x1b\\q");
    ASSERT_TRUE(pty_expect(s, "key 113 encoding symbols"));
    EXPECT_TRUE(WIFEXITED(pty_wait(s)));
    EXPECT_EQ(s.output.find(QUERY), s.output.rfind(QUERY));
    pty_close(s);
}

TEST(ScreenTerminal, KittyImagesUnderOneIdDeletedOnLeaving) {
    PtySession s = start_probe({}, 24, 80, {"KITTY_WINDOW_ID=1"});
    answer_queries(s, "\x1b_Gi=31;OK\x1b\\" + PLAIN_TERMINAL, KITTY_QUERY);
    ASSERT_NE(wait_for_frame(s, {"\x1b[1;10H\x1b_Ga=T,f=24,o=z,s=640,v=350,c=62,r=23,i=6748,"}),
              "");
    pty_send(s, "k");
    ASSERT_TRUE(pty_expect(s, "\x18\x1b\\" + KITTY_DELETE + RESTORE_END));
    ASSERT_TRUE(pty_expect(s, "key 107 encoding kitty"));
    EXPECT_TRUE(WIFEXITED(pty_wait(s)));
    pty_close(s);
}

TEST(ScreenTerminal, SixelsWithinTheLimitAndCellSize) {
    const struct {
        const char* name;
        std::string reply;
        unsigned short pixel_width, pixel_height;  // of the 80 x 24 window
        std::string start;                         // where the image goes, and its size
    } cases[] = {
        // 62 x 23 cells of the assumed 10 x 20 pixels (620 x 460): the
        // image is 4:3 in whole bands of 6 rows, 608 x 456.
        {"assumed cells", SIXEL_TERMINAL, 0, 0, "\x1b[1;10H\x1bP0;1;0q\"1;1;608;456"},
        // Limited to 400 x 300: 40 x 15 cells, centered.
        {"size limit", "\x1b[?2;0;400;300S" + SIXEL_TERMINAL, 0, 0,
         "\x1b[5;21H\x1bP0;1;0q\"1;1;400;300"},
        // Cells of 8 x 16 from the window size: 62 x 23 cells, 496 x 368.
        {"window pixels", SIXEL_TERMINAL, 640, 384, "\x1b[1;10H\x1bP0;1;0q\"1;1;488;366"},
        // Cells of 5 x 10 from the reply: 62 x 23 cells, 310 x 230.
        {"cell size reply", "\x1b[6;10;5t" + SIXEL_TERMINAL, 0, 0,
         "\x1b[1;10H\x1bP0;1;0q\"1;1;304;228"},
        // Cells of 10 x 19 from the text area of 800 x 460 pixels: 59 x 23
        // cells from column 11, 590 x 437.
        {"text area reply", "\x1b[4;460;800t" + SIXEL_TERMINAL, 0, 0,
         "\x1b[1;11H\x1bP0;1;0q\"1;1;576;432"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s = start_probe();
        if (c.pixel_width != 0) set_window(s, 24, 80, c.pixel_width, c.pixel_height);
        answer_queries(s, c.reply);
        EXPECT_NE(wait_for_frame(s, {c.start}), "");
        pty_send(s, "k");
        EXPECT_TRUE(pty_expect(s, "key 107 encoding sixels"));
        EXPECT_TRUE(WIFEXITED(pty_wait(s)));
        pty_close(s);
    }
}

TEST(ScreenTerminal, ColoursTheTerminalHas) {
    const std::string start = "\x1b[>0q\x1b[?2;4;0S\x1b[16t\x1b[14t";
    const std::string colour_question = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
    const struct {
        const char* name;
        const char* term;
        std::string query;
        std::string reply;
        std::string clear;               // the black screen of this depth
        std::vector<std::string> parts;  // what the frame holds
    } cases[] = {
        {"256 colours",
         "xterm-256color",
         start + colour_question + "\x1b[c",
         PLAIN_TERMINAL,
         "\x1b[0m\x1b[48;5;16m\x1b[2J",
         {"5;203m", "5;63m", "5;83m", "5;227m"}},
        // The terminal kept the colour of the question: 24-bit.
        {"the colour kept", "xterm-256color", start + colour_question + "\x1b[c",
         "\x1bP1$r0;48:2::1:2:3m\x1b\\" + PLAIN_TERMINAL, CLEAR, quadrants_and({})},
        // Light red, light blue, light green and yellow by their names.
        {"16 colours",
         "xterm-16color",
         start + colour_question + "\x1b[c",
         PLAIN_TERMINAL,
         "\x1b[0m\x1b[40m\x1b[2J",
         {"101m", "104m", "102m", "103m"}},
        // The same bright colours in the console's way: bold over dark
        // ones, in full blocks, since its backgrounds cannot be bright.
        {"the Linux console",
         "linux",
         start + "\x1b[c",
         PLAIN_TERMINAL,
         "\x1b[0m\x1b[40m\x1b[2J",
         {"\x1b[1m", "[31m\u2588", "[34m\u2588", "[32m\u2588", "[33m\u2588"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s = pty_start({.argv = {SCREEN_PROBE}, .term = c.term});
        ASSERT_TRUE(pty_expect(s, ENTER));
        ASSERT_TRUE(pty_expect(s, c.query));
        pty_send(s, c.reply);
        ASSERT_TRUE(pty_expect(s, c.clear));
        std::string frame = wait_for_frame(s, c.parts);
        EXPECT_NE(frame, "");
        pty_send(s, "k");
        EXPECT_TRUE(pty_expect(s, "key 107 encoding symbols"));
        EXPECT_TRUE(WIFEXITED(pty_wait(s)));
        pty_close(s);
    }
}

bool all_ascii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 127) return false;
    }
    return true;
}

TEST(ScreenTerminal, AsciiAloneWhereTheTerminalHasNoUtf8) {
    const std::string start = "\x1b[>0q\x1b[?2;4;0S\x1b[16t\x1b[14t";
    const std::string colour_question = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
    // The half blocks where the quadrants meet, in row 12.
    const std::string half_block = "\xe2\x96";
    const struct {
        const char* name;
        const char* term;
        std::vector<std::string> env;
        std::string reply;
        bool utf8;
        std::vector<std::string> parts;  // what the frame holds
    } cases[] = {
        // Eterm answers no device attributes: the wait ends it. Its 256
        // colours, in spaces.
        {"Eterm",
         "Eterm",
         {"COLORTERM=Eterm", "LANG=en_US.UTF-8"},
         "",
         false,
         {"5;203m", "5;63m", "5;83m", "5;227m"}},
        {"an ISO-8859-1 locale",
         "xterm-256color",
         {"LANG=en_US.ISO-8859-1", "LC_ALL", "LC_CTYPE"},
         PLAIN_TERMINAL,
         false,
         {"5;203m", "5;63m", "5;83m", "5;227m"}},
        {"an ISO-8859-1 locale in 16 colours",
         "xterm-16color",
         {"LC_CTYPE=de_DE.ISO-8859-1", "LC_ALL", "LANG=de_DE.UTF-8"},
         PLAIN_TERMINAL,
         false,
         {"101m", "104m", "102m", "103m"}},
        // No locale at all, as in many containers: UTF-8 all the same.
        {"no locale",
         "xterm-256color",
         {"LANG", "LC_ALL", "LC_CTYPE"},
         PLAIN_TERMINAL,
         true,
         {"5;203m", "5;63m", "5;83m", "5;227m", half_block}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s = pty_start({.argv = {SCREEN_PROBE}, .term = c.term, .env = c.env});
        ASSERT_TRUE(pty_expect(s, ENTER));
        ASSERT_TRUE(pty_expect(s, start + colour_question + "\x1b[c"));
        pty_send(s, c.reply);
        ASSERT_TRUE(pty_expect(s, c.term == std::string("xterm-16color")
                                      ? "\x1b[0m\x1b[40m\x1b[2J"
                                      : "\x1b[0m\x1b[48;5;16m\x1b[2J"));
        std::string frame = wait_for_frame(s, c.parts);
        ASSERT_NE(frame, "");
        EXPECT_EQ(all_ascii(frame), !c.utf8);
        pty_send(s, "k");
        EXPECT_TRUE(pty_expect(s, "key 107 encoding symbols"));
        EXPECT_TRUE(WIFEXITED(pty_wait(s)));
        EXPECT_EQ(all_ascii(s.output), !c.utf8);
        pty_close(s);
    }
}

TEST(ScreenTerminal, ResizeLaysThePictureOutAgain) {
    PtySession s = start_probe();
    answer_queries(s, PLAIN_TERMINAL);
    ASSERT_NE(wait_for_frame(s, quadrants_and({"\x1b[1;10H"})), "");
    // 120 x 40: 105 x 39 cells from column 8.
    set_window(s, 40, 120);
    ASSERT_NE(wait_for_frame(s, quadrants_and({CLEAR, "\x1b[1;8H", "\x1b[39;8H"})), "");
    pty_send(s, "k");
    EXPECT_TRUE(pty_expect(s, "key 107"));
    EXPECT_TRUE(WIFEXITED(pty_wait(s)));
    pty_close(s);
}

TEST(ScreenTerminal, ASlowDrawingShowsEachStepBeforeTheNext) {
    // Each quadrant takes half a second: each one is shown before the next
    // is drawn, however few changes one step makes.
    PtySession s = start_probe({"1", "slow"});
    answer_queries(s, PLAIN_TERMINAL);
    for (int drawn = 1; drawn <= 4; ++drawn) {
        SCOPED_TRACE(drawn);
        const std::vector<std::string> shown(QUADRANT_COLOURS, QUADRANT_COLOURS + drawn);
        std::string frame = wait_for_frame(s, shown);
        ASSERT_NE(frame, "");
        if (drawn < 4) {
            EXPECT_EQ(frame.find(QUADRANT_COLOURS[drawn]), std::string::npos);
        }
    }
    pty_send(s, "k");
    EXPECT_TRUE(pty_expect(s, "key 107"));
    EXPECT_TRUE(WIFEXITED(pty_wait(s)));
    pty_close(s);
}

TEST(ScreenTerminal, SignalsInGraphicsModeGiveTheTerminalBack) {
    const struct {
        const char* name;
        int signal;
        const char* typed;  // typed on the keyboard instead of sent
        bool drawing;       // sent while the picture is being drawn
    } cases[] = {
        {"Ctrl-C", SIGINT, "\x03", false},           {"SIGINT", SIGINT, nullptr, false},
        {"SIGTERM", SIGTERM, nullptr, false},        {"SIGHUP", SIGHUP, nullptr, false},
        {"Ctrl-\\", SIGQUIT, "\x1c", false},         {"Ctrl-C drawing", SIGINT, "\x03", true},
        {"SIGTERM drawing", SIGTERM, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession s = start_probe(c.drawing ? std::vector<std::string>{"1", "passes"}
                                             : std::vector<std::string>{});
        struct termios before = s.start_modes;
        answer_queries(s, PLAIN_TERMINAL);
        ASSERT_NE(wait_for_frame(s, {QUADRANT_COLOURS[0]}), "");
        if (c.typed != nullptr) {
            pty_send(s, c.typed);
        } else {
            kill(s.pid, c.signal);
        }
        int status = pty_wait(s);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        std::size_t restored = s.output.rfind(RESTORE);
        ASSERT_NE(restored, std::string::npos);
        // Nothing is drawn after the terminal was given back.
        EXPECT_EQ(s.output.find(SYNC_BEGIN, restored), std::string::npos);
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

TEST(ScreenTerminal, CtrlZRestoresAndFgRepaints) {
    for (const char* arguments : {"", " 1 passes"}) {
        SCOPED_TRACE(*arguments ? "while drawing" : "waiting for a key");
        // A shell with job control, so that Ctrl-Z really stops the program.
        const std::string script = std::string("set -m; ") + SCREEN_PROBE + arguments +
                                   "; echo \"stopped $?\"; read line; fg; echo \"done $?\"";
        PtySession s =
            pty_start({.argv = {"/bin/bash", "-c", script}, .env = {"COLORTERM=truecolor"}});
        struct termios before = s.start_modes;
        answer_queries(s, PLAIN_TERMINAL);
        ASSERT_NE(wait_for_frame(s, {QUADRANT_COLOURS[0]}), "");
        pty_send(s, "\x1a");
        ASSERT_TRUE(pty_expect(s, RESTORE));
        ASSERT_TRUE(pty_expect(s, "stopped 148"));
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_send(s, "\n");
        // Continued: the graphics screen again, repainted, and keys work.
        std::string frame = wait_for_frame(s, {ENTER, CLEAR});
        ASSERT_NE(frame, "");
        // While drawing, the picture may be complete only in a later frame.
        if (!contains_all(frame, quadrants_and({}))) {
            ASSERT_NE(wait_for_frame(s, quadrants_and({})), "");
        }
        pty_send(s, "k");
        ASSERT_TRUE(pty_expect(s, RESTORE));
        ASSERT_TRUE(pty_expect(s, "key 107 encoding symbols"));
        ASSERT_TRUE(pty_expect(s, "done 0"));
        EXPECT_TRUE(WIFEXITED(pty_wait(s)));
        EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
        pty_close(s);
    }
}

TEST(ScreenTerminal, StopAndContinueRepaintAndPutTheKeyModeBack) {
    PtySession s = start_probe();
    struct termios before = s.start_modes;
    answer_queries(s, PLAIN_TERMINAL);
    ASSERT_NE(wait_for_frame(s, quadrants_and({})), "");
    // Stopped by a signal it cannot catch; meanwhile the shell puts its
    // own modes on the terminal.
    kill(s.pid, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(s.pid, &status, WUNTRACED), s.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(tcsetattr(s.master, TCSANOW, &before), 0);
    kill(s.pid, SIGCONT);
    // Drawn again over a cleared screen, still the graphics screen.
    std::string frame = wait_for_frame(s, quadrants_and({CLEAR}));
    ASSERT_NE(frame, "");
    EXPECT_EQ(frame.find(ENTER), std::string::npos);
    struct termios modes = pty_modes(s);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);
    pty_send(s, "k");
    ASSERT_TRUE(pty_expect(s, "key 107 encoding symbols"));
    EXPECT_TRUE(WIFEXITED(pty_wait(s)));
    EXPECT_EQ(describe_modes(pty_modes(s)), describe_modes(before));
    pty_close(s);
}

}  // namespace

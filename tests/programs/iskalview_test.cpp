// iskalview on pseudo-terminals that answer as kitty does: the scene text
// changed under the view by the test as editors save it, the screen read
// back exactly and compared with the Draw's screen for the same field;
// the keys and the ways out, the terminal given back each time. And in
// tmux, the view in one pane while the other edits the scene.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "image_file/image_file.h"
#include "kit/kit.h"
#include "pipeline/frame_tracer.h"
#include "scene_text/scene_file.h"
#include "testing/byte_file.h"
#include "testing/kitty_frames.h"
#include "testing/no_terminal.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"
#include "testing/tmux.h"

namespace {

// How long a step may take on a loaded machine: a read, a trace, a frame.
constexpr int STEP_MS = 20000;

const std::string SYNC_BEGIN = "\x1b[?2026h";
const std::string RESTORE_END = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[2J\x1b[?1049l";
// A terminal that shows kitty images, and its answers to the queries.
const std::string KITTY_ANSWER = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";

// Two scenes that look different, and one with a fault on line 2.
const std::string SCENE_A =
    "sphere center 0 0 600 radius 250 luminance 250 120 60\n"
    "plane normal 0 1 0 point 0 -400 0 diffusion 60 60 60\n";
const std::string SCENE_B =
    "sphere center -200 100 500 radius 150 luminance 60 220 120\n"
    "sphere center 250 -100 700 radius 200 diffusion 80 80 80\n";
const std::string SCENE_BAD =
    "sphere center 0 0 600 radius 250\n"
    "sphere center 1 2 radius 5\n";

// The Draw's screen for a scene text: every cell of the traced frame.
std::vector<uint8_t> draw_screen(const std::string& text) {
    const SceneContents scene = scene_from_bytes(text);
    EXPECT_EQ(scene.status, SCENE_FILE_OK);
    std::vector<Rgb> colours(IMAGE_WIDTH * IMAGE_HEIGHT);
    const FrameJob job{scene.objects.data(), static_cast<int16_t>(scene.objects.size()),
                       IMAGE_WIDTH, IMAGE_HEIGHT};
    frame_trace(job, 1, nullptr, colours.data());
    auto* kit = new FrameKit;
    enter_graphics(*kit);
    for (int16_t y = 0; y < IMAGE_HEIGHT; ++y) {
        for (int16_t x = 0; x < IMAGE_WIDTH; ++x) {
            const Rgb c = colours[static_cast<std::size_t>(y) * IMAGE_WIDTH + x];
            plot_cell(*kit, x, y, c.red, c.green, c.blue);
        }
    }
    std::vector<uint8_t> rgb(KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT * 3);
    frame_rgb(kit->frame, 3, rgb.data());
    delete kit;
    return rgb;
}

struct View {
    TempDir dir;
    PtySession s;
    struct termios before {};
};

// Starts the view of scene.txt (holding text) in its folder, on a kitty
// terminal, through a shell command when given.
void start_view(View& v, const std::string& text, const std::string& shell = "") {
    write_text(v.dir.file("scene.txt"), text);
    PtyOptions options;
    options.argv = {ISKALVIEW, "scene.txt"};
    if (!shell.empty()) options.argv = {"/bin/bash", "-c", shell};
    options.directory = v.dir.path();
    options.env = {"KITTY_WINDOW_ID=1"};
    v.s = pty_start(options);
    v.before = v.s.start_modes;
    ASSERT_TRUE(pty_expect(v.s, "\x1b[c", STEP_MS));
    pty_send(v.s, KITTY_ANSWER);
}

// Waits until, since the mark, the status line has said status and the
// last picture shown is screen.
bool shows(View& v, const std::vector<uint8_t>& screen, const std::string& status) {
    const std::size_t from = v.s.mark;
    return pty_wait_until(
        v.s,
        [&] {
            const std::string since = v.s.output.substr(from);
            if (since.find(status) == std::string::npos) return false;
            const std::size_t last = since.rfind("\x1b_G");
            if (last == std::string::npos) return false;
            const std::size_t begin = since.rfind(SYNC_BEGIN, last);
            return kitty_frame_rgb(since.substr(begin == std::string::npos ? 0 : begin)) == screen;
        },
        STEP_MS);
}

// Ends the view by q and checks the terminal is given back.
void expect_quit(View& v) {
    pty_send(v.s, "q");
    const int status = pty_wait(v.s, STEP_MS);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(v.s.output.rfind(RESTORE_END), std::string::npos);
    EXPECT_EQ(describe_modes(pty_modes(v.s)), describe_modes(v.before));
    pty_close(v.s);
}

struct Save {
    const char* how;
    std::string text;
    std::function<void(const TempDir&, const std::string&)> save;
};

void in_place(const TempDir& dir, const std::string& text) {
    write_text(dir.file("scene.txt"), text);
}
void by_rename(const TempDir& dir, const std::string& text) {
    write_text(dir.file("scene.txt.new"), text);
    ASSERT_EQ(std::rename(dir.file("scene.txt.new").c_str(), dir.file("scene.txt").c_str()), 0);
}
void made_again(const TempDir& dir, const std::string& text) {
    ASSERT_EQ(unlink(dir.file("scene.txt").c_str()), 0);
    write_text(dir.file("scene.txt"), text);
}

TEST(ViewProgram, DrawsTheSceneAgainOnEverySave) {
    const std::vector<uint8_t> a = draw_screen(SCENE_A);
    const std::vector<uint8_t> b = draw_screen(SCENE_B);
    ASSERT_NE(a, b);
    View v;
    start_view(v, SCENE_A);
    ASSERT_TRUE(shows(v, a, "scene.txt: 2 objects, traced in "));
    const Save saves[] = {
        {"saved in place", SCENE_B, in_place},
        {"saved by a rename, as vim saves", SCENE_A, by_rename},
        {"deleted and made again", SCENE_B, made_again},
        {"saved in place again", SCENE_A, in_place},
    };
    for (const Save& row : saves) {
        SCOPED_TRACE(row.how);
        row.save(v.dir, row.text);
        ASSERT_TRUE(shows(v, row.text == SCENE_A ? a : b, "scene.txt: 2 objects, traced in "));
    }
    expect_quit(v);
}

TEST(ViewProgram, KeepsTheLastPictureWhileTheTextHasAFault) {
    const std::vector<uint8_t> a = draw_screen(SCENE_A);
    const std::vector<uint8_t> b = draw_screen(SCENE_B);
    View v;
    start_view(v, SCENE_A);
    ASSERT_TRUE(shows(v, a, "scene.txt: 2 objects"));
    by_rename(v.dir, SCENE_BAD);
    ASSERT_TRUE(pty_expect(
        v.s, "scene.txt:2:19: expected three numbers after \"center\", found \"radius\"", STEP_MS));
    // The fault's message, on the status line, and no picture since.
    const std::size_t at = v.s.mark;
    pty_drain(v.s, 300);
    EXPECT_EQ(v.s.output.find("\x1b_G", at), std::string::npos);
    EXPECT_EQ(kitty_frame_rgb(v.s.output), a);
    // Fixed again.
    in_place(v.dir, SCENE_B);
    ASSERT_TRUE(shows(v, b, "scene.txt: 2 objects"));
    expect_quit(v);
}

TEST(ViewProgram, WritesTheScreensPngAsIskalrenderDoes) {
    View v;
    start_view(v, SCENE_A);
    ASSERT_TRUE(shows(v, draw_screen(SCENE_A), "scene.txt: 2 objects"));
    // The status line gives the warning txt2fld gives (cut to the window):
    // its floor is too high.
    EXPECT_NE(v.s.output.find("scene.txt:2:1: warning: this plane"), std::string::npos);
    pty_send(v.s, "xs");  // x is no command
    ASSERT_TRUE(pty_expect(v.s, "wrote scene.png", STEP_MS));
    const ProgramOutcome made = run_program(
        ISKALRENDER,
        {"-q", "--screen", "--aspect", v.dir.file("scene.txt"), v.dir.file("expected.png")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(read_bytes(v.dir.file("scene.png")), read_bytes(v.dir.file("expected.png")));
    expect_quit(v);
}

// The image's own colours for a scene text: the low eight bits of each
// channel of every pixel, as its data file would hold them.
std::vector<uint8_t> own_colours(const std::string& text) {
    const SceneContents scene = scene_from_bytes(text);
    std::vector<Rgb> colours(IMAGE_WIDTH * IMAGE_HEIGHT);
    frame_trace({scene.objects.data(), static_cast<int16_t>(scene.objects.size()), IMAGE_WIDTH,
                 IMAGE_HEIGHT},
                1, nullptr, colours.data());
    std::vector<uint8_t> rgb;
    for (const Rgb& c : colours) {
        for (int16_t channel : {c.red, c.green, c.blue})
            rgb.push_back(static_cast<uint8_t>(channel));
    }
    return rgb;
}

// The last kitty image sent since the mark, once it is the one wanted.
bool sends_picture(View& v, const std::vector<uint8_t>& picture) {
    const std::size_t from = v.s.mark;
    return pty_wait_until(
        v.s,
        [&] {
            const std::string since = v.s.output.substr(from);
            const std::size_t last = since.rfind("\x1b_G");
            if (last == std::string::npos) return false;
            const std::size_t begin = since.rfind(SYNC_BEGIN, last);
            return kitty_frame_rgb(since.substr(begin == std::string::npos ? 0 : begin)) == picture;
        },
        STEP_MS);
}

// i: the image's own colours in place of the screen's cells, and back; a
// save meanwhile shows the new scene in its own colours.
TEST(ViewProgram, ShowsTheImagesOwnColoursAndTheScreensByTurns) {
    View v;
    start_view(v, SCENE_A);
    ASSERT_TRUE(shows(v, draw_screen(SCENE_A), "scene.txt: 2 objects"));
    // The picture goes before the status line that tells of it.
    const std::size_t before = v.s.output.size();
    pty_send(v.s, "i");
    ASSERT_TRUE(pty_expect(v.s, "i: the image's own colours", STEP_MS));
    v.s.mark = before;
    EXPECT_TRUE(sends_picture(v, own_colours(SCENE_A)));
    write_text(v.dir.file("scene.txt"), SCENE_B);
    v.s.mark = v.s.output.size();
    EXPECT_TRUE(sends_picture(v, own_colours(SCENE_B)));
    v.s.mark = v.s.output.size();
    pty_send(v.s, "i");
    ASSERT_TRUE(shows(v, draw_screen(SCENE_B), "i: the screen's colours"));
    expect_quit(v);
}

TEST(ViewProgram, GivesTheTerminalBackOnEveryWayOut) {
    struct Way {
        const char* what;
        std::function<void(PtySession&)> end;
        int signal;  // 0: exits with status 0
    };
    const Way ways[] = {
        {"q", [](PtySession& s) { pty_send(s, "q"); }, 0},
        {"Escape", [](PtySession& s) { pty_send(s, "\x1b"); }, 0},
        {"SIGTERM", [](PtySession& s) { kill(s.pid, SIGTERM); }, SIGTERM},
        {"SIGHUP", [](PtySession& s) { kill(s.pid, SIGHUP); }, SIGHUP},
    };
    const std::vector<uint8_t> a = draw_screen(SCENE_A);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        View v;
        start_view(v, SCENE_A);
        ASSERT_TRUE(shows(v, a, "scene.txt: 2 objects"));
        pty_send(v.s, "\x1b[A");  // an arrow is no Escape
        pty_drain(v.s, 100);
        way.end(v.s);
        const int status = pty_wait(v.s, STEP_MS);
        if (way.signal == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == way.signal) << status;
        }
        EXPECT_NE(v.s.output.rfind(RESTORE_END), std::string::npos);
        EXPECT_EQ(describe_modes(pty_modes(v.s)), describe_modes(v.before));
        pty_close(v.s);
    }
}

TEST(ViewProgram, StopsOnCtrlZAndComesBackOnFg) {
    const std::vector<uint8_t> a = draw_screen(SCENE_A);
    const std::vector<uint8_t> b = draw_screen(SCENE_B);
    View v;
    // A shell with job control, so that Ctrl-Z really stops the program.
    start_view(v, SCENE_A,
               std::string("set -m; '") + ISKALVIEW +
                   "' scene.txt; echo \"stopped $?\"; read line; fg; echo \"done $?\"");
    ASSERT_TRUE(shows(v, a, "scene.txt: 2 objects"));
    pty_send(v.s, "\x1a");
    ASSERT_TRUE(pty_expect(v.s, RESTORE_END, STEP_MS));
    ASSERT_TRUE(pty_expect(v.s, "stopped 148", STEP_MS));
    EXPECT_EQ(describe_modes(pty_modes(v.s)), describe_modes(v.before));
    // Saved while it was stopped: seen once it is back.
    in_place(v.dir, SCENE_B);
    pty_send(v.s, "\n");
    ASSERT_TRUE(shows(v, b, "scene.txt: 2 objects"));
    pty_send(v.s, "q");
    ASSERT_TRUE(pty_expect(v.s, "done 0", STEP_MS));
    EXPECT_TRUE(WIFEXITED(pty_wait(v.s, STEP_MS)));
    EXPECT_EQ(describe_modes(pty_modes(v.s)), describe_modes(v.before));
    pty_close(v.s);
}

TEST(ViewProgram, DrawsAgainWithItsStatusLineOnAResize) {
    const std::vector<uint8_t> a = draw_screen(SCENE_A);
    View v;
    start_view(v, SCENE_A);
    ASSERT_TRUE(shows(v, a, "\x1b[24;1H"));
    struct winsize size {};
    size.ws_row = 40;
    size.ws_col = 120;
    ASSERT_EQ(ioctl(v.s.master, TIOCSWINSZ, &size), 0);
    // The picture laid out again, the line on the new last row.
    ASSERT_TRUE(
        shows(v, a, "\x1b[40;1H\x1b[0m\x1b[48;2;0;0;0m\x1b[37m\x1b[2Kscene.txt: 2 objects"));
    expect_quit(v);
}

TEST(ViewProgram, WantsATerminal) {
    TempDir dir;
    write_text(dir.file("scene.txt"), SCENE_A);
    const ProgramOutcome r = run_program(ISKALVIEW, {dir.file("scene.txt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "iskalview: standard input and output must be a terminal\n");
    const ProgramOutcome dash = run_program(ISKALVIEW, {"-"});
    EXPECT_EQ(dash.status, 2);
    EXPECT_EQ(dash.err, "iskalview: standard input is no file to follow; name the scene's file\n");
}

TEST(ViewTmux, PaneFollowsTheEditsOfTheOther) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const Tmux tmux;
    const TempDir& dir = tmux.dir;
    write_text(dir.file("scene.txt"), SCENE_A);
    // The view on the right, a shell on the left that edits the scene.
    tmux("-f /dev/null new-session -d -x 160 -y 40 -c '" + dir.path() + "' 'sh'");
    tmux("split-window -h -c '" + dir.path() + "' '\"" + std::string(ISKALVIEW) +
         "\" scene.txt; sleep 60'");
    auto view = [&] { return tmux("capture-pane -p -e -t :0.1"); };
    ASSERT_TRUE(wait_until([&] {
        return view().find("scene.txt: 2 objects") != std::string::npos;
    })) << view();
    const std::string before = view();
    tmux("send-keys -t :0.0 \"printf '" + std::string("sphere center 0 0 600 radius 250 ") +
         "luminance 20 240 60\\\\n' > scene.txt\" Enter");
    ASSERT_TRUE(wait_until([&] {
        return view().find("scene.txt: 1 object,") != std::string::npos;
    })) << view();
    EXPECT_NE(view(), before);
    tmux("send-keys -t :0.1 q");
}

}  // namespace

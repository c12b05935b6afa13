// The graphics screen inside tmux, a real terminal emulator, and inside
// GNU screen running in tmux: what the pane shows, read back with
// capture-pane, and its modes.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/temp_dir.h"
#include "testing/tmux.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

const char* const RED = "2;255;85;85m";
const char* const BLUE = "2;85;85;255m";
const char* const GREEN = "2;85;255;85m";
const char* const YELLOW = "2;255;255;85m";

bool has(const std::string& line, const char* colour) {
    return line.find(colour) != std::string::npos;
}

TEST(ScreenTmux, PaneShowsTheQuadrantsAndIsGivenBack) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux;
    tmux("-f /dev/null new-session -d -x 80 -y 24 '\"" + std::string(SCREEN_PROBE) +
         "\"; sleep 60'");
    auto modes = [&] { return tmux("display -p '#{alternate_on} #{cursor_flag}'"); };
    std::vector<std::string> screen;
    bool drawn = wait_until([&] {
        screen = lines(tmux("capture-pane -p -e"));
        return screen.size() == 24 && has(screen[0], BLUE) && has(screen[22], YELLOW);
    });
    ASSERT_TRUE(drawn) << tmux("capture-pane -p -e");
    EXPECT_EQ(modes(), "1 0\n");  // the alternate screen, no cursor
    // Rows 1 to 11 red and blue, row 12 where the quadrants meet all four
    // (in half blocks), rows 13 to 23 green and yellow, the last none.
    for (int row = 0; row < 24; ++row) {
        SCOPED_TRACE(row);
        const std::string& line = screen[row];
        bool top = row <= 11, bottom = row >= 11 && row < 23;
        EXPECT_EQ(has(line, RED) && has(line, BLUE), top);
        EXPECT_EQ(has(line, GREEN) || has(line, YELLOW), bottom);
    }
    tmux("send-keys k");
    bool left = wait_until([&] {
        return tmux("capture-pane -p").find("key 107 encoding symbols") != std::string::npos;
    });
    EXPECT_TRUE(left) << tmux("capture-pane -p");
    EXPECT_EQ(modes(), "0 1\n");  // the normal screen, the cursor shown
}

TEST(ScreenTmux, ResizedPaneIsGivenBackClean) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux;
    tmux("-f /dev/null new-session -d -x 80 -y 24 'echo before; \"" + std::string(SCREEN_PROBE) +
         "\"; sleep 60'");
    auto screen_has = [&](const char* text) {
        return tmux("capture-pane -p -e").find(text) != std::string::npos;
    };
    ASSERT_TRUE(wait_until([&] { return screen_has(YELLOW); }));
    // Larger: the picture is laid out again, in rows longer than the
    // normal screen's.
    tmux("resize-window -x 120 -y 40");
    ASSERT_TRUE(wait_until([&] {
        std::vector<std::string> screen = lines(tmux("capture-pane -p -e"));
        return screen.size() == 40 && has(screen[38], YELLOW);
    }));
    tmux("send-keys k");
    ASSERT_TRUE(wait_until([&] { return screen_has("key 107"); }));
    // The normal screen as it was, and nothing of the picture on it.
    std::vector<std::string> screen = lines(tmux("capture-pane -p"));
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(screen[0], "before");
    EXPECT_EQ(screen[1], "key 107 encoding symbols");
    for (std::size_t row = 2; row < screen.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screen[row], "");
    }
}

// GNU screen, as Debian sets it up, in a tmux pane that announces 256
// colours, with its sockets and home in the test's own folder.
TEST(ScreenGnuScreen, PictureIn256ColoursAndTheDisplayKeptAfterTheKeyAndCtrlC) {
    if (std::system("screen -v >/dev/null 2>&1") != 0) {
        if (std::getenv("CI") != nullptr) FAIL() << "GNU screen is not installed";
        GTEST_SKIP() << "GNU screen is not installed";
    }
    const struct {
        const char* name;
        const char* keys;      // for send-keys
        const char* after[2];  // the rows where the text goes on
    } cases[] = {
        {"a key", "k", {"key 107 encoding symbols", "after 0"}},
        {"Ctrl-C", "C-c", {"after 130", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tmux tmux;
        const std::string config = tmux.dir.file("tmux.conf");
        write_text(config, "set -g default-terminal tmux-256color\n");
        // The shell's trap runs an empty command, so that the probe still
        // dies of Ctrl-C and the shell goes on.
        const std::string script = tmux.dir.file("run.sh");
        write_text(script, "trap : INT; echo before; '" + std::string(SCREEN_PROBE) +
                               "'; echo \"after $?\"; sleep 60\n");
        tmux("-f '" + config + "' new-session -d -x 80 -y 24 \"SCREENDIR='" +
             tmux.dir.file("screen") + "' HOME='" + tmux.dir.path() + "' screen sh '" + script +
             "'\"");
        std::vector<std::string> screen;
        bool drawn = wait_until([&] {
            screen = lines(tmux("capture-pane -p -e"));
            return screen.size() == 24 && has(screen[0], "5;203m") && has(screen[0], "5;63m") &&
                   has(screen[22], "5;227m");
        });
        ASSERT_TRUE(drawn) << tmux("capture-pane -p -e");
        for (const std::string& line : screen) EXPECT_FALSE(has(line, "2;255;")) << line;
        tmux(std::string("send-keys ") + c.keys);
        ASSERT_TRUE(wait_until([&] {
            return tmux("capture-pane -p").find("after") != std::string::npos;
        })) << tmux("capture-pane -p");
        // GNU screen keeps no copy of the text under the picture (it has
        // no alternate screen here): the first row is gone, and the text
        // goes on where it stood, from the first column, with nothing of
        // the picture left and the cursor shown.
        screen = lines(tmux("capture-pane -p"));
        ASSERT_GE(screen.size(), 3u);
        EXPECT_EQ(screen[0], "");
        EXPECT_EQ(screen[1], c.after[0]);
        EXPECT_EQ(screen[2], c.after[1]);
        for (std::size_t row = 3; row < screen.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(screen[row], "");
        }
        EXPECT_EQ(tmux("display -p '#{cursor_flag}'"), "1\n");
    }
}

// GNU screen with its alternate screen (altscreen on in .screenrc): the
// text before the picture is there again after it, and the text goes on
// below it.
// Whether GNU screen here takes "altscreen on" from its configuration: a
// text written in its alternate screen is gone once the alternate screen
// is left. (Run as a user other than root, Debian's screen 4.9 was seen to
// keep the alternate screen off.)
bool screen_takes_altscreen() {
    Tmux tmux;
    write_text(tmux.dir.file(".screenrc"), "altscreen on\n");
    const std::string script = tmux.dir.file("alt.sh");
    write_text(script,
               "echo before; printf '\\033[?1049h'; echo inside; printf '\\033[?1049l'; "
               "echo after; sleep 60\n");
    tmux("new-session -d -x 80 -y 24 \"SCREENDIR='" + tmux.dir.file("screen") + "' HOME='" +
         tmux.dir.path() + "' screen sh '" + script + "'\"");
    if (!wait_until([&] { return tmux("capture-pane -p").find("after") != std::string::npos; })) {
        return false;
    }
    return tmux("capture-pane -p").find("inside") == std::string::npos;
}

TEST(ScreenGnuScreen, WithAltscreenTheTextIsThereAgainAfterTheKeyAndCtrlC) {
    if (std::system("screen -v >/dev/null 2>&1") != 0) {
        if (std::getenv("CI") != nullptr) FAIL() << "GNU screen is not installed";
        GTEST_SKIP() << "GNU screen is not installed";
    }
    if (!screen_takes_altscreen()) {
        if (geteuid() == 0) FAIL() << "GNU screen keeps its alternate screen off";
        GTEST_SKIP() << "GNU screen keeps its alternate screen off for this user";
    }
    const struct {
        const char* name;
        const char* keys;
        const char* after[3];  // the first rows
    } cases[] = {
        {"a key", "k", {"before", "key 107 encoding symbols", "after 0"}},
        {"Ctrl-C", "C-c", {"before", "after 130", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tmux tmux;
        const std::string config = tmux.dir.file("tmux.conf");
        write_text(config, "set -g default-terminal tmux-256color\n");
        write_text(tmux.dir.file(".screenrc"), "altscreen on\n");
        const std::string script = tmux.dir.file("run.sh");
        write_text(script, "trap : INT; echo before; '" + std::string(SCREEN_PROBE) +
                               "'; echo \"after $?\"; sleep 60\n");
        tmux("-f '" + config + "' new-session -d -x 80 -y 24 \"SCREENDIR='" +
             tmux.dir.file("screen") + "' HOME='" + tmux.dir.path() + "' screen sh '" + script +
             "'\"");
        ASSERT_TRUE(wait_until([&] {
            std::vector<std::string> screen = lines(tmux("capture-pane -p -e"));
            return screen.size() == 24 && has(screen[22], "5;227m");
        })) << tmux("capture-pane -p -e");
        tmux(std::string("send-keys ") + c.keys);
        ASSERT_TRUE(wait_until([&] {
            return tmux("capture-pane -p").find("after") != std::string::npos;
        })) << tmux("capture-pane -p");
        std::vector<std::string> screen = lines(tmux("capture-pane -p"));
        ASSERT_GE(screen.size(), 3u);
        for (std::size_t row = 0; row < screen.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(screen[row], row < 3 ? c.after[row] : "");
        }
        EXPECT_EQ(tmux("display -p '#{cursor_flag}'"), "1\n");
    }
}

// GNU screen in a terminal of 8 colours (TERM=xterm outside, no tmux in
// its environment): TERM=screen inside, and the screen's colours by name,
// never the 256 that screen would reduce.
TEST(ScreenGnuScreen, TermScreenGetsTheSixteenColoursByName) {
    if (std::system("screen -v >/dev/null 2>&1") != 0) {
        if (std::getenv("CI") != nullptr) FAIL() << "GNU screen is not installed";
        GTEST_SKIP() << "GNU screen is not installed";
    }
    Tmux tmux;
    const std::string config = tmux.dir.file("tmux.conf");
    write_text(config, "set -g default-terminal xterm\n");
    const std::string script = tmux.dir.file("run.sh");
    write_text(script, "'" + std::string(SCREEN_PROBE) + "'; echo \"term $TERM\"; sleep 60\n");
    tmux("-f '" + config + "' new-session -d -x 80 -y 24 \"env -u TMUX SCREENDIR='" +
         tmux.dir.file("screen") + "' HOME='" + tmux.dir.path() + "' screen sh '" + script + "'\"");
    std::vector<std::string> screen;
    // Light red and light blue on top, light green and yellow below.
    bool drawn = wait_until([&] {
        screen = lines(tmux("capture-pane -p -e"));
        return screen.size() == 24 && has(screen[0], "[101m") && has(screen[0], "[104m") &&
               has(screen[22], "[102m") && has(screen[22], "[103m");
    });
    ASSERT_TRUE(drawn) << tmux("capture-pane -p -e");
    for (const std::string& line : screen) {
        EXPECT_FALSE(has(line, "5;")) << line;
        EXPECT_FALSE(has(line, "2;")) << line;
    }
    tmux("send-keys k");
    EXPECT_TRUE(wait_until([&] {
        return tmux("capture-pane -p").find("key 107 encoding symbols\nterm screen\n") !=
               std::string::npos;
    })) << tmux("capture-pane -p");
}

}  // namespace

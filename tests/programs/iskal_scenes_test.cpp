// Every sample scene, as a user meets it: the tracer at a terminal reads it
// with R, lists it with L and draws it with D into an image data file, which
// holds exactly the picture kept beside the scene (scenes/NAME.png); the
// screen that iskal2png makes of it is scenes/NAME-screen.png. iskalrender
// makes the same file of the scene, and the same PNGs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "testing/byte_file.h"
#include "testing/no_terminal.h"
#include "testing/program_text.h"
#include "testing/pty_session.h"
#include "testing/read_png.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The tracer in dir, its answers from dir/answers and its standard output
// in dir/out.
PtySession start_tracer(const std::string& dir, const std::string& answers) {
    write_text(dir + "/answers", answers);
    return pty_start({.argv = {ISKAL_PROGRAM},
                      .stdin_file = dir + "/answers",
                      .stdout_file = dir + "/out",
                      .directory = dir});
}

// Whether the file of standard output holds text by now.
std::function<bool()> printed_in(const std::string& out, const std::string& text) {
    return [out, text] { return read_text(out).find(text) != std::string::npos; };
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The pixels that differ between the image data file and the picture (the
// image's row 0 is the picture's bottom row); -1 when the file is not whole.
long differences(const std::string& data, const PngPixels& picture) {
    if (data.size() != 256 + 3 * 320 * 175 || picture.width != 320 || picture.height != 175) {
        return -1;
    }
    long differing = 0;
    for (int y = 0; y < 175; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::size_t in_file = 256 + 3 * (static_cast<std::size_t>(y) * 320 + x);
            const std::size_t in_png = 3 * (static_cast<std::size_t>(174 - y) * 320 + x);
            if (data.compare(in_file, 3, reinterpret_cast<const char*>(&picture.rgb[in_png]), 3)) {
                ++differing;
            }
        }
    }
    return differing;
}

std::vector<std::string> scene_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(SCENES_DIR)) {
        if (e.path().extension() == ".fld") names.push_back(e.path().stem());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Scenes, EachLoadsListsAndDrawsItsPicture) {
    const std::vector<std::string> names = scene_names();
    ASSERT_GE(names.size(), 6u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string scene = std::string(SCENES_DIR) + "/" + name + ".fld";
        const int objects = static_cast<int>(fs::file_size(scene) / 68);
        const PngPixels picture = read_png(std::string(SCENES_DIR) + "/" + name + ".png");
        ASSERT_TRUE(picture.ok);

        const TempDir temp;
        const std::string& dir = temp.path();
        const std::string out = dir + "/out";
        const std::string data = dir + "/" + name + ".dat";
        // A file name is typed as one word: the scene is read from the
        // tracer's own folder, wherever the checkout is.
        const std::string typed = name + ".fld";
        fs::copy_file(scene, dir + "/" + typed);
        PtySession s = start_tracer(dir, typed + "\n" + name + ".dat\n");
        ASSERT_TRUE(pty_send_key(s, "y"));
        ASSERT_TRUE(pty_wait_until(s, printed_in(out, status_and_menu(0)), 10000));
        ASSERT_TRUE(pty_send_key(s, "r"));
        const std::string loaded =
            "Filename? " + std::to_string(objects) + " objects read from " + typed + ".\n";
        ASSERT_TRUE(pty_wait_until(s, printed_in(out, loaded + status_and_menu(objects)), 10000));
        auto menus = [&](int n) {
            return [&, n] { return count(read_text(out), status_and_menu(objects)) >= n; };
        };
        ASSERT_TRUE(pty_send_key(s, "l"));
        ASSERT_TRUE(pty_wait_until(s, menus(2), 10000));
        ASSERT_TRUE(pty_send_key(s, "d"));
        ASSERT_TRUE(pty_wait_until(s, printed_in(out, DRAW_QUESTION), 10000));
        ASSERT_TRUE(pty_send_key(s, "y"));
        // The drawing is done when the file holds the whole picture.
        const bool drawn = pty_wait_until(
            s, [&] { return differences(read_text(data), picture) == 0; }, 60000);
        EXPECT_TRUE(drawn) << differences(read_text(data), picture)
                           << " pixels differ from the picture; if the scene was changed on "
                              "purpose, make its pictures again with iskalrender "
                              "(HACKING.md)";
        // The picture stays until a key; a key that comes while the last
        // pixels are shown is discarded with the others, so keep pressing.
        bool returned = false;
        for (int i = 0; i < 20 && !returned; ++i) {
            pty_send(s, " ");
            returned = pty_wait_until(s, menus(3), 500);
        }
        EXPECT_TRUE(returned);
        ASSERT_TRUE(pty_send_key(s, "x"));
        const int status = pty_wait(s);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        pty_close(s);

        // The listing: every object once, a sphere or a plane, each
        // followed by its three colour lines and an empty line.
        const std::string text = read_text(out);
        const std::string menu = status_and_menu(objects);
        const std::size_t from = text.find(menu) + menu.size();
        const std::string listing = text.substr(from, text.find(menu, from) - from);
        EXPECT_EQ(count(listing, "Sphere. Center(") + count(listing, "Plane. Normal("), objects);
        EXPECT_EQ(count(listing, "Luminance "), objects);
        EXPECT_EQ(count(listing, " Blue\n\n"), objects);

        // Its screen, as iskal2png makes it from the file, is the picture of
        // the screen kept beside it.
        EXPECT_EQ(run_without_terminal({ISKAL2PNG, "--screen", data, dir + "/screen.png"}).status,
                  0);
        const PngPixels screen = read_png(dir + "/screen.png");
        const PngPixels kept = read_png(std::string(SCENES_DIR) + "/" + name + "-screen.png");
        EXPECT_TRUE(screen.ok && kept.ok);
        EXPECT_TRUE(screen.rgb == kept.rgb) << "make the pictures again with iskalrender";

        // iskalrender writes the very file that D wrote, on one thread and
        // on every core, and the PNGs that iskal2png makes of it.
        const std::string written = read_text(data);
        for (const std::vector<std::string>& jobs :
             {std::vector<std::string>{"-j", "1"}, std::vector<std::string>{}}) {
            SCOPED_TRACE(jobs.empty() ? "every core" : "one thread");
            std::vector<std::string> argv = {ISKALRENDER};
            argv.insert(argv.end(), jobs.begin(), jobs.end());
            argv.insert(argv.end(), {scene, dir + "/rendered.dat"});
            EXPECT_EQ(run_without_terminal(argv).status, 0);
            EXPECT_TRUE(read_text(dir + "/rendered.dat") == written);
        }
        EXPECT_EQ(run_without_terminal({ISKAL2PNG, data, dir + "/image.png"}).status, 0);
        for (const auto& [option, converted] :
             {std::pair{"--png", "/image.png"}, std::pair{"--screen", "/screen.png"}}) {
            SCOPED_TRACE(option);
            EXPECT_EQ(
                run_without_terminal({ISKALRENDER, "--png", option, scene, dir + "/rendered.png"})
                    .status,
                0);
            EXPECT_TRUE(read_text(dir + "/rendered.png") == read_text(dir + converted));
        }
    }
}

TEST(Scenes, TheFirstObjectOfShadowListsAsItsFloor) {
    const TempDir temp;
    const std::string& dir = temp.path();
    fs::copy_file(std::string(SCENES_DIR) + "/shadow.fld", dir + "/shadow.fld");
    const std::string out = dir + "/out";
    PtySession s = start_tracer(dir, "shadow.fld\n");
    ASSERT_TRUE(pty_send_key(s, "y"));
    ASSERT_TRUE(pty_wait_until(s, printed_in(out, status_and_menu(0)), 10000));
    ASSERT_TRUE(pty_send_key(s, "r"));
    ASSERT_TRUE(pty_wait_until(s, printed_in(out, status_and_menu(3)), 10000));
    ASSERT_TRUE(pty_send_key(s, "l"));
    ASSERT_TRUE(pty_wait_until(s, printed_in(out, status_and_menu(3) + "\n" + "Plane."), 10000));
    ASSERT_TRUE(pty_send_key(s, "x"));
    const int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pty_close(s);
    EXPECT_NE(read_text(out).find(status_and_menu(3) + "\n" +
                                  "Plane. Normal(0.000000, 1.000000, 0.000000)\n"
                                  "        Point(0.000000, -1100.000000, 0.000000)\n"
                                  "Diffusion 90% Red, 90% Green, 90% Blue\n"
                                  "Reflectivity 0% Red, 0% Green, 0% Blue\n"
                                  "Luminance 0 Red, 0 Green, 0 Blue\n"
                                  "\n"
                                  "Sphere. Center(-200.000000, -450.000000, -600.000000).  "
                                  "Radius = 650.000000\n"),
              std::string::npos)
        << read_text(out);
}

TEST(Scenes, TheFirstSessionOfTheReadmeBuildsTheShadowScene) {
    // The answers of the README's first session, typed at P, S and S, and
    // the name given to W.
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string answers =
        "0 1 0\n0 -1100 0\n90 90 90\n0 0 0\n0 0 0\n"
        "-200 -450 -600\n650\n100 100 100\n0 0 0\n0 0 0\n"
        "1700 1500 600\n120\n0 0 0\n0 0 0\n480 470 420\n"
        "first.fld\n";
    const std::string out = dir + "/out";
    PtySession s = start_tracer(dir, answers);
    ASSERT_TRUE(pty_send_key(s, "y"));
    const struct {
        const char* key;
        std::string then;
    } steps[] = {
        {"p", status_and_menu(1)},
        {"s", status_and_menu(2)},
        {"s", status_and_menu(3)},
        {"w", "Filename? 3 objects written to first.fld.\n" + status_and_menu(3)},
    };
    ASSERT_TRUE(pty_wait_until(s, printed_in(out, status_and_menu(0)), 10000));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        ASSERT_TRUE(pty_send_key(s, step.key));
        ASSERT_TRUE(pty_wait_until(s, printed_in(out, step.then), 10000));
    }
    ASSERT_TRUE(pty_send_key(s, "x"));
    const int status = pty_wait(s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pty_close(s);
    EXPECT_EQ(read_text(dir + "/first.fld"), read_text(std::string(SCENES_DIR) + "/shadow.fld"));
}

}  // namespace

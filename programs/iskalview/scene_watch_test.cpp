#include "iskalview/scene_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "testing/byte_file.h"
#include "testing/temp_dir.h"

namespace {

// Waits (at most ten seconds, for a loaded machine) for the watch to count
// more than `seen` changes; how many it counted.
uint64_t changes_after(SceneWatch* watch, uint64_t seen) {
    for (int i = 0; i < 1000 && scene_watch_changes(watch) == seen; ++i) {
        struct pollfd fd {
            scene_watch_fd(watch), POLLIN, 0
        };
        poll(&fd, 1, 10);
        scene_watch_drain(watch);
    }
    return scene_watch_changes(watch);
}

// Bursts told apart as the view tells them, but with room for the gaps
// that a loaded machine (or a sanitizer) puts between the writes of one
// save: a save is still one change and saves apart are still several.
const SceneWatchTiming TIMING = {.quiet_ms = 150, .most_ms = 600};

// No change comes within a few bursts' time.
void expect_quiet(SceneWatch* watch, uint64_t seen) {
    usleep((TIMING.most_ms + 2 * TIMING.quiet_ms) * 1000);
    EXPECT_EQ(scene_watch_changes(watch), seen);
}

struct Save {
    const char* how;
    std::function<void(const TempDir&)> save;
};

TEST(SceneWatch, CountsEverySaveAsOneChange) {
    const Save saves[] = {
        {"written in place", [](const TempDir& d) { write_text(d.file("scene.txt"), "sphere\n"); }},
        {"replaced by a rename, as vim saves",
         [](const TempDir& d) {
             write_text(d.file(".scene.txt.swp"), "plane\n");
             ASSERT_EQ(std::rename(d.file(".scene.txt.swp").c_str(), d.file("scene.txt").c_str()),
                       0);
         }},
        {"deleted and made again",
         [](const TempDir& d) {
             ASSERT_EQ(unlink(d.file("scene.txt").c_str()), 0);
             write_text(d.file("scene.txt"), "sphere\n");
         }},
        {"a burst of writes",
         [](const TempDir& d) {
             for (int i = 0; i < 20; ++i) write_text(d.file("scene.txt"), std::to_string(i));
         }},
    };
    TempDir dir;
    write_text(dir.file("scene.txt"), "");
    int error = 0;
    SceneWatch* watch = scene_watch_start(dir.file("scene.txt"), &error, TIMING);
    ASSERT_NE(watch, nullptr) << error;
    uint64_t seen = 0;
    for (const Save& row : saves) {
        SCOPED_TRACE(row.how);
        row.save(dir);
        EXPECT_EQ(changes_after(watch, seen), seen + 1);
        seen = scene_watch_changes(watch);
        expect_quiet(watch, seen);
    }
    scene_watch_stop(watch);
}

TEST(SceneWatch, LeavesOtherNamesAlone) {
    TempDir dir;
    write_text(dir.file("scene.txt"), "");
    int error = 0;
    SceneWatch* watch = scene_watch_start(dir.file("scene.txt"), &error, TIMING);
    ASSERT_NE(watch, nullptr);
    write_text(dir.file("scene.png"), "picture");
    write_text(dir.file("scene.txt~"), "backup");
    static_cast<void>(read_text(dir.file("scene.txt")));  // reading is no change
    expect_quiet(watch, 0);
    scene_watch_stop(watch);
}

TEST(SceneWatch, FailsOnAFolderThatIsNotThere) {
    TempDir dir;
    int error = 0;
    EXPECT_EQ(scene_watch_start(dir.file("gone/scene.txt"), &error), nullptr);
    EXPECT_EQ(error, ENOENT);
}

}  // namespace

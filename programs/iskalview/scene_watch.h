// The scene's file followed as an editor saves it: written in place,
// replaced by a rename (vim, most editors), or deleted and made again.
//
// The file's folder is watched with inotify, not the file itself: a rename
// or a new file is a new inode, which a watch on the old one never sees.
// A thread reads the events for the file's name and counts a change once
// they have been quiet for SCENE_WATCH_QUIET_MS (never later than
// SCENE_WATCH_MOST_MS after the first), so that the burst of writes of one
// save is one change.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int SCENE_WATCH_QUIET_MS = 15;  // the quiet that ends a burst
inline constexpr int SCENE_WATCH_MOST_MS = 60;   // the longest a burst is waited out

// How a burst is told: the view's own by default. A test on a loaded
// machine takes longer ones, so that the gaps within one save stay within
// them.
struct SceneWatchTiming {
    int quiet_ms = SCENE_WATCH_QUIET_MS;
    int most_ms = SCENE_WATCH_MOST_MS;
};

struct SceneWatch;

// Starts watching path's name in its folder. nullptr when the folder cannot
// be watched; *error is then the errno.
SceneWatch* scene_watch_start(const std::string& path, int* error, SceneWatchTiming timing = {});

// How many changes were counted so far; from any thread.
uint64_t scene_watch_changes(const SceneWatch* watch);

// A descriptor that becomes readable at every change, for poll; what it
// holds is drained by scene_watch_drain.
int scene_watch_fd(const SceneWatch* watch);
void scene_watch_drain(SceneWatch* watch);

// Stops the thread and frees the watch.
void scene_watch_stop(SceneWatch* watch);

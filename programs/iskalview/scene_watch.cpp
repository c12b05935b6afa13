/*
 * Counts the changes of one file from a thread of its own. The thread waits on inotify for the
 * file's folder, gathers events that come close together into a burst, and for each burst adds one
 * to changes and puts a byte in a pipe that the caller can poll. The caller should drain the pipe
 * before reading the count: a change that comes between the two then leaves a byte to wake it.
 */
#include "iskalview/scene_watch.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// What is done to a name that may change what it holds.
constexpr uint32_t NAME_EVENTS =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;

// Monotonic, so that setting the system's clock neither stretches nor cuts a burst.
long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

struct SceneWatch {
    std::string name;  // the file's name in its folder
    int inotify = -1;
    int stop_read = -1;  // a byte here stops the thread
    int stop_write = -1;
    int changed_read = -1;  // a byte here for every change counted
    int changed_write = -1;
    std::atomic<uint64_t> changes{0};
    SceneWatchTiming timing;
    pthread_t thread{};
};

namespace {

// Reads the events waiting; whether one was for the file's name.
bool read_events(SceneWatch& watch) {
    // Aligned because the events are read in place, with room for 16 that have the longest name.
    alignas(struct inotify_event) char buffer[16 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    bool ours = false;
    for (;;) {
        const ssize_t got = read(watch.inotify, buffer, sizeof buffer);
        if (got <= 0) return ours;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            if (event->len > 0 && watch.name == event->name) ours = true;
            // The folder's watch went (the folder was removed or replaced):
            // nothing more comes, and the file is gone with it.
            if ((event->mask & IN_IGNORED) != 0) ours = true;
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}

void* watch_loop(void* argument) {
    SceneWatch& watch = *static_cast<SceneWatch*>(argument);
    long burst_start = -1;  // the first event of a burst not counted yet
    for (;;) {
        int timeout = -1;
        if (burst_start >= 0) {
            // Waits for quiet_ms without events, but not past most_ms from the burst's start. With
            // 50 and 500, say, a burst 470 ms old waits 30 ms at most, so a file written without
            // pause is still counted.
            const long left = burst_start + watch.timing.most_ms - now_ms();
            timeout = static_cast<int>(left < watch.timing.quiet_ms ? (left > 0 ? left : 0)
                                                                    : watch.timing.quiet_ms);
        }
        struct pollfd fds[2] = {{watch.inotify, POLLIN, 0}, {watch.stop_read, POLLIN, 0}};
        const int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;
        // A stop comes before waiting events, and a burst not counted yet is dropped.
        if (ready < 0 || (fds[1].revents & POLLIN) != 0) return nullptr;
        if ((fds[0].revents & POLLIN) != 0 && read_events(watch) && burst_start < 0) {
            burst_start = now_ms();
        }
        const bool quiet = ready == 0;
        if (burst_start >= 0 && (quiet || now_ms() - burst_start >= watch.timing.most_ms)) {
            burst_start = -1;
            // Counted before the byte is written, so whoever the byte wakes finds the new count.
            watch.changes.fetch_add(1, std::memory_order_release);
            const char byte = 1;
            ssize_t ignored = write(watch.changed_write, &byte, 1);  // a full pipe is woken already
            (void)ignored;
        }
    }
}

void close_all(SceneWatch* watch) {
    for (int fd : {watch->inotify, watch->stop_read, watch->stop_write, watch->changed_read,
                   watch->changed_write}) {
        if (fd >= 0) close(fd);
    }
    delete watch;
}

}  // namespace

SceneWatch* scene_watch_start(const std::string& path, int* error, SceneWatchTiming timing) {
    const std::size_t slash = path.rfind('/');
    // The folder is watched because a save may rename a new file over the old one, and a watch on
    // the file would stay with the old one. dir/a.txt gives dir, /a.txt gives / and a.txt gives
    // the current folder.
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    auto* watch = new SceneWatch;
    watch->name = slash == std::string::npos ? path : path.substr(slash + 1);
    watch->timing = timing;
    int stop_pipe[2], changed_pipe[2];
    bool made = false;
    watch->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->inotify >= 0 &&
        inotify_add_watch(watch->inotify, folder.c_str(), NAME_EVENTS) >= 0 &&
        pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        watch->stop_read = stop_pipe[0];
        watch->stop_write = stop_pipe[1];
        if (pipe2(changed_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            watch->changed_read = changed_pipe[0];
            watch->changed_write = changed_pipe[1];
            made = true;
        }
    }
    // errno is kept before close_all, whose calls may change it; descriptors not opened are still
    // -1 and are passed over.
    if (!made) {
        *error = errno;
        close_all(watch);
        return nullptr;
    }
    // Signals go to the program's own thread, never to this one.
    sigset_t block, previous;
    sigfillset(&block);
    // The new thread inherits the mask, which is therefore set only around pthread_create. Signals
    // for the thread's own faults stay unblocked.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&block, sig);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    const int started = pthread_create(&watch->thread, nullptr, watch_loop, watch);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (started != 0) {
        *error = started;
        close_all(watch);
        return nullptr;
    }
    return watch;
}

uint64_t scene_watch_changes(const SceneWatch* watch) {
    return watch->changes.load(std::memory_order_acquire);
}

int scene_watch_fd(const SceneWatch* watch) { return watch->changed_read; }

void scene_watch_drain(SceneWatch* watch) {
    char drained[64];
    // Ends because the pipe does not block: once it is empty, read gives -1.
    while (read(watch->changed_read, drained, sizeof drained) > 0) {
    }
}

void scene_watch_stop(SceneWatch* watch) {
    const char byte = 1;
    ssize_t ignored = write(watch->stop_write, &byte, 1);
    (void)ignored;
    // Joined before anything is closed or deleted, since the thread uses the descriptors and watch
    // until it returns.
    pthread_join(watch->thread, nullptr);
    close_all(watch);
}

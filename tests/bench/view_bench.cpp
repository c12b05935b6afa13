// view_bench [FIELD_FILE [SAVES]]: how long iskalview takes from a save of
// its scene to the last byte of the new picture on the terminal.
//
// Runs iskalview on a pseudo-terminal of its own, once answering the
// screen's queries as kitty does and once as a 24-bit terminal without
// pictures (Unicode symbols), and saves the scene under it SAVES times (by
// default 40), by a rename as editors save, taking turns between the field
// (by default the full benchmark scene) and the field without its last
// object. Each save is timed from just before the rename to the read that
// brings the end of the frame whose status line tells of the new scene: the
// view writes its picture before that line. Prints the median and the
// worst, in wall-clock time, on the processors this process may use (run
// it under `taskset -c 0,1` for two).
#include <poll.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"

namespace {

constexpr int RECORD = 68;
const std::string SYNC_END = "\x1b[?2026l";

long now_us() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000L + ts.tv_nsec / 1000L;
}

// Reads the terminal until text, then SYNC_END after it, have come after
// from; the time of the read that brought them, or -1 after ten seconds.
long read_until(PtySession& s, std::size_t from, const std::string& text) {
    const long deadline = now_us() + 10000000L;
    for (;;) {
        const std::size_t at = s.output.find(text, from);
        if (at != std::string::npos && s.output.find(SYNC_END, at) != std::string::npos) {
            return now_us();
        }
        const long left = deadline - now_us();
        if (left <= 0) return -1;
        struct pollfd fd {
            s.master, POLLIN, 0
        };
        if (poll(&fd, 1, static_cast<int>(left / 1000) + 1) <= 0) continue;
        char buffer[65536];
        const ssize_t got = read(s.master, buffer, sizeof buffer);
        if (got <= 0) return -1;
        s.output.append(buffer, static_cast<std::size_t>(got));
    }
}

struct Terminal {
    const char* name;
    std::vector<std::string> env;
    std::string answer;  // to the screen's queries
};

std::string objects_line(std::size_t objects) {
    return "scene.fld: " + std::to_string(objects) + (objects == 1 ? " object" : " objects") +
           ", traced in ";
}

bool bench(const Terminal& terminal, const std::string& field, int saves) {
    TempDir dir;
    const std::string path = dir.file("scene.fld");
    const std::string fewer = field.substr(0, field.size() - RECORD);
    write_text(path, field);
    PtySession s = pty_start({.argv = {ISKALVIEW, "scene.fld"},
                              .directory = dir.path(),
                              .env = terminal.env,
                              .rows = 50,
                              .columns = 160});
    if (!pty_expect(s, "\x1b[c")) {
        std::fprintf(stderr, "view_bench: iskalview asked the terminal nothing\n");
        return false;
    }
    pty_send(s, terminal.answer);
    const std::size_t many = field.size() / RECORD;
    if (read_until(s, 0, objects_line(many)) < 0) {
        std::fprintf(stderr, "view_bench: no first picture\n");
        return false;
    }
    std::vector<double> times;
    for (int i = 0; i < saves; ++i) {
        // Let the last frame settle, as between two saves of an editor.
        usleep(150000);
        pty_drain(s, 20, 200);
        const bool short_one = i % 2 == 0;
        write_text(path + ".new", short_one ? fewer : field);
        const std::size_t from = s.output.size();
        const long start = now_us();
        if (std::rename((path + ".new").c_str(), path.c_str()) != 0) return false;
        const long end = read_until(s, from, objects_line(short_one ? many - 1 : many));
        if (end < 0) {
            std::fprintf(stderr, "view_bench: save %d was never shown\n", i);
            return false;
        }
        times.push_back(static_cast<double>(end - start) / 1000.0);
    }
    pty_send(s, "q");
    pty_wait(s);
    pty_close(s);
    std::sort(times.begin(), times.end());
    std::printf("%-30s median %6.1f ms  fastest %6.1f ms  slowest %6.1f ms  (%d saves)\n",
                terminal.name, times[times.size() / 2], times.front(), times.back(), saves);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : BENCH_SCENES_DIR "/full.fld";
    const int saves = argc > 2 ? std::atoi(argv[2]) : 40;
    const std::string field = read_text(path);
    if (field.size() < 2 * RECORD || field.size() % RECORD != 0 || saves < 1) {
        std::fprintf(stderr, "Usage: view_bench [FIELD_FILE [SAVES]] (two objects or more)\n");
        return 2;
    }
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) processors = CPU_COUNT(&set);
    std::printf("From a save to the last byte of the new picture, %s, on %ld processors:\n",
                path.c_str(), processors);
    const Terminal terminals[] = {
        {"kitty images", {"KITTY_WINDOW_ID=1"}, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c"},
        {"24-bit Unicode symbols", {"COLORTERM=truecolor"}, "\x1b[?62;22c"},
    };
    for (const Terminal& terminal : terminals) {
        if (!bench(terminal, field, saves)) return 1;
    }
    return 0;
}

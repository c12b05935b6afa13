// draw_bench [FIELD_FILE [DRAWINGS]]: what a Draw command costs beyond the
// tracing itself, and how much faster the Draw is on every core than the
// Draw of one thread tracing by the plain definition.
//
// Draws the field (by default the simple benchmark scene) as the D command
// does: the answer y, a data file, the kit's own frame and screen, and the
// keyboard of a terminal, a pseudo-terminal of the benchmark's own on which
// this program types the answer and, once the picture waits, the key that
// ends the drawing.
//
// First, on one thread: each drawing is timed against tracing the same rays
// in the same order with nothing else, in the CPU time of the drawing
// thread (the waits for keys cost none), the variants taking turns; the
// fastest of each is reported per pixel, with the extra in percent. Three
// more variants tell the parts apart: the terminal asked before every
// pixel, a key test that costs nothing, and that without the data file.
//
// Then in wall-clock time, with a key test that costs nothing: the Draw as
// it was, one thread tracing by the plain definition; the Draw on one
// thread and on every processor this process may use (run it under
// `taskset -c 0,1` for two); and tracing alone on every processor, for the
// Draw's overhead beyond tracing.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/scene.h"
#include "field/field.h"
#include "image_file/image_file.h"
#include "pipeline/frame_tracer.h"
#include "render/render.h"
#include "screen/screen.h"
#include "terminal/keyboard.h"
#include "testing/byte_file.h"
#include "testing/open_files.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"
#include "trace/prepared_field.h"

namespace {

constexpr double PIXELS = static_cast<double>(IMAGE_WIDTH) * IMAGE_HEIGHT;

double cpu_seconds() {
    struct timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void pause_ms(long ms) {
    struct timespec t {
        ms / 1000, ms % 1000 * 1000000
    };
    nanosleep(&t, nullptr);
}

// A keyboard in place of the terminal: y (or n) to the question, a space
// to the final wait. Its test for a waiting key is the terminal's own, made
// at every call, or one that costs nothing.
struct BenchKeys final : KeySource {
    bool ask_terminal = true;
    bool with_file = true;
    bool answered = false;  // the next read is the final wait

    int read(bool) override {
        // A key the typing side sent late, on a loaded machine, would stay
        // waiting on the terminal for good: the Draw's loop that drops the
        // waiting keys would never end. It is taken here.
        if (ask_terminal) {
            KeySource* self = key_source_install(nullptr);
            while (key_waiting()) key_read();
            key_source_install(self);
        }
        answered = !answered;
        if (!answered) return ' ';
        return with_file ? 'y' : 'n';
    }
    bool waiting() override {
        if (!ask_terminal) return false;
        KeySource* self = key_source_install(nullptr);
        bool w = key_waiting();
        key_source_install(self);
        return w;
    }
    void put_char(char) override {}
};

// The drawings' side, on the benchmark's terminal. Messages to the typing
// side go down `to_typist` ('R': ready for the answer; 'D': done), which
// answers 'A' on `from_typist` once it has stopped typing.
struct Drawer {
    const Field* field;
    int to_typist;
    int from_typist;
    std::string picture;  // the data file's name
};

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool never(void*) { return false; }

// The kit the drawings draw with: the frame and the screen of the
// benchmark's terminal.
FrameKit& drawing_kit() {
    static FrameKit kit(&terminal_screen());
    return kit;
}

// Traces every pixel in pass order and nothing else, through the Draw's
// frame tracer on `threads` threads. The colours are summed so that no
// trace can be left out.
long trace_frame(const Field& field, int threads) {
    long sum = 0;
    frame_run(
        {field.slots, field.object_count, IMAGE_WIDTH, IMAGE_HEIGHT}, threads, [] { return false; },
        {never, nullptr},
        [&](int16_t, int16_t, Rgb colour) { sum += colour.red + colour.green + colour.blue; });
    return sum;
}

double time_tracing(const Field& field, long& sum) {
    double start = cpu_seconds();
    sum += trace_frame(field, 1);
    return cpu_seconds() - start;
}

double time_drawing(const Field& field) {
    double start = cpu_seconds();
    draw_field(drawing_kit(), field.slots, field.object_count, IMAGE_WIDTH, IMAGE_HEIGHT);
    return cpu_seconds() - start;
}

// One drawing with the terminal as the keyboard, the keys typed by the
// other side.
double time_terminal_drawing(const Drawer& d) {
    while (key_waiting()) key_read();  // strays of the last drawing
    std::remove(d.picture.c_str());    // once it is there again and closed, the picture waits
    constexpr double NO_FIGURE = 1e9;
    char message = 'R';
    if (write(d.to_typist, &message, 1) != 1) return NO_FIGURE;
    for (int i = 0; i < 10000 && !key_waiting(); ++i) pause_ms(1);  // the answer y
    double seconds = time_drawing(*d.field);
    message = 'D';
    if (write(d.to_typist, &message, 1) != 1 || read(d.from_typist, &message, 1) != 1) {
        return NO_FIGURE;
    }
    pause_ms(10);  // a key typed twice has landed by now
    return seconds;
}

double time_scripted_drawing(const Field& field, bool ask_terminal, bool with_file = true) {
    BenchKeys keys;
    keys.ask_terminal = ask_terminal;
    keys.with_file = with_file;
    key_source_install(&keys);
    double seconds = time_drawing(field);
    key_source_install(nullptr);
    return seconds;
}

// Forced for the life of a scope: the number of threads and the search
// path that the Draw command uses.
struct Forced {
    int threads_before;
    TracePath path_before;
    Forced(int threads, TracePath path)
        : threads_before(frame_tracer_threads_force(threads)),
          path_before(trace_path_force(path)) {}
    ~Forced() {
        frame_tracer_threads_force(threads_before);
        trace_path_force(path_before);
    }
};

double wall_drawing(const Field& field, int threads, TracePath path) {
    const Forced forced(threads, path);
    BenchKeys keys;
    keys.ask_terminal = false;
    key_source_install(&keys);
    const double start = wall_seconds();
    draw_field(drawing_kit(), field.slots, field.object_count, IMAGE_WIDTH, IMAGE_HEIGHT);
    const double seconds = wall_seconds() - start;
    key_source_install(nullptr);
    return seconds;
}

double wall_tracing(const Field& field, int threads, long& sum) {
    const double start = wall_seconds();
    sum += trace_frame(field, threads);
    return wall_seconds() - start;
}

int run_drawings(const Drawer& d, int drawings, const std::string& work, std::FILE* out) {
    // Every drawing reads the data file's name from standard input.
    const std::string answers_path = work + "/answers";
    std::string names;
    for (int i = 0; i < 6 * drawings; ++i) names += d.picture + "\n";
    write_text(answers_path, names);
    int answers = open(answers_path.c_str(), O_RDONLY);
    int null = open("/dev/null", O_WRONLY);
    if (answers < 0 || null < 0) return 1;
    dup2(answers, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);  // the prompts

    const int threads = frame_tracer_threads();
    const TracePath fast = trace_path();
    double trace = 1e9, draw = 1e9, every = 1e9, free = 1e9, no_file = 1e9;
    double today = 1e9, one = 1e9, all = 1e9, all_trace = 1e9;
    long sum = 0;
    for (int i = 0; i < drawings; ++i) {
        {
            // The drawing thread does all the tracing here, so its CPU time
            // is the whole cost.
            const Forced alone(1, fast);
            trace = std::min(trace, time_tracing(*d.field, sum));
            draw = std::min(draw, time_terminal_drawing(d));
            every = std::min(every, time_scripted_drawing(*d.field, true));
            free = std::min(free, time_scripted_drawing(*d.field, false));
            no_file = std::min(no_file, time_scripted_drawing(*d.field, false, false));
        }
        today = std::min(today, wall_drawing(*d.field, 1, TRACE_PLAIN));
        one = std::min(one, wall_drawing(*d.field, 1, fast));
        all = std::min(all, wall_drawing(*d.field, threads, fast));
        all_trace = std::min(all_trace, wall_tracing(*d.field, threads, sum));
    }

    auto line = [&](const char* what, double seconds) {
        std::fprintf(out, "%-40s %8.1f ns a pixel", what, seconds / PIXELS * 1e9);
        if (seconds != trace) std::fprintf(out, "  %+7.1f %%", (seconds - trace) / trace * 100);
        std::fprintf(out, "\n");
    };
    std::fprintf(out, "best of %d, CPU time of the drawing thread (colour sum %ld)\n", drawings,
                 sum);
    line("tracing alone", trace);
    line("whole drawing", draw);
    line("  the terminal asked before every pixel", every);
    line("  a key test that costs nothing", free);
    line("  that, and no data file", no_file);

    const auto ms = [&](const char* what, double seconds, double base) {
        std::fprintf(out, "%-40s %8.2f ms", what, seconds * 1e3);
        if (base > 0) std::fprintf(out, "  %6.2fx", base / seconds);
        std::fprintf(out, "\n");
    };
    std::fprintf(out, "\nbest of %d, wall-clock, a key test that costs nothing; %s, %d threads\n",
                 drawings, trace_path_name(fast), threads);
    ms("the Draw as it was: one thread, plain", today, 0);
    ms("the Draw on one thread", one, today);
    ms("the Draw on every thread", all, today);
    ms("tracing alone on every thread", all_trace, 0);
    std::fprintf(out, "%-40s %+8.1f %%\n", "the Draw's overhead beyond tracing",
                 (all - all_trace) / all_trace * 100);
    return 0;
}

long now_ms() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The typing side: answers y when the drawer is ready, and once the data
// file is there and closed again (the picture waits) presses a space, again
// if that one came soon enough to be dropped with the keys typed during the
// drawing. Reads whatever the screen shows.
void type_keys(pid_t pid, int master, int from_drawer, int to_drawer, const std::string& picture) {
    bool drawing = false;
    long last_key_ms = 0;
    struct pollfd fds[2] = {{master, POLLIN, 0}, {from_drawer, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, 1) < 0) continue;
        char buffer[65536];
        if (fds[0].revents != 0 && read(master, buffer, sizeof buffer) <= 0) fds[0].fd = -1;
        if (fds[1].revents != 0) {
            ssize_t n = read(from_drawer, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == 'R') {
                    if (write(master, "y", 1) != 1) return;
                    drawing = true;
                    last_key_ms = 0;
                } else if (buffer[i] == 'D') {
                    drawing = false;
                    if (write(to_drawer, "A", 1) != 1) return;
                }
            }
        }
        if (!drawing || now_ms() - last_key_ms < 50) continue;
        if (exists(picture) && !holds_open(pid, picture)) {
            if (write(master, " ", 1) != 1) return;
            last_key_ms = now_ms();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : BENCH_SCENES_DIR "/simple.fld";
    const int drawings = argc > 2 ? std::atoi(argv[2]) : 10;
    Field field{};
    if (!scene_read(path, field) || drawings < 1) {
        std::fprintf(stderr, "usage: draw_bench [FIELD_FILE [DRAWINGS]]\n");
        return 2;
    }
    std::printf("%s: %d objects\n", path, field.object_count);
    std::fflush(stdout);

    // The data file, the answers and the report, removed at the end.
    const TempDir work_dir("iskal-draw-bench-");
    const std::string& work = work_dir.path();
    const std::string picture = work_dir.file("picture.img");
    // The terminal is of the type the environment names, unless it names
    // none that draws.
    const char* term = std::getenv("TERM");
    const bool no_term = term == nullptr || std::strcmp(term, "dumb") == 0;

    // Messages come up one pipe, acknowledgements go down the other, and the
    // report into a file; the drawings run in a child whose controlling
    // terminal is the new pseudo-terminal.
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return 1;
    PtySession s = pty_start(
        {.run =
             [&] {
                 close(up[0]);
                 close(down[1]);
                 std::FILE* out = std::fopen((work + "/report").c_str(), "w");
                 if (out == nullptr) return 1;
                 int status = run_drawings({&field, up[1], down[0], picture}, drawings, work, out);
                 std::fclose(out);
                 return status;
             },
         .term = no_term ? "xterm-256color" : "",
         .rows = 50,
         .columns = 160});
    if (s.pid < 0) return 1;
    close(up[1]);
    close(down[0]);
    type_keys(s.pid, s.master, up[0], down[1], picture);
    // The drawings are over once their side has closed its pipe.
    int status = pty_wait(s, 60000);
    pty_close(s);
    std::printf("%s", read_text(work + "/report").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

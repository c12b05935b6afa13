#include "iskalrender/progress.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>

#include "files/write_all.h"
#include "pipeline/pass_order.h"

namespace {

constexpr int PASSES = INTERLEAVE_STEP * INTERLEAVE_STEP;
constexpr int BAR_MOST = 40;   // marks of the bar at most
constexpr int BAR_LEAST = 10;  // and at least; on a narrower terminal there is none
constexpr double ESTIMATE_AFTER_SECONDS = 1.0;  // of tracing before a time left is shown

// The pixels of pass (p, q): every fourth row from p, every fourth column
// from q.
long pass_size(int p, int q, int16_t width, int16_t height) {
    const long rows = height > p ? (height - p + INTERLEAVE_STEP - 1) / INTERLEAVE_STEP : 0;
    const long columns = width > q ? (width - q + INTERLEAVE_STEP - 1) / INTERLEAVE_STEP : 0;
    return rows * columns;
}

// "0:42", "12:05", "1:02:03".
std::string duration(long seconds) {
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    }
    return text;
}

int terminal_columns(int fd) {
    struct winsize size {};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// A terminal that is gone shows nothing: a failed write is no fault here.
void write_text(int fd, const std::string& text) { write_all(fd, text.data(), text.size()); }

void draw(ProgressBar& bar, const FrameProgress& progress, int width, int height, int fd) {
    using Clock = std::chrono::steady_clock;
    const long total = static_cast<long>(width) * height;
    const Clock::time_point start = Clock::now();
    std::size_t shown = 0;  // the length of the line on the terminal
    std::unique_lock<std::mutex> lock(bar.mutex);
    Clock::time_point next = start + PROGRESS_DELAY;
    while (!bar.wake.wait_until(lock, next, [&] { return bar.finished; })) {
        const long done = progress.pixels_done.load(std::memory_order_relaxed);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const std::string line =
            bar.by_rows
                ? progress_rows_line(done, total, height, elapsed, terminal_columns(fd))
                : progress_line(pass_of(static_cast<long>(done), static_cast<int16_t>(width),
                                        static_cast<int16_t>(height)),
                                done, total, elapsed, terminal_columns(fd));
        // The new line over the old, and blanks over what is left of it.
        std::string text = "\r" + line;
        if (line.size() < shown) text += std::string(shown - line.size(), ' ') + "\r" + line;
        write_text(fd, text);
        shown = line.size();
        next = Clock::now() + PROGRESS_PERIOD;
    }
    if (shown > 0) write_text(fd, "\r" + std::string(shown, ' ') + "\r");
}

}  // namespace

int pass_of(long done, int16_t width, int16_t height) {
    long before = 0;
    for (int pass = 0; pass < PASSES; ++pass) {
        before += pass_size(pass / INTERLEAVE_STEP, pass % INTERLEAVE_STEP, width, height);
        if (done < before) return pass + 1;
    }
    return PASSES;
}

namespace {

// The line after its head; the time left only once estimate_stands.
std::string headed_line(const std::string& head, long done, long total, double elapsed,
                        bool estimate_stands, int columns) {
    const long percent = total > 0 ? done * 100 / total : 100;
    std::string left = "-:--";
    if (done > 0 && total > done && estimate_stands) {
        left = duration(static_cast<long>(
            elapsed * static_cast<double>(total - done) / static_cast<double>(done) + 0.5));
    } else if (done >= total) {
        left = "0:00";
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, " %3ld%%  %s left", percent, left.c_str());
    const int room = columns - 1 - static_cast<int>(head.size() + std::string(tail).size()) -
                     3;  // the blank and the brackets around the bar
    std::string line = head;
    if (room >= BAR_LEAST) {
        const int marks = std::min(room, BAR_MOST);
        const int filled = total > 0 ? static_cast<int>(done * marks / total) : marks;
        line += " [" + std::string(filled, '#') + std::string(marks - filled, '.') + "]";
    }
    line += tail;
    line.resize(std::min(line.size(), static_cast<std::size_t>(std::max(columns - 1, 0))));
    return line;
}

}  // namespace

std::string progress_line(int pass, long done, long total, double elapsed, int columns) {
    char head[32];
    std::snprintf(head, sizeof head, "pass %d/%d", pass, PASSES);
    // The first pixels say little of the rest: no estimate before a second
    // has gone or the first pass is done.
    const bool estimate_stands = elapsed >= ESTIMATE_AFTER_SECONDS || pass > 1;
    return headed_line(head, done, total, elapsed, estimate_stands, columns);
}

std::string progress_rows_line(long done, long total, int rows, double elapsed, int columns) {
    const long width = rows > 0 ? total / rows : 1;
    char head[48];
    std::snprintf(head, sizeof head, "rows %ld/%d", width > 0 ? done / width : 0, rows);
    // As for the passes: after a second, or once a sixteenth is done.
    const bool estimate_stands = elapsed >= ESTIMATE_AFTER_SECONDS || done * PASSES >= total;
    return headed_line(head, done, total, elapsed, estimate_stands, columns);
}

void progress_start(ProgressBar& bar, const FrameProgress& progress, int16_t width, int16_t height,
                    int fd) {
    bar.finished = false;
    bar.by_rows = false;
    bar.thread = std::thread(draw, std::ref(bar), std::cref(progress), int{width}, int{height}, fd);
}

void progress_start_rows(ProgressBar& bar, const FrameProgress& progress, int width, int rows,
                         int fd) {
    bar.finished = false;
    bar.by_rows = true;
    bar.thread = std::thread(draw, std::ref(bar), std::cref(progress), width, rows, fd);
}

void progress_stop(ProgressBar& bar) {
    if (!bar.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(bar.mutex);
        bar.finished = true;
    }
    bar.wake.notify_all();
    bar.thread.join();
}

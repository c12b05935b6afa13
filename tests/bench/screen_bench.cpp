// What the terminal screen costs.
//
// 1. What presenting costs a drawing: the tracer's loop (16 interleaved
//    passes, a (free) key test before every pixel, four kit pixels each) with
//    some work per pixel, in graphics mode on a pseudo-terminal that
//    answers as the given terminal, against the same loop in text mode.
// 2. Presenting one frame: encoding a drawn picture in each encoding for
//    terminals of 80 x 24 and 160 x 50 cells (of 10 x 20 pixels), with one
//    encoder thread and with as many as the screen uses.
//
//   screen_bench [repetitions]
//
// Run it under taskset -c 0 to see the cost on a single processor.
#include <chafa.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "screen/frame_encoder.h"
#include "screen/screen.h"
#include "screen/screen_fit.h"
#include "terminal/keyboard.h"
#include "testing/pty_session.h"
#include "testing/stand_ins.h"

namespace {

const uint16_t PALETTE[16] = {0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63};

double now_seconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A picture like a traced one: a lit sphere over a floor, each image pixel
// a 2 x 2 cell dithered from the 16 colours, so that colours change often.
uint8_t picture_index(int x, int y) {
    int ix = x / 2, iy = y / 2;  // image pixel, 320 x 175
    double dx = (ix - 160) / 70.0, dy = (iy - 80) / 70.0;
    double r, g, b;
    if (dx * dx + dy * dy < 1) {
        double light =
            std::max(0.0, 0.3 - 0.5 * dx - 0.6 * dy + 0.6 * std::sqrt(1 - dx * dx - dy * dy));
        r = 255 * light;
        g = 120 * light;
        b = 60 * light;
    } else {
        double fade = iy / 175.0;
        bool check = ((ix / 20) + (iy / 10)) % 2 == 0;
        r = g = b = (check ? 200 : 80) * fade;
        b += 60 * (1 - fade);
    }
    // A 2 x 2 ordered dither of each channel at 2/3, and of the intensity.
    static const double THRESHOLD[2][2] = {{0.125, 0.625}, {0.875, 0.375}};
    double t = THRESHOLD[y % 2][x % 2];
    int index = 0;
    if (b / 255 > t) index |= 1;
    if (g / 255 > t) index |= 2;
    if (r / 255 > t) index |= 4;
    if ((r + g + b) / 765 > 0.3 + 0.4 * t) index |= 8;
    return static_cast<uint8_t>(index);
}

std::unique_ptr<KitFrame> picture_frame() {
    auto frame = std::make_unique<KitFrame>();
    std::memcpy(frame->palette, PALETTE, sizeof PALETTE);
    for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) frame->pixels[y][x] = picture_index(x, y);
    }
    return frame;
}

void bench_encoders(int repetitions) {
    auto frame = picture_frame();
    int screen_threads = std::clamp(static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)) - 1, 1, 4);
    std::printf("Presenting one frame (cells of 10 x 20 pixels):\n");
    std::printf("%-8s %-7s %-10s %7s %9s %11s\n", "encoding", "cells", "picture", "threads",
                "ms/frame", "bytes/frame");
    for (Encoding e : {Encoding::SYMBOLS, Encoding::SIXELS, Encoding::KITTY, Encoding::ITERM2}) {
        for (auto [columns, rows] : {std::pair{80, 24}, std::pair{160, 50}}) {
            Placement p = fit_picture(columns, rows, ASSUMED_CELL, 0, 0);
            for (int threads : {1, screen_threads}) {
                if (e == Encoding::KITTY && threads != 1) continue;  // ours uses one
                chafa_set_n_threads(threads);
                FrameEncoder* encoder = frame_encoder_create(e);
                std::vector<double> times;
                std::size_t bytes = 0;
                for (int i = 0; i < repetitions + 1; ++i) {
                    std::string out;
                    double start = now_seconds();
                    frame_encoder_draw(encoder, *frame, p, out);
                    double took = now_seconds() - start;
                    if (i > 0) times.push_back(took);  // the first one sets up
                    bytes = out.size();
                }
                frame_encoder_destroy(encoder);
                char cells[16], picture[16];
                std::snprintf(cells, sizeof cells, "%dx%d", columns, rows);
                std::snprintf(picture, sizeof picture, "%dx%d", p.columns, p.rows);
                std::printf("%-8s %-7s %-10s %7d %9.1f %11zu\n", encoding_name(e), cells, picture,
                            threads, median(times) * 1000, bytes);
            }
        }
    }
}

volatile double sink;

// A key test as the drawing makes it: the screen has its turn first.
bool key_asked(FrameKit& kit) {
    kit_pause(kit);
    return key_waiting();
}

// The tracer's loop with work_iterations of arithmetic per image pixel.
double draw(FrameKit& kit, long work_iterations) {
    double start = now_seconds();
    for (int p = 0; p < 4 && !key_asked(kit); ++p) {
        for (int q = 0; q < 4 && !key_asked(kit); ++q) {
            for (int y = p; y < 175 && !key_asked(kit); y += 4) {
                for (int x = q; x < 320 && !key_asked(kit); x += 4) {
                    double work = 0;
                    for (long i = 0; i < work_iterations; ++i) work += static_cast<double>(i) * 0.5;
                    sink = work;
                    kit_set_colour(kit, picture_index(2 * x, 2 * y));
                    for (int d = 0; d < 4; ++d) {
                        kit_set_pixel(kit, static_cast<int16_t>(2 * x + d % 2),
                                      static_cast<int16_t>(2 * y + d / 2));
                    }
                }
            }
        }
    }
    return now_seconds() - start;
}

// In a child on a pseudo-terminal: drawings in text and in graphics mode,
// alternately; their times go to result_fd.
void drawing_child(int result_fd, long work_iterations, int repetitions) {
    static FrameKit kit(&terminal_screen());
    if (kit_check(kit, KIT_CHECK_ARGUMENT) != 0) _exit(2);
    // No key is ever waiting, at no cost: the key test outside graphics
    // mode changes the terminal's modes twice, which would swamp what is
    // measured.
    static ScriptedKeys no_keys("");
    key_source_install(&no_keys);
    std::vector<double> text, graphics;
    for (int i = 0; i < repetitions; ++i) {
        text.push_back(draw(kit, work_iterations));
        kit_set_display(kit, DISPLAY_GRAPHICS);
        kit_set_palette(kit, 0, 15, PALETTE);
        graphics.push_back(draw(kit, work_iterations));
        kit_set_display(kit, DISPLAY_TEXT);
    }
    char line[128];
    int n = std::snprintf(line, sizeof line, "%f %f\n", median(text), median(graphics));
    ssize_t ignored = write(result_fd, line, static_cast<std::size_t>(n));
    (void)ignored;
    _exit(0);
}

void bench_drawing(const char* name, const std::string& reply, unsigned short columns,
                   unsigned short rows, long work_iterations, int repetitions) {
    int results[2];
    if (pipe(results) != 0) return;
    // An xterm, inside neither tmux nor screen, that answers as `reply`.
    PtySession s = pty_start({.run =
                                  [&] {
                                      close(results[0]);
                                      drawing_child(results[1], work_iterations, repetitions);
                                      return 0;
                                  },
                              .env = {"STY"},
                              .rows = rows,
                              .columns = columns});
    if (s.pid < 0) return;
    const int master = s.master;
    close(results[1]);
    // Play the terminal: answer the queries, read everything.
    std::string seen;
    std::size_t bytes = 0, frames = 0;
    bool answered = false;
    for (;;) {
        struct pollfd p {
            master, POLLIN, 0
        };
        if (poll(&p, 1, 1000) <= 0) continue;
        char buffer[65536];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes += static_cast<std::size_t>(n);
        seen.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t at = 0; (at = seen.find("\x1b[?2026h", at)) != std::string::npos; ++at) {
            ++frames;
        }
        if (!answered && seen.find("\x1b[c") != std::string::npos) {
            ssize_t ignored = write(master, reply.data(), reply.size());
            (void)ignored;
            answered = true;
        }
        // Keep only a tail that may hold the start of a sequence.
        if (seen.size() > 16) seen.erase(0, seen.size() - 16);
    }
    char line[128] = {0};
    ssize_t got = read(results[0], line, sizeof line - 1);
    close(results[0]);
    pty_wait(s);
    pty_close(s);
    double text = 0, graphics = 0;
    if (got <= 0 || std::sscanf(line, "%lf %lf", &text, &graphics) != 2) {
        std::printf("%-8s %3dx%-3d failed\n", name, columns, rows);
        return;
    }
    std::printf("%-8s %3dx%-3d %9.0f %10.1f %10.1f %+8.1f%% %7zu %9zu\n", name, columns, rows,
                text / 56000 * 1e6, text * 1000, graphics * 1000, (graphics - text) / text * 100,
                frames / static_cast<std::size_t>(repetitions),
                bytes / static_cast<std::size_t>(repetitions));
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The drawings run in children forked first: a child forked after chafa
    // started its threads would wait for them for ever.
    std::printf("What presenting costs a drawing of 56,000 pixels (median of %d):\n", repetitions);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%-8s %-7s %9s %10s %10s %9s %7s %9s\n", "encoding", "cells", "us/pixel", "text ms",
                "graph. ms", "overhead", "frames", "bytes");
    const std::string plain = "\x1b[?62;22c";
    const std::string sixel = "\x1b[?62;4;22c";
    const std::string kitty = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";
    for (long work : {2000L, 20000L}) {
        for (auto [columns, rows] : {std::pair{80, 24}, std::pair{160, 50}}) {
            auto c = static_cast<unsigned short>(columns);
            auto r = static_cast<unsigned short>(rows);
            bench_drawing("symbols", plain, c, r, work, repetitions);
            bench_drawing("sixels", sixel, c, r, work, repetitions);
            bench_drawing("kitty", kitty, c, r, work, repetitions);
        }
    }
    std::printf("\n");
    bench_encoders(repetitions * 4);
    return 0;
}

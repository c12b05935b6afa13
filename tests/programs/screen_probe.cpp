// A small program for the screen's tests: enters graphics mode, draws four
// coloured quadrants through the kit, waits for a key (the first one that
// is waiting, if any), leaves graphics mode and prints the key and the
// encoding it used.
//
//   screen_probe [rounds [passes | slow]]
//
// rounds: how many drawings, one after another (1 when not given).
// passes: draw the quadrants in 16 interleaved passes of 2 x 2 cells, with
// some work for each cell, and stop at a key, as the tracer draws.
// slow: draw the quadrants one after another, each after a test for a key
// and 500 ms of waiting, as a drawing whose every pixel takes long.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "display/display.h"
#include "image_file/image_file.h"
#include "kit/kit.h"
#include "screen/screen.h"
#include "terminal/keyboard.h"

namespace {

// Top left, top right, bottom left, bottom right (y grows upwards).
constexpr int16_t QUADRANT_COLOURS[4] = {12, 9, 10, 14};

int16_t quadrant_colour(int x, int y) {
    int right = x >= KIT_SCREEN_WIDTH / 2 ? 1 : 0;
    int bottom = y < KIT_SCREEN_HEIGHT / 2 ? 2 : 0;
    return QUADRANT_COLOURS[bottom + right];
}

// A key test as the drawing makes it: the screen has its turn first.
bool key_asked(FrameKit& kit) {
    kit_pause(kit);
    return key_waiting();
}

void draw_at_once(FrameKit& kit) {
    for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) {
            kit_set_colour(kit, quadrant_colour(x, y));
            kit_set_pixel(kit, static_cast<int16_t>(x), static_cast<int16_t>(y));
        }
    }
}

volatile double sink;

void draw_in_passes(FrameKit& kit) {
    for (int p = 0; p < 4 && !key_asked(kit); ++p) {
        for (int q = 0; q < 4 && !key_asked(kit); ++q) {
            for (int y = p; y < IMAGE_HEIGHT && !key_asked(kit); y += 4) {
                for (int x = q; x < IMAGE_WIDTH && !key_asked(kit); x += 4) {
                    double work = 0;
                    for (int i = 0; i < 20000; ++i) work += i * 0.5;
                    sink = work;
                    kit_set_colour(kit, quadrant_colour(2 * x, 2 * y));
                    for (int d = 0; d < 4; ++d) {
                        kit_set_pixel(kit, static_cast<int16_t>(2 * x + d % 2),
                                      static_cast<int16_t>(2 * y + d / 2));
                    }
                }
            }
        }
    }
}

void draw_slowly(FrameKit& kit) {
    const int corners[4][2] = {{0, KIT_SCREEN_HEIGHT / 2},
                               {KIT_SCREEN_WIDTH / 2, KIT_SCREEN_HEIGHT / 2},
                               {0, 0},
                               {KIT_SCREEN_WIDTH / 2, 0}};
    for (const auto& corner : corners) {
        if (key_asked(kit)) return;
        struct timespec pause {
            0, 500000000
        };
        nanosleep(&pause, nullptr);
        kit_set_colour(kit, quadrant_colour(corner[0], corner[1]));
        for (int y = corner[1]; y < corner[1] + KIT_SCREEN_HEIGHT / 2; ++y) {
            for (int x = corner[0]; x < corner[0] + KIT_SCREEN_WIDTH / 2; ++x) {
                kit_set_pixel(kit, static_cast<int16_t>(x), static_cast<int16_t>(y));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
    const char* how = argc > 2 ? argv[2] : "";
    FrameKit kit(&terminal_screen());
    if (kit_check(kit, KIT_CHECK_ARGUMENT) != 0) {
        std::printf("no screen\n");
        return 2;
    }
    for (int round = 0; round < rounds; ++round) {
        enter_graphics(kit);
        if (std::strcmp(how, "passes") == 0) {
            draw_in_passes(kit);
        } else if (std::strcmp(how, "slow") == 0) {
            draw_slowly(kit);
        } else {
            draw_at_once(kit);
        }
        kit_show(kit);
        int key = key_read();
        leave_graphics(kit);
        std::printf("key %d encoding %s\n", key, screen_encoding_name());
        std::fflush(stdout);
    }
    return 0;
}

// The order in which a drawing visits its pixels: 16 interleaved passes.
//
// Pass (p, q) takes every fourth row from row p and, in each, every fourth
// column from column q; the passes go (0, 0), (0, 1), ..., (0, 3), (1, 0),
// ..., (3, 3). The first pass already spreads a regular sample over the
// whole picture (the top-left pixel of every 4 x 4 block), and each further
// pass fills in between. Together they visit every pixel exactly once.
#pragma once

#include <cstdint>

inline constexpr int INTERLEAVE_STEP = 4;  // stride along rows and columns: 4 x 4 passes

// Calls visit(x, y) for each pixel of a width x height image in pass order,
// as long as waiting() says no key is waiting. Each of the four loops tests,
// before every one of its iterations, first its bound and then, only when
// the bound holds, waiting(): so the test is made before every pixel, and
// once it answers true no further pixel is visited. waiting() must not take
// the key.
template <typename Waiting, typename Visit>
void visit_passes(int16_t width, int16_t height, Waiting&& waiting, Visit&& visit) {
    // int counters: x + 4 cannot overflow however large the image.
    for (int p = 0; p < INTERLEAVE_STEP && !waiting(); ++p) {
        for (int q = 0; q < INTERLEAVE_STEP && !waiting(); ++q) {
            for (int y = p; y < height && !waiting(); y += INTERLEAVE_STEP) {
                for (int x = q; x < width && !waiting(); x += INTERLEAVE_STEP) {
                    visit(static_cast<int16_t>(x), static_cast<int16_t>(y));
                }
            }
        }
    }
}

// A place in the pass order: pass (p, q) and pixel (x, y) within it. The
// threads that trace ahead of a drawing find their pixels by their index in
// the order, 0 for the first pixel visited.
struct PassCursor {
    int p, q;  // the pass
    int x, y;  // the pixel; y == height once the order is over
};

// The pixel at index (0 <= index < width x height) of the pass order.
PassCursor pass_cursor_at(int32_t index, int16_t width, int16_t height);

// The pixel after c in the pass order. After the last one, y is height and
// p is INTERLEAVE_STEP.
void pass_cursor_step(PassCursor& c, int16_t width, int16_t height);

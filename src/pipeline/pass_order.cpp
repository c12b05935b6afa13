/*
 * Finds a pixel of the pass order by its index, or steps to the next one, without walking the
 * pixels before it; both skip passes that a small image leaves empty.
 */
#include "pipeline/pass_order.h"

namespace {

// Rows p, p + 4, ... below limit: how many there are.
int32_t phase_count(int phase, int limit) {
    // Rounds up: phase 3 of 175 rows gives (175 - 3 + 3) / 4 = 43.
    return phase < limit ? (limit - phase + INTERLEAVE_STEP - 1) / INTERLEAVE_STEP : 0;
}

// The first pixel of pass (p, q) or of the first non-empty pass after it.
PassCursor pass_start(int p, int q, int16_t width, int16_t height) {
    for (; p < INTERLEAVE_STEP; ++p, q = 0) {
        for (; q < INTERLEAVE_STEP; ++q) {
            if (p < height && q < width) return {p, q, q, p};
        }
    }
    return {INTERLEAVE_STEP, 0, 0, height};
}

}  // namespace

PassCursor pass_cursor_at(int32_t index, int16_t width, int16_t height) {
    for (int p = 0; p < INTERLEAVE_STEP; ++p) {
        for (int q = 0; q < INTERLEAVE_STEP; ++q) {
            const int32_t columns = phase_count(q, width);
            const int32_t pixels = phase_count(p, height) * columns;
            // An empty pass has 0 pixels, so a non-negative index never gets to divide by zero
            // columns.
            if (index < pixels) {
                return {p, q, q + INTERLEAVE_STEP * (index % columns),
                        p + INTERLEAVE_STEP * (index / columns)};
            }
            index -= pixels;
        }
    }
    return {INTERLEAVE_STEP, 0, 0, height};
}

void pass_cursor_step(PassCursor& c, int16_t width, int16_t height) {
    c.x += INTERLEAVE_STEP;
    if (c.x < width) return;
    c.x = c.q;
    c.y += INTERLEAVE_STEP;
    if (c.y < height) return;
    // In a 3 x 2 image, pass (0, 2) leads to (1, 0), as there is no column 3.
    c = c.q + 1 < INTERLEAVE_STEP ? pass_start(c.p, c.q + 1, width, height)
                                  : pass_start(c.p + 1, 0, width, height);
}

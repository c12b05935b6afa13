// The test for a waiting key that a drawing makes before every pixel.
//
// On a terminal the keyboard's own test is a system call of about a
// microsecond: several times what tracing a pixel of a simple field costs.
// So while a drawing runs, a timer on the monotonic clock raises a flag
// every period, and the test asks the keyboard only when the flag is up,
// repeating its last answer in between: an answer is never older than one
// period. The first test of a drawing always asks, so a key that is already
// waiting stops the drawing before its first pixel.
#pragma once

#include <signal.h>
#include <time.h>

#include "kit/kit.h"

inline constexpr long KEY_CHECK_PERIOD_US = 500;  // microseconds an answer may serve

struct KeyWatch {
    FrameKit* kit = nullptr;  // the drawing's kit, paused whenever the keyboard is asked
    long period_us = 0;       // 0: the keyboard is asked at every test
    bool asked = false;       // the keyboard has been asked since the start
    bool answer = false;      // its last answer
    bool timed = false;       // the timer runs
    timer_t timer{};
    struct sigaction previous {};  // the timer signal's action before the start
};

// The period for a drawing: KEY_CHECK_PERIOD_US when the keys come from the
// terminal, 0 for any other keyboard (a script in a test costs nothing to
// ask, and counts its tests).
long key_check_period();

// Starts watching for one drawing, with answers serving period_us each.
// Each time the keyboard is asked, the drawing on kit (if any) pauses
// first (kit_pause): its screen shows what it has drawn at the pace of the
// questions.
void key_watch_start(KeyWatch& watch, long period_us, FrameKit* kit = nullptr);

// Whether a key is waiting, without taking it.
bool key_watch_waiting(KeyWatch& watch);

// Whether a key is waiting, asked while a pixel is still being traced (a
// wait for another thread's pixel, a mirror chain of minutes): the keyboard
// is asked only when the timer says an answer is due, and otherwise, and
// always without a timer, the last answer is repeated. So the tests before
// the pixels are made and answered as they were, and a key still stops a
// pixel that takes long within about a period.
bool key_watch_poll(KeyWatch& watch);

// Stops the timer and gives its signal back.
void key_watch_stop(KeyWatch& watch);

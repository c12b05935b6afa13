#include "render/key_watch.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "terminal/keyboard.h"

// The thread that SIGEV_THREAD_ID aims at. The kernel's headers name the
// field sigev_notify_thread_id, but glibc's <signal.h> (2.36 here) leaves
// that name out: the field is then reached by its name inside glibc's union,
// which is part of glibc's ABI, if not of its documented interface.
#ifdef sigev_notify_thread_id
#define SIGEV_THREAD_ID_FIELD sigev_notify_thread_id
#else
#define SIGEV_THREAD_ID_FIELD _sigev_un._tid
#endif

namespace {

// Raised by the timer, lowered by the test that asks the keyboard. One
// drawing runs at a time.
std::atomic<bool> check_due{false};
static_assert(std::atomic<bool>::is_always_lock_free);  // set in a signal handler

void on_timer(int) { check_due.store(true, std::memory_order_relaxed); }

int timer_signal() { return SIGRTMIN; }

// The keyboard asked: the drawing is between two steps, a moment for its
// screen too.
bool ask_keyboard(KeyWatch& watch) {
    if (watch.kit != nullptr) kit_pause(*watch.kit);
    return key_waiting();
}

}  // namespace

long key_check_period() { return keys_from_terminal() ? KEY_CHECK_PERIOD_US : 0; }

void key_watch_start(KeyWatch& watch, long period_us, FrameKit* kit) {
    watch.kit = kit;
    watch.period_us = period_us;
    watch.asked = false;
    watch.answer = false;
    watch.timed = false;
    if (period_us <= 0) return;

    struct sigaction action {};
    action.sa_handler = on_timer;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the drawing's own system calls carry on
    if (sigaction(timer_signal(), &action, &watch.previous) != 0) {
        watch.period_us = 0;
        return;
    }
    // The signal goes to this thread alone: no other thread (the screen's,
    // for one) has its system calls interrupted.
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = timer_signal();
    event.SIGEV_THREAD_ID_FIELD = static_cast<pid_t>(syscall(SYS_gettid));
    struct itimerspec every {};
    every.it_interval.tv_sec = period_us / 1000000;
    every.it_interval.tv_nsec = period_us % 1000000 * 1000;
    every.it_value = every.it_interval;
    if (timer_create(CLOCK_MONOTONIC, &event, &watch.timer) != 0) {
        sigaction(timer_signal(), &watch.previous, nullptr);
        watch.period_us = 0;  // no timer: the keyboard is asked every time
        return;
    }
    check_due.store(false, std::memory_order_relaxed);
    timer_settime(watch.timer, 0, &every, nullptr);
    watch.timed = true;
}

bool key_watch_waiting(KeyWatch& watch) {
    // A plain load in the common case; a tick that comes between the load
    // and the store below only brings the next check forward.
    const bool due = check_due.load(std::memory_order_relaxed);
    if (watch.period_us <= 0 || !watch.asked || due) {
        if (due) check_due.store(false, std::memory_order_relaxed);
        watch.answer = ask_keyboard(watch);
        watch.asked = true;
    }
    return watch.answer;
}

bool key_watch_poll(KeyWatch& watch) {
    if (watch.period_us > 0 && check_due.load(std::memory_order_relaxed)) {
        check_due.store(false, std::memory_order_relaxed);
        watch.answer = ask_keyboard(watch);
        watch.asked = true;
    }
    return watch.answer;
}

void key_watch_stop(KeyWatch& watch) {
    if (!watch.timed) return;
    // A tick raised before the timer is gone is delivered, to the handler,
    // as this system call returns; only then is the old action put back.
    timer_delete(watch.timer);
    sigaction(timer_signal(), &watch.previous, nullptr);
    watch.timed = false;
}

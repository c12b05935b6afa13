/*
 * Installs one of two handlers for the ending signals. One ends the program at once through
 * end_by_signal, unless an output is committed; the other only records the signal in three
 * atomics. The accessors expose these, so the program can stop its work first and then call
 * end_by_signal itself.
 */
#include "cli/ending_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "files/output_file.h"

namespace {

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written by the handlers, so lock-free: no lock may be held when one runs.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<unsigned>::is_always_lock_free);
std::atomic<bool> stop{false};
std::atomic<int> caught{0};
std::atomic<unsigned> count{0};

extern "C" void end_now(int sig) {
    if (!output_file_any_committed()) end_by_signal(sig);
}

extern "C" void set_stop(int sig) {
    int none = 0;
    // Succeeds only while caught is 0, so SIGINT followed by SIGTERM leaves SIGINT. Set before
    // stop, so that a thread seeing stop also finds the signal.
    caught.compare_exchange_strong(none, sig);
    stop.store(true);
    count.fetch_add(1);
}

}  // namespace

void ending_signals_catch(SignalEnding how) {
    struct sigaction sa {};
    sa.sa_handler = how == SIGNAL_ENDS_NOW ? end_now : set_stop;
    sigemptyset(&sa.sa_mask);
    for (int sig : ENDING_SIGNALS) sigaddset(&sa.sa_mask, sig);
    for (int sig : ENDING_SIGNALS) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
}

const std::atomic<bool>& ending_signals_stop() { return stop; }

int ending_signals_caught() { return caught.load(); }

const std::atomic<unsigned>& ending_signals_count() { return count; }

void end_by_signal(int sig) {
    output_file_remove_temporaries();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    // A handler runs with its own signal blocked; without this, raise would leave it pending and
    // _exit would end the program instead.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the signal has ended the program
}

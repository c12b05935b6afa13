// The signals that end a shell program: SIGINT (Ctrl-C), SIGTERM, SIGHUP
// and SIGQUIT. Whichever way one is caught, the program ends by it in the
// end, so that its caller sees which (the shell's status 128 + its
// number), and no temporary of an output that was not committed is left
// behind (files/output_file.h). One that comes once the output is
// committed finds the work done, and the program ends as it would have.
// SIGXFSZ is ignored: a write past a size limit fails with EFBIG, which
// the program reports.
#pragma once

#include <atomic>

enum SignalEnding {
    SIGNAL_ENDS_NOW,  // the handler removes the temporaries and ends the program
    SIGNAL_STOPS,     // the handler sets the stop; the program ends by the signal once stopped
};

// Catches the four signals as how says, but for any that was ignored when
// the program started (nohup's SIGHUP, a background job's SIGINT), which
// stays ignored. While a handler runs the others wait.
void ending_signals_catch(SignalEnding how);

// SIGNAL_STOPS: set once one of the signals came, for a loop on any thread
// to read; the first one to come is ending_signals_caught().
const std::atomic<bool>& ending_signals_stop();

// The signal that set the stop; 0 while none did.
int ending_signals_caught();

// SIGNAL_STOPS: how many of the signals have come, for an output that
// gives up a write once another comes (OutputOptions::stops).
const std::atomic<unsigned>& ending_signals_count();

// Ends the program by sig, as it would have ended had it not been caught:
// the temporaries removed, its default action restored, the signal
// unblocked and raised. Async-signal-safe.
[[noreturn]] void end_by_signal(int sig);

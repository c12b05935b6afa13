// Runs a program of the project, or a function of the caller, on a
// pseudo-terminal of its own, as a user at a terminal would: the pty is its
// controlling terminal, and by default its standard input and output too.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

struct PtyOptions {
    std::vector<std::string> argv;  // argv[0] is the program's path
    // Run in the child instead of a program when set; what it returns is the
    // child's exit status.
    std::function<int()> run;
    std::string stdin_file;   // answers from this file instead of the pty
    std::string stdout_file;  // standard output to this file instead of the pty
    std::string directory;    // working directory; empty for the caller's own
    // The terminal's type: TERM, with the variables by which a terminal or
    // a multiplexer announces itself removed (TMUX, STY, COLORTERM,
    // TERM_PROGRAM, LC_TERMINAL, VTE_VERSION, KONSOLE_VERSION,
    // KITTY_WINDOW_ID), since the pty is none of them. Empty leaves all of
    // them as the caller's environment has them.
    std::string term = "xterm-256color";
    std::vector<std::string> env;  // NAME=value set, or NAME alone removed
    unsigned short rows = 24;
    unsigned short columns = 80;
};

struct PtySession {
    pid_t pid = -1;
    int master = -1;
    std::string output;             // everything the program wrote to the terminal so far
    std::size_t mark = 0;           // where the next pty_expect starts looking
    int status = -1;                // wait status once the program has ended
    struct termios start_modes {};  // the terminal's modes before the program ran
};

// Starts the program. The terminal starts in the usual cooked mode with echo.
// pid is -1 when no pseudo-terminal could be had.
PtySession pty_start(const PtyOptions& options);

// Waits until text appears in the output after the mark, and moves the mark
// past it. False after timeout_ms, or when the program ended without it.
bool pty_expect(PtySession& session, const std::string& text, int timeout_ms = 10000);

// Reads the terminal until done() holds, for at most timeout_ms, moving
// the mark past what it read; whether done() held in the end.
bool pty_wait_until(PtySession& session, const std::function<bool()>& done, int timeout_ms);

// Reads whatever the program writes for quiet_ms of silence (at most
// timeout_ms in all); returns the output after the mark and moves the mark.
std::string pty_drain(PtySession& session, int quiet_ms = 200, int timeout_ms = 10000);

// Types bytes on the terminal's keyboard.
void pty_send(PtySession& session, const std::string& bytes);

// Types keys once the program reads single keystrokes (its terminal is out
// of canonical mode), so that none is echoed or taken as a line by the
// terminal first. False when the program did not get there in time.
bool pty_send_key(PtySession& session, const std::string& keys, int timeout_ms = 10000);

// Waits for the program to end, reading its output; the wait status, or -1
// when it did not end in time (it is then killed).
int pty_wait(PtySession& session, int timeout_ms = 10000);

// The terminal's modes as the program left them.
struct termios pty_modes(const PtySession& session);

// Closes the terminal and reaps the program, killing it if need be.
void pty_close(PtySession& session);

// The modes that a well-behaved program must give back, as comparable text.
std::string describe_modes(const struct termios& modes);

/*
 * Starts a child on a new pseudo-terminal and drives it from the master side. Output is appended
 * to the session's output by one reader, read_some, while the mark separates what the caller has
 * already consumed from what is new. The waiting functions keep reading as they wait, since a
 * program that fills the terminal's buffer would block. The child's end is recorded once, in
 * status, by reap.
 */
#include "testing/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The monotonic clock, so that setting the system's time does not stretch or cut a deadline.
long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Reads what the master has within timeout_ms; false once the program's
// side is closed.
bool read_some(PtySession& s, int timeout_ms) {
    struct pollfd p {
        s.master, POLLIN, 0
    };
    int r = poll(&p, 1, timeout_ms);
    // A timeout is not the end: true means only that the terminal may still have more to give.
    if (r <= 0) return true;
    char buffer[65536];
    ssize_t n = read(s.master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;  // EIO: every slave descriptor is closed
    s.output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// waitpid can report a child only once, so the status is kept and later calls answer from it. With
// WNOHANG it returns false while the child runs; with 0 it blocks until the child ends.
bool reap(PtySession& s, int options) {
    if (s.status != -1) return true;
    if (s.pid <= 0) return false;
    int status = 0;
    pid_t r = waitpid(s.pid, &status, options);
    if (r == s.pid) {
        s.status = status;
        return true;
    }
    return false;
}

}  // namespace

PtySession pty_start(const PtyOptions& options) {
    PtySession s;
    struct winsize size {};
    size.ws_row = options.rows;
    size.ws_col = options.columns;
    struct termios modes {};
    // Gives every field a defined start; the flags below are then set outright, so the terminal
    // does not depend on the one the tests run in.
    cfmakeraw(&modes);
    modes.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_cflag = CS8 | CREAD;
    modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    modes.c_cc[VINTR] = 3;
    modes.c_cc[VQUIT] = 28;
    modes.c_cc[VERASE] = 127;
    modes.c_cc[VKILL] = 21;
    modes.c_cc[VEOF] = 4;
    modes.c_cc[VSUSP] = 26;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    cfsetispeed(&modes, B38400);
    cfsetospeed(&modes, B38400);
    std::fflush(nullptr);  // nothing buffered is written twice, by the child too
    int slave = -1;
    if (openpty(&s.master, &slave, nullptr, &modes, &size) < 0) return s;
    // Taken before the program runs: once it has, it may have changed them.
    tcgetattr(slave, &s.start_modes);
    pid_t pid = fork();
    if (pid < 0) {
        close(slave);
        close(s.master);
        s.master = -1;
        return s;
    }
    if (pid == 0) {
        close(s.master);
        // Makes a new session with the slave as controlling terminal and as descriptors 0, 1 and
        // 2. The redirections below must come after it, or it would undo them.
        if (login_tty(slave) != 0) _exit(126);
        // Done before the files are opened, so relative stdin_file and stdout_file paths, and a
        // relative argv[0], start from this directory.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        if (!options.stdin_file.empty()) {
            int fd = open(options.stdin_file.c_str(), O_RDONLY);
            if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
            close(fd);
        }
        if (!options.stdout_file.empty()) {
            int fd = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
            close(fd);
        }
        if (!options.term.empty()) {
            setenv("TERM", options.term.c_str(), 1);
            for (const char* name : {"TMUX", "STY", "COLORTERM", "TERM_PROGRAM", "LC_TERMINAL",
                                     "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID"}) {
                unsetenv(name);
            }
        }
        // Applied after term, so an entry such as TERM=dumb wins over it.
        for (const std::string& e : options.env) {
            if (e.find('=') == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                // putenv keeps the pointer itself, so the string must be a copy that stays
                // allocated.
                putenv(strdup(e.c_str()));
            }
        }
        // Ignored signals stay ignored across execv; the program must not inherit that from
        // whatever started the tests.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        if (options.run) {
            int status = options.run();
            std::fflush(nullptr);
            _exit(status);
        }
        std::vector<char*> argv;
        for (const std::string& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's copy open, the master would not report the program's side as closed.
    close(slave);
    s.pid = pid;
    return s;
}

bool pty_expect(PtySession& s, const std::string& text, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    for (;;) {
        std::size_t at = s.output.find(text, s.mark);
        if (at != std::string::npos) {
            // Text before the match is skipped as well, so a later call finds only what comes
            // after this match.
            s.mark = at + text.size();
            return true;
        }
        long left = deadline - now_ms();
        if (left <= 0) return false;
        // Waits at most 50 ms at a time, so the deadline is looked at again even when nothing
        // arrives.
        if (!read_some(s, static_cast<int>(left < 50 ? left : 50))) {
            at = s.output.find(text, s.mark);
            if (at == std::string::npos) return false;
            s.mark = at + text.size();
            return true;
        }
    }
}

std::string pty_drain(PtySession& s, int quiet_ms, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    std::size_t seen = s.output.size();
    long quiet_since = now_ms();
    while (now_ms() < deadline) {
        if (!read_some(s, 20)) break;
        // Any new output restarts the silence: with quiet_ms 200, a program that writes every 100
        // ms is read until timeout_ms.
        if (s.output.size() != seen) {
            seen = s.output.size();
            quiet_since = now_ms();
        } else if (now_ms() - quiet_since >= quiet_ms) {
            break;
        }
    }
    std::string out = s.output.substr(s.mark);
    s.mark = s.output.size();
    return out;
}

bool pty_wait_until(PtySession& s, const std::function<bool()>& done, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (done()) return true;
        // Each turn reads for about 20 ms, which also paces the calls of done().
        pty_drain(s, 20, 20);
    }
    return done();
}

void pty_send(PtySession& s, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        // write may take only part of the bytes, so the rest is offered again.
        ssize_t w = write(s.master, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

bool pty_send_key(PtySession& s, const std::string& keys, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    // The modes are polled, and reading between the looks keeps the program from blocking on its
    // output before it changes them.
    while ((pty_modes(s).c_lflag & ICANON) != 0) {
        if (now_ms() >= deadline || !read_some(s, 1)) return false;
    }
    pty_send(s, keys);
    return true;
}

int pty_wait(PtySession& s, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    while (!reap(s, WNOHANG)) {
        if (now_ms() >= deadline) {
            // The blocking reap leaves no zombie. It also records the status of the kill in the
            // session, although -1 is returned here.
            kill(s.pid, SIGKILL);
            reap(s, 0);
            return -1;
        }
        if (!read_some(s, 20)) {
            // The program closed the terminal; it is ending.
            struct timespec pause {
                0, 5000000
            };
            nanosleep(&pause, nullptr);
        }
    }
    // The program may have written its last output just before it ended; what the terminal still
    // holds is collected without waiting.
    while (read_some(s, 0) && s.master >= 0) {
        struct pollfd p {
            s.master, POLLIN, 0
        };
        if (poll(&p, 1, 0) <= 0) break;
    }
    return s.status;
}

struct termios pty_modes(const PtySession& s) {
    struct termios modes {};
    // On Linux the master reports the modes of the slave side, so this works although the parent
    // has closed its slave descriptor.
    tcgetattr(s.master, &modes);
    return modes;
}

void pty_close(PtySession& s) {
    // reap is tried first so that a child already waited for gets no signal: its pid may by then
    // belong to another process.
    if (s.pid > 0 && !reap(s, WNOHANG)) {
        kill(s.pid, SIGKILL);
        reap(s, 0);
    }
    if (s.master >= 0) close(s.master);
    // Marks the descriptor as closed, so a second call does not close a number that has since been
    // reused.
    s.master = -1;
}

// The flags are in octal. Of the control characters only VMIN and VTIME are included, so a change
// to another, such as VINTR, does not show.
std::string describe_modes(const struct termios& m) {
    char text[160];
    std::snprintf(text, sizeof text, "iflag %o oflag %o cflag %o lflag %o min %d time %d",
                  m.c_iflag, m.c_oflag, m.c_cflag, m.c_lflag, m.c_cc[VMIN], m.c_cc[VTIME]);
    return text;
}

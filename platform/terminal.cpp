#include "platform/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

int tty = -2;  // -2: not tried yet; -1: no terminal
struct termios saved_modes;
std::atomic<bool> modes_changed{false};

// Restore bytes: written by the main thread, read by signal handlers. The
// length is cleared while the buffer is rewritten, so a handler never sees
// a half-written sequence.
constexpr std::size_t RESTORE_CAPACITY = 256;
char restore_bytes[RESTORE_CAPACITY];
std::atomic<std::size_t> restore_length{0};

// Signals that end the program: the terminal is given back, then the signal
// is raised again with its default action, so that the exit status (and
// the shell's reaction to it) is that of the signal.
constexpr int FATAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    terminal_restore();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    errno = saved_errno;  // reached only for a signal whose default is ignored
}

void install_handlers() {
    for (int sig : FATAL_SIGNALS) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal that the shell told us to ignore (nohup, a background
        // job's SIGINT) stays ignored.
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
    std::atexit(terminal_restore);
}

bool terminal_addressable() {
    const char* term = std::getenv("TERM");
    return !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

}  // namespace

int terminal_fd() {
    if (tty != -2) return tty;
    tty = -1;
    if (!terminal_addressable()) return tty;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return tty;
    if (tcgetattr(fd, &saved_modes) != 0) {
        close(fd);
        return tty;
    }
    tty = fd;
    install_handlers();
    return tty;
}

void terminal_set_key_mode(bool on) {
    if (terminal_fd() < 0) return;
    if (!on) {
        if (modes_changed.exchange(false)) tcsetattr(tty, TCSANOW, &saved_modes);
        return;
    }
    struct termios keys = saved_modes;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_lflag |= ISIG;
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    modes_changed = true;
    tcsetattr(tty, TCSANOW, &keys);
}

void terminal_set_restore_bytes(const char* bytes, std::size_t length) {
    if (length > RESTORE_CAPACITY) length = RESTORE_CAPACITY;
    restore_length = 0;
    std::memcpy(restore_bytes, bytes, length);
    restore_length = length;
}

void terminal_restore() {
    if (tty < 0) return;
    std::size_t n = restore_length.exchange(0);
    if (n > 0) write_all(tty, restore_bytes, n);
    if (modes_changed.exchange(false)) tcsetattr(tty, TCSANOW, &saved_modes);
}

bool terminal_write(const void* bytes, std::size_t length) {
    if (terminal_fd() < 0) return false;
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t w = write(tty, p, length);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        length -= static_cast<std::size_t>(w);
    }
    return true;
}

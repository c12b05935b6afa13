#include "terminal/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

int tty = -2;  // -2: not tried yet; -1: no terminal
struct termios saved_modes;
struct termios key_modes;  // derived from saved_modes when the terminal opens
std::atomic<bool> modes_changed{false};

// The frame gate (see terminal_write_frame).
std::atomic<bool> frames_allowed{false};
std::atomic<bool> frame_writing{false};

std::atomic<int> wake_fd{-1};
std::atomic<unsigned> stop_count{0};
std::atomic<unsigned> continue_count{0};
std::atomic<unsigned> resize_count{0};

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

// Forbids frames and waits until none is being written: at most about a
// second, in case the terminal stopped reading.
void hold_frames() {
    frames_allowed = false;
    for (int i = 0; frame_writing && i < 1000; ++i) {
        struct timespec pause {
            0, 1000000
        };
        nanosleep(&pause, nullptr);
    }
}

void wake() {
    int fd = wake_fd;
    if (fd < 0) return;
    char byte = 1;
    ssize_t ignored = write(fd, &byte, 1);  // a full pipe has its wake-up already
    (void)ignored;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

// Ctrl-Z: give the terminal back, stop for real, and on continuing put the
// key mode back; the screen re-enters graphics mode when it sees the count.
void on_stop_signal(int sig) {
    int saved_errno = errno;
    hold_frames();
    bool keys_on = modes_changed;
    std::size_t n = restore_length;
    if (tty >= 0 && n > 0) write_all(tty, restore_bytes, n);
    if (tty >= 0 && keys_on) tcsetattr(tty, TCSANOW, &saved_modes);
    install(sig, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);  // stops here until SIGCONT
    sigprocmask(SIG_BLOCK, &set, nullptr);
    install(sig, on_stop_signal, SA_RESTART);
    if (tty >= 0 && modes_changed) tcsetattr(tty, TCSANOW, &key_modes);
    ++stop_count;
    wake();
    errno = saved_errno;
}

// Continued, after any stop: counted only; after a stop that was not ours
// (SIGSTOP) the shell may have changed the modes, which the screen puts
// back with terminal_reapply_modes.
void on_continue_signal(int) {
    int saved_errno = errno;
    ++continue_count;
    wake();
    errno = saved_errno;
}

void on_resize_signal(int) {
    int saved_errno = errno;
    ++resize_count;
    wake();
    errno = saved_errno;
}

std::atomic<void (*)()> ending_hook{nullptr};

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    void (*hook)() = ending_hook.load();
    if (hook != nullptr) hook();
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
    struct sigaction old {};
    sigaction(SIGTSTP, nullptr, &old);
    if (old.sa_handler != SIG_IGN) install(SIGTSTP, on_stop_signal, SA_RESTART);
    // Interrupted reads of standard input (the answers) carry on.
    install(SIGCONT, on_continue_signal, SA_RESTART);
    install(SIGWINCH, on_resize_signal, SA_RESTART);
    std::atexit(terminal_restore);
}

}  // namespace

int terminal_fd() {
    if (tty != -2) return tty;
    tty = -1;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return tty;
    if (tcgetattr(fd, &saved_modes) != 0) {
        close(fd);
        return tty;
    }
    tty = fd;
    key_modes = saved_modes;
    key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_modes.c_lflag |= ISIG;
    key_modes.c_cc[VMIN] = 1;
    key_modes.c_cc[VTIME] = 0;
    install_handlers();
    return tty;
}

void terminal_set_ending_hook(void (*hook)()) { ending_hook.store(hook); }

bool terminal_is_standard_input() {
    static int answer = -1;  // -1: not looked at yet
    if (answer < 0) {
        // The descriptor of /dev/tty names that device, not the terminal
        // behind it; a terminal is the controlling terminal of one session
        // only, so the session tells.
        pid_t session = getsid(0);
        answer = terminal_fd() >= 0 && isatty(STDIN_FILENO) && session > 0 &&
                 tcgetsid(STDIN_FILENO) == session;
    }
    return answer == 1;
}

bool terminal_saved_modes(struct termios& modes) {
    if (terminal_fd() < 0) return false;
    modes = saved_modes;
    return true;
}

void terminal_set_key_mode(bool on) {
    if (terminal_fd() < 0) return;
    if (!on) {
        if (modes_changed.exchange(false)) tcsetattr(tty, TCSANOW, &saved_modes);
        return;
    }
    modes_changed = true;
    tcsetattr(tty, TCSANOW, &key_modes);
}

bool terminal_in_key_mode() { return modes_changed; }

void terminal_reapply_modes() {
    if (tty >= 0 && modes_changed) tcsetattr(tty, TCSANOW, &key_modes);
}

void terminal_set_restore_bytes(const char* bytes, std::size_t length) {
    if (length > RESTORE_CAPACITY) length = RESTORE_CAPACITY;
    restore_length = 0;
    std::memcpy(restore_bytes, bytes, length);
    restore_length = length;
}

void terminal_restore() {
    if (tty < 0) return;
    hold_frames();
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

bool terminal_write_frame(const void* bytes, std::size_t length) {
    if (tty < 0) return false;
    // Set before looking at the gate: a signal handler that closes the gate
    // either is seen here or sees this and waits.
    frame_writing = true;
    bool written = false;
    if (frames_allowed) written = terminal_write(bytes, length);
    frame_writing = false;
    return written;
}

void terminal_allow_frames(bool on) { frames_allowed = on; }

void terminal_set_wake_fd(int fd) { wake_fd = fd; }

unsigned terminal_stop_count() { return stop_count; }

unsigned terminal_continue_count() { return continue_count; }

unsigned terminal_resize_count() { return resize_count; }

bool terminal_window_size(int& columns, int& rows, int& pixel_width, int& pixel_height) {
    if (terminal_fd() < 0) return false;
    struct winsize size {};
    if (ioctl(tty, TIOCGWINSZ, &size) != 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    pixel_width = size.ws_xpixel;
    pixel_height = size.ws_ypixel;
    return true;
}

#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

// Keys read from the terminal but not yet taken by the program.
struct TerminalKeys final : KeySource {
    std::deque<unsigned char> pending;
    bool ended = false;

    // Reads what the terminal has, waiting up to timeout_ms (-1: for ever).
    // The terminal must be in key mode.
    void fill(int timeout_ms) {
        int fd = terminal_fd();
        if (fd < 0) {
            ended = true;
            return;
        }
        struct pollfd p {
            fd, POLLIN, 0
        };
        int r = poll(&p, 1, timeout_ms);
        if (r < 0) return;  // interrupted: the caller looks again
        if (r == 0) return;
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
        unsigned char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            ended = true;
            return;
        }
        screen_filter_input(buffer, static_cast<std::size_t>(n), pending);
    }

    int read(bool echo) override {
        if (ended) return KEY_NONE;
        bool graphics = screen_in_graphics();
        if (!graphics) terminal_set_key_mode(true);
        screen_before_key_wait();
        while (pending.empty() && !ended) {
            fill(-1);
            screen_service();
        }
        if (!graphics) terminal_set_key_mode(false);
        if (pending.empty()) return KEY_NONE;
        int key = pending.front();
        pending.pop_front();
        if (echo) echo_key(key);
        return key;
    }

    void put_char(char c) override {
        std::fflush(stdout);
        if (!terminal_write(&c, 1)) {
            std::fputc(c, stdout);
            std::fflush(stdout);
        }
    }

    // Only printable keys are shown; a control code would act on the
    // terminal instead.
    void echo_key(int key) {
        if (key >= 0x20 && key < 0x7F) put_char(static_cast<char>(key));
    }

    bool waiting() override {
        if (!pending.empty()) return true;
        if (ended) return false;
        bool graphics = screen_in_graphics();
        if (!graphics) terminal_set_key_mode(true);
        fill(0);
        if (!graphics) terminal_set_key_mode(false);
        return !pending.empty();
    }
};

TerminalKeys terminal_keys;
KeySource* source = &terminal_keys;

}  // namespace

int key_read() { return source->read(false); }

int key_read_echo() { return source->read(true); }

bool key_waiting() { return source->waiting(); }

void console_put_char(char c) { source->put_char(c); }

bool key_collect(int timeout_ms) {
    if (!terminal_keys.ended) terminal_keys.fill(timeout_ms);
    // Also when nothing came: what the screen held back may be keys.
    screen_filter_input(nullptr, 0, terminal_keys.pending);
    return !terminal_keys.ended;
}

int key_fold(int key) { return (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key; }

bool keys_from_terminal() { return source == &terminal_keys; }

KeySource* key_source_install(KeySource* next) {
    KeySource* previous = source;
    source = next != nullptr ? next : &terminal_keys;
    return previous == &terminal_keys ? nullptr : previous;
}

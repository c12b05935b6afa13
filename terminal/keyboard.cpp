#include "terminal/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>

#include "terminal/terminal.h"

namespace {

KeyboardHooks* hooks = nullptr;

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
        if (hooks != nullptr) {
            hooks->filter_input(buffer, static_cast<std::size_t>(n), pending);
        } else {
            pending.insert(pending.end(), buffer, buffer + n);
        }
    }

    // Key mode for one read or test, unless it is on already (for the whole
    // of graphics mode).
    static bool key_mode_for_a_moment() {
        if (terminal_in_key_mode()) return false;
        terminal_set_key_mode(true);
        return true;
    }

    int read(bool echo) override {
        if (ended) return KEY_NONE;
        const bool moment = key_mode_for_a_moment();
        if (hooks != nullptr) hooks->before_wait();
        unsigned continues = terminal_continue_count();
        while (pending.empty() && !ended) {
            fill(-1);
            // Continued after a stop that was not ours: the shell may have
            // changed the modes meanwhile.
            if (continues != terminal_continue_count()) {
                continues = terminal_continue_count();
                terminal_reapply_modes();
            }
            if (hooks != nullptr) hooks->after_wake();
        }
        if (moment) terminal_set_key_mode(false);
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
        const bool moment = key_mode_for_a_moment();
        fill(0);
        if (moment) terminal_set_key_mode(false);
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
    // Also when nothing came: what the filter held back may be keys.
    if (hooks != nullptr) hooks->filter_input(nullptr, 0, terminal_keys.pending);
    return !terminal_keys.ended;
}

int key_fold(int key) { return (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key; }

KeyboardHooks* keyboard_set_hooks(KeyboardHooks* next) {
    KeyboardHooks* previous = hooks;
    hooks = next;
    return previous;
}

bool keys_from_terminal() { return source == &terminal_keys; }

KeySource* key_source_install(KeySource* next) {
    KeySource* previous = source;
    source = next != nullptr ? next : &terminal_keys;
    return previous == &terminal_keys ? nullptr : previous;
}

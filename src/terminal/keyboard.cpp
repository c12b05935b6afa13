#include "terminal/keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>

#include "terminal/terminal.h"
#include "terminal/typed_line.h"

namespace {

unsigned long keys_taken = 0;

// The most that one look at typed-ahead input reads, so that a stream that
// never pauses cannot keep a key read from returning.
constexpr std::size_t MOST_READ_AHEAD = 65536;

// Keys read from the terminal but not yet taken by the program.
struct TerminalKeys final : KeySource {
    std::deque<unsigned char> pending;
    // How many of the first pending bytes the terminal showed as they were
    // typed (in its line mode, with echo), and how many such bytes still
    // wait in the terminal, unread.
    std::size_t shown = 0;
    std::size_t shown_unread = 0;
    bool ended = false;
    // Takes the terminal's replies out of the input before it becomes keys.
    ReplyFilter replies;

    // Reads what the terminal has, waiting up to timeout_ms (-1: for ever).
    // The terminal must be in key mode. Whether anything was read.
    bool fill(int timeout_ms) {
        int fd = terminal_fd();
        if (fd < 0) {
            ended = true;
            return false;
        }
        struct pollfd p {
            fd, POLLIN, 0
        };
        int r = poll(&p, 1, timeout_ms);
        if (r < 0) return false;  // interrupted: the caller looks again
        if (r == 0) return false;
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
        unsigned char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        if (n <= 0) {
            ended = true;
            return false;
        }
        const std::size_t before = pending.size();
        reply_filter_input(replies, buffer, static_cast<std::size_t>(n), pending);
        // Shown bytes come first; they count only while every byte before
        // them was shown too.
        const std::size_t was_shown = std::min(shown_unread, static_cast<std::size_t>(n));
        shown_unread -= was_shown;
        if (shown == before) shown += std::min(was_shown, pending.size() - before);
        return true;
    }

    // Key mode for one read or test, unless it is on already (for the whole
    // of graphics mode). What the terminal holds at that moment was typed
    // in its line mode, and shown if that mode echoes.
    bool key_mode_for_a_moment() {
        if (terminal_in_key_mode()) return false;
        terminal_set_key_mode(true);
        struct termios modes {};
        int waiting_bytes = 0;
        shown_unread = 0;
        if (terminal_saved_modes(modes) && (modes.c_lflag & ECHO) != 0 &&
            ioctl(terminal_fd(), FIONREAD, &waiting_bytes) == 0 && waiting_bytes > 0) {
            shown_unread = static_cast<std::size_t>(waiting_bytes);
        }
        return true;
    }

    // Back to the line mode after a moment of key mode. What was typed
    // with the key is read first: left to the line mode, it would come out
    // of the terminal as one line, whatever lines it holds.
    void end_moment() {
        std::size_t before = pending.size();
        while (!ended && pending.size() - before < MOST_READ_AHEAD && fill(0)) {
        }
        terminal_set_key_mode(false);
    }

    int take() {
        int key = pending.front();
        pending.pop_front();
        if (shown > 0) --shown;
        return key;
    }

    int read(bool echo) override {
        if (ended && pending.empty()) return KEY_NONE;
        if (pending.empty()) {
            const bool moment = key_mode_for_a_moment();
            unsigned continues = terminal_continue_count();
            while (pending.empty() && !ended) {
                fill(-1);
                // Continued after a stop that was not ours: the shell may have
                // changed the modes meanwhile.
                if (continues != terminal_continue_count()) {
                    continues = terminal_continue_count();
                    terminal_reapply_modes();
                }
            }
            if (moment) end_moment();
        }
        if (pending.empty()) return KEY_NONE;
        int key = take();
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
        if (moment) end_moment();
        return !pending.empty();
    }
};

TerminalKeys terminal_keys;
KeySource* source = &terminal_keys;

}  // namespace

int key_read() {
    ++keys_taken;
    return source->read(false);
}

int key_read_echo() {
    ++keys_taken;
    return source->read(true);
}

bool key_waiting() { return source->waiting(); }

void console_put_char(char c) { source->put_char(c); }

unsigned long key_reads() { return keys_taken; }

std::string key_take_typed_line(std::size_t& shown) {
    TerminalKeys& keys = terminal_keys;
    struct termios modes {};
    terminal_saved_modes(modes);
    const std::size_t shown_before = keys.shown;
    std::string line;
    while (!keys.pending.empty()) {
        const unsigned char byte = keys.pending.front();
        line.push_back(static_cast<char>(byte));
        keys.take();
        if (typed_line_ends(byte, modes)) break;
    }
    shown = std::min(shown_before, line.size());
    return line;
}

void key_unread(const char* bytes, std::size_t length) {
    TerminalKeys& keys = terminal_keys;
    keys.pending.insert(keys.pending.begin(), bytes, bytes + length);
    keys.shown = 0;
}

TerminalReplies key_query_terminal(const std::string& query, long wait_ms) {
    TerminalKeys& keys = terminal_keys;
    ReplyFilter& filter = keys.replies;
    filter.expecting = true;
    filter.replies = TerminalReplies{};
    terminal_write(query.data(), query.size());
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (filter.expecting && !keys.ended) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long spent_ms =
            (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (spent_ms >= wait_ms) break;
        keys.fill(static_cast<int>(wait_ms - spent_ms));
    }
    filter.expecting = false;
    if (!keys.ended) keys.fill(0);
    // What the filter held back, once no reply is expected, is keys.
    reply_filter_input(filter, nullptr, 0, keys.pending);
    return filter.replies;
}

int key_fold(int key) { return (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key; }

bool keys_from_terminal() { return source == &terminal_keys; }

KeySource* key_source_install(KeySource* next) {
    KeySource* previous = source;
    source = next != nullptr ? next : &terminal_keys;
    return previous == &terminal_keys ? nullptr : previous;
}

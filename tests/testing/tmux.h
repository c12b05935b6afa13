// Programs driven in tmux, for the tests that look at a real terminal's
// screen: a server of the test's own, a shell command's output, and a
// wait for what the panes show.
#pragma once

#include <functional>
#include <string>

#include "testing/temp_dir.h"

// What a shell command prints on standard output (its errors go where the
// command sends them).
std::string shell_output(const std::string& command);

// Looks again every 50 ms until done says yes, for at most 10 s.
bool wait_until(const std::function<bool()>& done);

// A tmux server of the test's own, its socket in a fresh directory. The
// server is killed when the test ends, however it ends, before the
// directory goes.
struct Tmux {
    const TempDir dir;
    const std::string socket = dir.file("tmux");

    Tmux() = default;
    ~Tmux() { (*this)("kill-server"); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Runs tmux on the server with these arguments; what it prints.
    std::string operator()(const std::string& arguments) const {
        // The server's panes inherit its environment: where the tests
        // run inside GNU screen, STY would say that the panes are screen's.
        return shell_output("env -u STY tmux -S '" + socket + "' " + arguments + " 2>/dev/null");
    }
};

/*
 * Collects a command's piped output and polls a condition, both blocking the calling thread.
 */
#include "testing/tmux.h"

#include <time.h>

#include <cstdio>

std::string shell_output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // A failed start gives the same empty string as a silent command.
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        struct timespec pause {
            0, 50000000
        };
        nanosleep(&pause, nullptr);
    }
    // The loop ends on a pause, so look once more after it.
    return done();
}

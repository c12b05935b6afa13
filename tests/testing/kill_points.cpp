#include "testing/kill_points.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int UNTRACEABLE = 126;

bool wait_for(pid_t pid, int& status) {
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// One run, killed at the n-th system-call stop. 1 when it was killed, 0 when
// fn ended first, -1 when the child could not be traced.
int run_killed_at(const std::function<void()>& fn, int n) {
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(UNTRACEABLE);
        raise(SIGSTOP);
        fn();
        _exit(0);
    }
    int status = 0;
    if (!wait_for(pid, status)) return -1;
    if (!WIFSTOPPED(status)) return -1;
    // The child dies with its tracer, should the test end first.
    const intptr_t options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL;
    if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(options)) != 0) {
        kill(pid, SIGKILL);
        wait_for(pid, status);
        return -1;
    }
    int stops = 0;
    intptr_t passed_on = 0;  // a signal of the child's own goes on to it
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(passed_on));
        passed_on = 0;
        if (!wait_for(pid, status)) return -1;
        if (WIFEXITED(status) || WIFSIGNALED(status)) return 0;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            passed_on = WSTOPSIG(status);
            continue;
        }
        if (++stops == n) {
            kill(pid, SIGKILL);
            wait_for(pid, status);
            return 1;
        }
    }
}

}  // namespace

int kill_at_each_system_call(const std::function<void()>& fn,
                             const std::function<void(int)>& after) {
    for (int n = 1;; ++n) {
        const int killed = run_killed_at(fn, n);
        if (killed < 0) return -1;
        if (killed == 0) return n - 1;
        after(n);
    }
}

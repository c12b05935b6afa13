/*
 * Forks a child whose output and error go into two pipes, and gathers both texts and the wait
 * status in the parent. run_without_terminal passes it a function that replaces the child with a
 * program, and run_program reduces the wait status to an exit status. The parent reads both pipes
 * to their end before it waits for the child.
 */
#include "testing/no_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

ChildRun in_child_without_terminal(const std::function<int()>& fn) {
    ChildRun run;
    int out[2], err[2];
    if (pipe(out) != 0) return run;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    std::fflush(nullptr);  // nothing buffered is written twice, by the child too
    pid_t pid = fork();
    if (pid == 0) {
        // A new session has no controlling terminal, so opening /dev/tty fails in the child too.
        setsid();
        int null = open("/dev/null", O_RDONLY);
        if (null < 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
        for (int fd : {null, out[0], out[1], err[0], err[1]}) close(fd);
        int status = fn();
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors inherited from the parent; it does
        // not flush stdio either, hence the fflush before it.
        _exit(status);
    }
    // While the parent held a write end, read would never report end of file and the loop below
    // would not finish.
    close(out[1]);
    close(err[1]);
    // Both pipes are read as they fill, so that neither blocks the child.
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    while (pid > 0 && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // poll ignores a negative descriptor, so a finished stream drops out while the
                // other is still read.
                fds[i].fd = -1;
            } else {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (pid < 0) return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return run;
    }
    run.status = status;
    return run;
}

ChildRun run_without_terminal(const std::vector<std::string>& argv, const std::string& stdin_file) {
    return in_child_without_terminal([&argv, &stdin_file] {
        if (!stdin_file.empty()) {
            const int fd = open(stdin_file.c_str(), O_RDONLY);
            // This runs in the child, so the value returned becomes its exit status.
            if (fd < 0 || dup2(fd, 0) < 0) return 126;
            close(fd);
        }
        std::vector<char*> words;
        for (const std::string& a : argv) words.push_back(const_cast<char*>(a.c_str()));
        words.push_back(nullptr);
        // Returns only when the program could not be started.
        execv(words[0], words.data());
        return 127;
    });
}

ProgramOutcome run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& stdin_file) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const ChildRun r = run_without_terminal(argv, stdin_file);
    // A child ended by a signal gives -1, and so does the initial status of -1, which does not
    // count as an exit.
    return {WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, r.out, r.err};
}

#include "files/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/devices.h"
#include "testing/temp_dir.h"

namespace {

// Bytes that show where each one belongs: a byte lost or repeated moves
// every one after it.
std::vector<uint8_t> counted_bytes(std::size_t length) {
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

extern "C" void note_signal(int) {}

// A writer many times the pipe's size, interrupted by a signal before
// every read of its reader: each write is cut short or fails with EINTR,
// and the reader still gets every byte once, in order.
TEST(WriteAll, SignalsAndShortWritesLoseNoByte) {
    const std::vector<uint8_t> bytes = counted_bytes(4 << 20);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // The child takes the signal only once its handler is there.
    sigset_t usr1, old;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &old), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        struct sigaction sa {};
        sa.sa_handler = note_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: an interrupted write returns
        sigaction(SIGUSR1, &sa, nullptr);
        sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
        _exit(write_all(p[1], bytes.data(), bytes.size()) ? 0 : 1);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_GT(pid, 0);
    close(p[1]);
    std::vector<uint8_t> got;
    for (;;) {
        kill(pid, SIGUSR1);
        uint8_t buffer[4096];
        const ssize_t n = read(p[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    close(p[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(got == bytes) << got.size() << " bytes of " << bytes.size();
}

TEST(WriteAll, AFailureSaysWhy) {
    TempDir dir;
    const int full = open(full_device(dir).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const std::vector<uint8_t> bytes = counted_bytes(100);
    const struct {
        const char* what;
        int fd;
        std::size_t length;
        bool written;
        int error;
    } cases[] = {
        {"a full device", full, bytes.size(), false, ENOSPC},
        {"no descriptor", -1, bytes.size(), false, EBADF},
        // Nothing to write is no write at all.
        {"nothing to no descriptor", -1, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_EQ(write_all(c.fd, bytes.data(), c.length), c.written);
        EXPECT_EQ(errno, c.error);
    }
    close(full);
}

}  // namespace

// The device nodes that the tests make for themselves.
#include "testing/devices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "testing/byte_file.h"

namespace {

// fputs succeeds because five bytes fit in the stream's buffer; the device is first written to by
// fflush, and that is where ENOSPC shows.
TEST(FullDevice, TakesTheWriteAndFailsTheFlush) {
    const TempDir dir;
    const std::string full = full_device(dir);
    // Root makes its own, in the test's directory.
    if (geteuid() == 0) {
        EXPECT_EQ(full, dir.file("full"));
    }
    std::FILE* f = std::fopen(full.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(std::fputs("bytes", f), 0);
    // Cleared so that the value checked below can only come from the flush.
    errno = 0;
    EXPECT_NE(std::fflush(f), 0);
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(f);
}

TEST(NullDevice, TakesEveryWriteAndKeepsNothing) {
    const TempDir dir;
    const std::string null = null_device(dir);
    if (geteuid() == 0) {
        EXPECT_EQ(null, dir.file("null"));
    }
    std::FILE* f = std::fopen(null.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(std::fputs("bytes", f), 0);
    EXPECT_EQ(std::fflush(f), 0);
    std::fclose(f);
    // The null device reads as end of file at once; an ordinary file in its place would have kept
    // the five bytes.
    EXPECT_EQ(read_bytes(null).size(), 0u);
}

}  // namespace

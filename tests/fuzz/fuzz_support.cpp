/*
 * Backs inputs and captured standard output with memfd files, and aborts on any failed system call
 * that would leave them wrong.
 */
#include "fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

MemoryFile memory_file_make(const char* name) {
    MemoryFile file;
    file.fd = memfd_create(name, MFD_CLOEXEC);
    if (file.fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    file.path = "/proc/self/fd/" + std::to_string(file.fd);
    return file;
}

void memory_file_fill(const MemoryFile& file, const uint8_t* bytes, std::size_t size) {
    // Emptied first, so a shorter input keeps no tail of a longer one before it.
    if (ftruncate(file.fd, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t w = pwrite(file.fd, bytes + done, size - done, static_cast<off_t>(done));
        if (w <= 0) std::abort();
        done += static_cast<std::size_t>(w);
    }
}

namespace {

int output_fd = -1;

}  // namespace

void standard_output_to_memory() {
    // Text already buffered still goes to the old output.
    std::fflush(stdout);
    output_fd = memory_file_make("standard output").fd;
    if (dup2(output_fd, STDOUT_FILENO) < 0) std::abort();
}

void standard_output_discard() {
    std::fflush(stdout);
    // Truncating leaves the offset where it was; without the seek, the next write would follow a
    // gap of zeros.
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) std::abort();
}

void fuzz_fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: the check failed: %s\n", file, line, what);
    std::abort();
}

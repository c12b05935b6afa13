/*
 * Loops over write() until nothing is left, moving past the bytes each call took.
 */
#include "files/write_all.h"

#include <unistd.h>

#include <cerrno>

bool write_all(int fd, const void* bytes, std::size_t length) {
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t w = write(fd, p, length);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        // Without this check, a write taking nothing would repeat forever.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        length -= static_cast<std::size_t>(w);
    }
    return true;
}

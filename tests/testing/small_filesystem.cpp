#include "testing/small_filesystem.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>

ChildRun in_small_filesystem(const std::string& folder, std::size_t size,
                             const std::function<int()>& fn) {
    return in_child_without_terminal([&] {
        // The mount is private to this child: no mount of the machine's
        // sees it, and it ends with the child.
        const std::string options = "size=" + std::to_string(size) + ",mode=0755";
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                  options.c_str()) != 0) {
            return NO_SMALL_FILESYSTEM;
        }
        return fn();
    });
}

bool fill_filesystem(const std::string& folder) {
    const std::string name = folder + "/filler";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    static const char block[4096] = {};
    // Whole blocks first, then single bytes into the last partly used one.
    for (std::size_t size = sizeof block; size > 0; size = size > 1 ? size / 2 : 0) {
        for (;;) {
            const ssize_t w = write(fd, block, size);
            if (w < 0 && errno == EINTR) continue;
            if (w > 0) continue;
            if (w < 0 && errno != ENOSPC) {
                close(fd);
                return false;
            }
            break;
        }
    }
    return close(fd) == 0;
}

#include "testing/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

namespace {

// A character device of these numbers in dir, or "" when none can be made
// or opened there.
std::string own_device(const TempDir& dir, const char* name, unsigned major, unsigned minor) {
    const std::string path = dir.file(name);
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0) {
        int fd = open(path.c_str(), O_WRONLY);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        std::remove(path.c_str());
    }
    return "";
}

}  // namespace

std::string full_device(const TempDir& dir) {
    const std::string own = own_device(dir, "full", 1, 7);
    return own.empty() ? "/dev/full" : own;
}

std::string null_device(const TempDir& dir) {
    const std::string own = own_device(dir, "null", 1, 3);
    return own.empty() ? "/dev/null" : own;
}

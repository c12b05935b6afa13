/*
 * Gives tests a path where writes fail for lack of space.
 */
#include "testing/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

std::string full_device(const TempDir& dir) {
    const std::string name = dir.file("full");
    if (mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        // A file system mounted nodev can accept the node yet refuse to open it.
        int fd = open(name.c_str(), O_WRONLY);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        std::remove(name.c_str());
    }
    return "/dev/full";
}

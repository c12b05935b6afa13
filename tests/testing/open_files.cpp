/*
 * Resolves the path, then compares it with the link target of each descriptor listed under /proc
 * for the process.
 */
#include "testing/open_files.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

bool holds_open(pid_t pid, const std::string& path) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) return false;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(fds.c_str());
    if (d == nullptr) return false;
    bool open = false;
    while (dirent* e = readdir(d)) {
        char target[PATH_MAX];
        ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
        // The entries "." and ".." are no links, and a descriptor may be closed between readdir
        // and readlink.
        if (n <= 0) continue;
        target[n] = '\0';
        if (real == std::string(target)) open = true;
    }
    closedir(d);
    return open;
}

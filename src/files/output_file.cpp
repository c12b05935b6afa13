#include "files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "files/write_all.h"

namespace {

// Links followed at most, as the system itself does (ELOOP).
constexpr int MOST_LINKS = 40;

// The temporaries not yet renamed or removed, for a signal handler to remove.
// A program has one or two files open for writing at a time.
constexpr int REGISTER_SIZE = 4;
char registered[REGISTER_SIZE][PATH_MAX];
std::atomic<bool> registered_used[REGISTER_SIZE];

void register_temporary(const std::string& name) {
    if (name.size() >= PATH_MAX) return;
    for (int i = 0; i < REGISTER_SIZE; ++i) {
        if (registered_used[i].load()) continue;
        std::memcpy(registered[i], name.c_str(), name.size() + 1);
        registered_used[i].store(true);
        return;
    }
}

void unregister_temporary(const std::string& name) {
    for (int i = 0; i < REGISTER_SIZE; ++i) {
        if (registered_used[i].load() && name == registered[i]) registered_used[i].store(false);
    }
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Follows symbolic links from name to the path that is no link (or does not
// exist). False, with errno set, when the links go round or cannot be read.
bool follow_links(const std::string& name, std::string& path) {
    path = name;
    for (int i = 0; i < MOST_LINKS; ++i) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return false;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : folder_of(path) + target;
    }
    errno = ELOOP;
    return false;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The new copy, under a hidden name beside the file: "folder/.name.XXXXXX".
int make_temporary(const std::string& path, std::string& temporary) {
    const std::string folder = folder_of(path);
    temporary = folder + "." + path.substr(folder.size()) + ".XXXXXX";
    return mkostemp(temporary.data(), O_CLOEXEC);
}

void fail(OutputFile& file) {
    if (file.error == 0) file.error = errno != 0 ? errno : EIO;
}

void remove_temporary(OutputFile& file) {
    if (file.temporary.empty()) return;
    unlink(file.temporary.c_str());
    unregister_temporary(file.temporary);
    file.temporary.clear();
}

// A flush to the disk that a device or a pipe cannot make is no failure.
bool sync_to_disk(int fd) {
    if (fsync(fd) == 0) return true;
    return errno == EINVAL || errno == EROFS;
}

// A device, a pipe or a socket: written straight to, under the name that
// leads to it.
OutputFileStatus open_direct(const std::string& name, int access, const OutputOptions& options,
                             OutputFile* file) {
    file->path = name;
    if (options.regular_only) {
        file->error = errno = EINVAL;
        return OUTPUT_FILE_NOT_REGULAR;
    }
    file->kind = OUTPUT_DIRECT;
    file->fd = open(name.c_str(), access | O_CLOEXEC);
    if (file->fd < 0) {
        file->error = errno;
        return OUTPUT_FILE_CANNOT_OPEN;
    }
    return OUTPUT_FILE_OK;
}

}  // namespace

OutputFileStatus output_file_open(const char* name, const OutputOptions& options,
                                  OutputFile* file) {
    *file = OutputFile{};
    if (options.dash_is_standard_output && std::strcmp(name, "-") == 0) {
        file->fd = STDOUT_FILENO;
        file->kind = OUTPUT_STANDARD;
        file->path = name;
        return OUTPUT_FILE_OK;
    }
    const int access = options.readable ? O_RDWR : O_WRONLY;
    // An empty name is no file, and would put the new copy in the current
    // folder.
    if (name[0] == '\0') {
        file->error = errno = ENOENT;
        return OUTPUT_FILE_CANNOT_OPEN;
    }
    // What the name leads to is asked of the system first: a link of /proc
    // (/dev/stdout, /proc/self/fd/1) reads as "pipe:[...]" and names no
    // path, though opening it reaches the pipe.
    struct stat old {};
    if (stat(name, &old) == 0 && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
        return open_direct(name, access, options, file);
    }
    if (!follow_links(name, file->path)) {
        file->error = errno;
        return OUTPUT_FILE_CANNOT_OPEN;
    }
    const bool exists = stat(file->path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        file->error = errno = EISDIR;
        return OUTPUT_FILE_CANNOT_OPEN;
    }
    // Put there since the first look: still no file to rename over.
    if (exists && !S_ISREG(old.st_mode)) return open_direct(file->path, access, options, file);

    file->kind = OUTPUT_NEW_COPY;
    // A signal between the making of the temporary and its registering
    // would leave it behind: none is taken in between.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    file->fd = make_temporary(file->path, file->temporary);
    if (file->fd >= 0) register_temporary(file->temporary);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (file->fd >= 0) {
        if (exists) {
            fchmod(file->fd, old.st_mode & 0777);
            // The owner too, where the system allows it; where it does
            // not (another user's file in a folder of ours) the copy is
            // ours, with the same bits.
            const int kept_owner = fchown(file->fd, old.st_uid, old.st_gid);
            (void)kept_owner;
        } else {
            fchmod(file->fd, new_file_mode());
        }
        return OUTPUT_FILE_OK;
    }
    const int refused = errno;
    file->temporary.clear();
    // The folder takes no new file, but the file itself may be writable.
    if (options.in_place_allowed && exists && (refused == EACCES || refused == EPERM)) {
        file->kind = OUTPUT_IN_PLACE;
        file->fd = open(file->path.c_str(), access | O_TRUNC | O_CLOEXEC);
        if (file->fd >= 0) return OUTPUT_FILE_OK;
    }
    file->error = errno = refused;
    return OUTPUT_FILE_CANNOT_OPEN;
}

bool output_file_write(OutputFile& file, const void* bytes, std::size_t length) {
    if (write_all(file.fd, bytes, length)) return true;
    fail(file);
    return false;
}

OutputFileStatus output_file_commit(OutputFile& file) {
    if (file.committed) return file.error == 0 ? OUTPUT_FILE_OK : OUTPUT_FILE_WRITE_FAILED;
    if (file.error == 0 && file.kind != OUTPUT_STANDARD && !sync_to_disk(file.fd)) fail(file);
    if (file.error == 0 && file.kind == OUTPUT_NEW_COPY) {
        if (std::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
            fail(file);
        } else {
            unregister_temporary(file.temporary);
            file.temporary.clear();
            // The rename itself reaches the disk with its folder.
            const std::string folder = folder_of(file.path);
            const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
            if (dir >= 0) {
                fsync(dir);
                close(dir);
            }
        }
    }
    if (file.error != 0) {
        remove_temporary(file);
        return OUTPUT_FILE_WRITE_FAILED;
    }
    file.committed = true;
    return OUTPUT_FILE_OK;
}

OutputFileStatus output_file_close(OutputFile& file) {
    if (file.fd < 0) return file.error == 0 ? OUTPUT_FILE_OK : OUTPUT_FILE_WRITE_FAILED;
    if (file.kind == OUTPUT_STANDARD) {
        if (fsync(file.fd) != 0 && errno != EINVAL && errno != EROFS) fail(file);
    } else if (close(file.fd) != 0) {
        fail(file);
    }
    file.fd = -1;
    if (!file.committed) remove_temporary(file);
    return file.error == 0 ? OUTPUT_FILE_OK : OUTPUT_FILE_WRITE_FAILED;
}

void output_file_remove_temporaries() {
    for (int i = 0; i < REGISTER_SIZE; ++i) {
        if (registered_used[i].load()) unlink(registered[i]);
    }
}

#include "files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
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

// The file being written in place and its old bytes, for a signal handler
// to give them back: W and D write one file at a time.
std::atomic<int> in_place_fd{-1};
std::atomic<const uint8_t*> in_place_bytes{nullptr};
std::atomic<std::size_t> in_place_length{0};

void register_in_place(const OutputFile& file) {
    in_place_bytes.store(file.old_bytes.data());
    in_place_length.store(file.old_bytes.size());
    in_place_fd.store(file.fd);
}

void unregister_in_place(const OutputFile& file) {
    int fd = file.fd;
    in_place_fd.compare_exchange_strong(fd, -1);
}

// Set at the first commit, for a signal handler to read.
std::atomic<bool> any_committed{false};

// How long a write to a pipe waits for room before it looks at the stop
// again, in milliseconds.
constexpr int STOP_LOOK_MS = 100;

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

bool all_digits(const std::string& word) {
    if (word.empty() || word.size() > 9) return false;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The descriptor that path names when its folder is the process's own
// folder of descriptors in /proc (/proc/self/fd, /dev/fd, a thread's
// /proc/self/task/N/fd), -1 otherwise.
int descriptor_of_path(const std::string& path) {
    const std::string folder = folder_of(path);
    const std::string last = path.substr(folder.size());
    if (!all_digits(last)) return -1;
    char real[PATH_MAX];
    if (realpath(folder.empty() ? "." : folder.c_str(), real) == nullptr) return -1;
    const std::string process = "/proc/" + std::to_string(getpid());
    const std::string found = real;
    const bool own =
        found == process + "/fd" || (found.rfind(process + "/task/", 0) == 0 && found.size() > 3 &&
                                     found.compare(found.size() - 3, 3, "/fd") == 0);
    return own ? std::atoi(last.c_str()) : -1;
}

// The descriptor that name leads to, itself or through links, or -1.
int descriptor_of_name(const std::string& name) {
    std::string path = name;
    for (int i = 0; i < MOST_LINKS; ++i) {
        const int fd = descriptor_of_path(path);
        if (fd >= 0) return fd;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return -1;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : folder_of(path) + target;
    }
    return -1;
}

void identify(OutputFile* file, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return;
    file->identified = true;
    file->device = st.st_dev;
    file->inode = st.st_ino;
}

void identify_fd(OutputFile* file) {
    struct stat st {};
    if (fstat(file->fd, &st) == 0) identify(file, st);
}

bool stopped(const OutputFile& file) {
    return file.stops != nullptr && file.stops->load() != file.stops_seen;
}

// Every byte at the descriptor's position, giving up at a stop. A pipe or
// a device is written a pipe's atomic amount at a time once it has room, so
// that no write blocks for long and a stop that came just before one is
// seen within STOP_LOOK_MS.
bool write_watching_stop(const OutputFile& file, const void* bytes, std::size_t length) {
    struct stat st {};
    const bool regular = fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode);
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        if (stopped(file)) {
            errno = EINTR;
            return false;
        }
        std::size_t count = length;
        if (!regular) {
            struct pollfd room {
                file.fd, POLLOUT, 0
            };
            const int ready = poll(&room, 1, STOP_LOOK_MS);
            if (ready < 0 && errno != EINTR) return false;
            if (ready <= 0) continue;
            if (count > PIPE_BUF) count = PIPE_BUF;
        }
        const ssize_t w = write(file.fd, p, count);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        length -= static_cast<std::size_t>(w);
    }
    return true;
}

bool write_all_at(int fd, const uint8_t* bytes, std::size_t length, off_t offset) {
    while (length > 0) {
        const ssize_t w = pwrite(fd, bytes, length, offset);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        length -= static_cast<std::size_t>(w);
        offset += w;
    }
    return true;
}

// The old bytes of a file written in place put back, as far as they can be.
void restore_in_place(OutputFile& file) {
    if (file.kind != OUTPUT_IN_PLACE || !file.old_kept || file.committed || file.fd < 0) return;
    unregister_in_place(file);
    const int saved = errno;
    if (write_all_at(file.fd, file.old_bytes.data(), file.old_bytes.size(), 0)) {
        const int cut = ftruncate(file.fd, static_cast<off_t>(file.old_bytes.size()));
        (void)cut;
        fsync(file.fd);
    }
    file.old_kept = false;
    errno = saved;
}

// Opens the file itself to write in place, its old bytes read first.
bool open_in_place(OutputFile* file, int access) {
    file->kind = OUTPUT_IN_PLACE;
    file->fd = open(file->path.c_str(), O_RDWR | O_CLOEXEC);
    if (file->fd < 0) {
        // A file that may be written but not read: its old bytes cannot
        // be kept.
        if (errno != EACCES || access != O_WRONLY) return false;
        file->fd = open(file->path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (file->fd >= 0) identify_fd(file);
        return file->fd >= 0;
    }
    struct stat st {};
    if (fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > OUTPUT_IN_PLACE_MOST_BYTES) {
        close(file->fd);
        file->fd = -1;
        errno = EACCES;
        return false;
    }
    identify(file, st);
    file->old_bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < file->old_bytes.size()) {
        const ssize_t n = pread(file->fd, file->old_bytes.data() + got,
                                file->old_bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got != file->old_bytes.size() || ftruncate(file->fd, 0) != 0) {
        const int error = errno != 0 ? errno : EIO;
        close(file->fd);
        file->fd = -1;
        file->old_bytes.clear();
        errno = error;
        return false;
    }
    file->old_kept = true;
    register_in_place(*file);
    return true;
}

// A name of one of the program's own descriptors: written through a copy
// of the descriptor, never by name.
OutputFileStatus open_descriptor(int fd, const char* name, const OutputOptions& options,
                                 OutputFile* file) {
    file->path = name;
    if (options.regular_only) {
        file->error = errno = EINVAL;
        return OUTPUT_FILE_NOT_REGULAR;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        file->error = errno = EBADF;
        return OUTPUT_FILE_CANNOT_OPEN;
    }
    file->kind = OUTPUT_DESCRIPTOR;
    file->fd = flags < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (file->fd < 0) {
        file->error = errno;
        return OUTPUT_FILE_CANNOT_OPEN;
    }
    identify_fd(file);
    return OUTPUT_FILE_OK;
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
    identify_fd(file);
    return OUTPUT_FILE_OK;
}

}  // namespace

namespace {

OutputFileStatus open_output(const char* name, const OutputOptions& options, OutputFile* file) {
    *file = OutputFile{};
    file->stops = options.stops;
    if (options.stops != nullptr) file->stops_seen = options.stops->load();
    if (options.dash_is_standard_output && std::strcmp(name, "-") == 0) {
        file->fd = STDOUT_FILENO;
        file->kind = OUTPUT_STANDARD;
        file->path = name;
        identify_fd(file);
        return OUTPUT_FILE_OK;
    }
    const int access = options.readable ? O_RDWR : O_WRONLY;
    // An empty name is no file, and would put the new copy in the current
    // folder.
    if (name[0] == '\0') {
        file->error = errno = ENOENT;
        return OUTPUT_FILE_CANNOT_OPEN;
    }
    // The caller's own descriptor is written through, whatever it is open
    // on: renaming over the file it leads to would take the file from
    // under the caller (a shell's "> log" around the program).
    const int own = descriptor_of_name(name);
    if (own >= 0) return open_descriptor(own, name, options, file);
    // What the name leads to is asked of the system next: a link of /proc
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
        if (exists) identify(file, old);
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
        if (open_in_place(file, access)) return OUTPUT_FILE_OK;
        file->old_bytes.clear();
    }
    file->error = errno = refused;
    return OUTPUT_FILE_CANNOT_OPEN;
}

}  // namespace

OutputFileStatus output_file_open(const char* name, const OutputOptions& options,
                                  OutputFile* file) {
    // Asked before the open too: the input may be the very descriptor that
    // the name leads to, open for reading only.
    if (options.input_fd >= 0 &&
        output_name_leads_to(name, options.input_fd, options.dash_is_standard_output)) {
        *file = OutputFile{};
        file->error = errno = EINVAL;
        return OUTPUT_FILE_IS_INPUT;
    }
    const OutputFileStatus status = open_output(name, options, file);
    if (status != OUTPUT_FILE_OK || options.input_fd < 0 ||
        !output_file_writes_to(*file, options.input_fd)) {
        return status;
    }
    output_file_close(*file);
    *file = OutputFile{};
    file->error = errno = EINVAL;
    return OUTPUT_FILE_IS_INPUT;
}

bool output_file_write(OutputFile& file, const void* bytes, std::size_t length) {
    const bool written = file.stops == nullptr ? write_all(file.fd, bytes, length)
                                               : write_watching_stop(file, bytes, length);
    if (written) return true;
    fail(file);
    return false;
}

OutputFileStatus output_file_commit(OutputFile& file) {
    if (file.committed) return file.error == 0 ? OUTPUT_FILE_OK : OUTPUT_FILE_WRITE_FAILED;
    if (file.error == 0 && file.kind != OUTPUT_STANDARD && !sync_to_disk(file.fd)) fail(file);
    // Whether the new copy is the file's is decided here, with signals
    // held: a stop before it keeps the old file, and one after it finds the
    // output written (output_file_any_committed).
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    if (file.error == 0 && stopped(file)) {
        errno = EINTR;
        fail(file);
    }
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
    if (file.error == 0) {
        file.committed = true;
        any_committed.store(true);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (file.error != 0) {
        remove_temporary(file);
        restore_in_place(file);
        return OUTPUT_FILE_WRITE_FAILED;
    }
    if (file.old_kept) unregister_in_place(file);
    file.old_bytes.clear();
    file.old_kept = false;
    return OUTPUT_FILE_OK;
}

OutputFileStatus output_file_close(OutputFile& file) {
    if (file.fd < 0) return file.error == 0 ? OUTPUT_FILE_OK : OUTPUT_FILE_WRITE_FAILED;
    restore_in_place(file);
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
    // A file written in place gets its old bytes back.
    const int fd = in_place_fd.exchange(-1);
    if (fd >= 0) {
        const std::size_t length = in_place_length.load();
        if (write_all_at(fd, in_place_bytes.load(), length, 0)) {
            const int cut = ftruncate(fd, static_cast<off_t>(length));
            (void)cut;
        }
    }
}

bool output_file_any_committed() { return any_committed.load(); }

bool output_file_writes_to(const OutputFile& file, int fd) {
    struct stat st {};
    return file.identified && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == file.device && st.st_ino == file.inode;
}

int output_name_descriptor(const char* name) { return descriptor_of_name(name); }

bool output_name_leads_to(const char* name, int fd, bool dash_is_standard_output) {
    struct stat input {};
    if (fstat(fd, &input) != 0 || !S_ISREG(input.st_mode)) return false;
    struct stat output {};
    const int own = dash_is_standard_output && std::strcmp(name, "-") == 0
                        ? STDOUT_FILENO
                        : descriptor_of_name(name);
    const bool found = own >= 0 ? fstat(own, &output) == 0 : stat(name, &output) == 0;
    return found && output.st_dev == input.st_dev && output.st_ino == input.st_ino;
}

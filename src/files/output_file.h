// Writing a file so that a failure never destroys the copy it replaces.
//
// A regular file, or a name that does not exist yet, gets its new copy
// under a temporary name in the same folder; the copy is flushed to the disk
// and renamed over the name only at the commit, once every byte is written.
// Until then the old file is as it was, and on any failure (or when the
// writer gives up) the temporary is removed. The new copy keeps the old
// file's permission bits (and, where the system allows, its owner); a new
// name gets those of any new file of the user's.
//
// A symbolic link is followed to the file it names, which is replaced in its
// own folder in the same way: the link stays a link. A name that leads to a
// descriptor the program holds (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
// is written through that descriptor, at its position, whatever it is open
// on: the caller's file opened with ">" or ">>" keeps what is around the
// output. What is not a regular file (a device such as /dev/null, a named
// pipe, a terminal) is written straight to, as it cannot be replaced. Where
// the writer allows it, a regular file whose folder takes no new file,
// though the file itself may be written, is written over in place; its old
// bytes are kept in memory first and written back when the new copy fails.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum OutputFileStatus {
    OUTPUT_FILE_OK,
    OUTPUT_FILE_CANNOT_OPEN,   // neither a new copy nor the file itself could be opened
    OUTPUT_FILE_NOT_REGULAR,   // the name is no regular file, and only one was accepted
    OUTPUT_FILE_WRITE_FAILED,  // a write, the flush to the disk, the rename or the close failed
    OUTPUT_FILE_IS_INPUT,      // the name leads to the file open on OutputOptions::input_fd
};

// How the file is written.
enum OutputKind {
    OUTPUT_NEW_COPY,    // under a temporary name, renamed over the name at the commit
    OUTPUT_IN_PLACE,    // the file itself, cut to length zero, its old bytes kept
    OUTPUT_DIRECT,      // not a regular file: written straight to
    OUTPUT_STANDARD,    // standard output, for the name "-"
    OUTPUT_DESCRIPTOR,  // a name of one of the program's descriptors: written through a copy of it
};

// The most bytes of an old file kept in memory to write in place: a field
// file is at most a few kilobytes and a data file of the Draw 168 kB. A
// larger file in a folder that takes no new file is refused.
inline constexpr std::size_t OUTPUT_IN_PLACE_MOST_BYTES = 16 * 1024 * 1024;

struct OutputOptions {
    bool regular_only = false;  // refuse a name that is not a regular file (or a new name)
    bool readable = false;      // open for reading too (for a mapping of the file)
    bool dash_is_standard_output = false;  // "-" names standard output
    bool in_place_allowed = false;  // a file in a folder that takes no new file is written in place
    // A count of the signals that stop the program, or nullptr. A write
    // (one that blocks on a full pipe too, within a tenth of a second) and
    // the commit give up once it has changed since the open, or since the
    // writer last set OutputFile::stops_seen.
    const std::atomic<unsigned>* stops = nullptr;
    // The program's input, or -1: a name that leads to the regular file
    // open there, by whatever way, is refused, and nothing changes.
    int input_fd = -1;
};

// One file being written, from output_file_open to output_file_close.
struct OutputFile {
    int fd = -1;
    OutputKind kind = OUTPUT_DIRECT;
    std::string path;       // the file that is written: a link's target, not the link
                            // (a device or a pipe: the name that leads to it)
    std::string temporary;  // OUTPUT_NEW_COPY: the temporary's name, until the commit
    bool committed = false;
    int error = 0;  // errno of the first failure, 0 while there is none; EINTR for a stop
    // The regular file that is written, or replaced at the commit, to be
    // told from the program's input; none for a new name or what is no
    // regular file.
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
    // OUTPUT_IN_PLACE: the old bytes, written back when the new copy fails
    // (none when the file could not be read, as a write-only one).
    std::vector<uint8_t> old_bytes;
    bool old_kept = false;
    const std::atomic<unsigned>* stops = nullptr;
    unsigned stops_seen = 0;
};

// Opens name for writing its new copy. On a failure errno (and file->error)
// say why, and nothing has changed on the disk.
OutputFileStatus output_file_open(const char* name, const OutputOptions& options, OutputFile* file);

// Writes all length bytes at the file's position; false (and the file
// marked failed) when they could not all be written.
bool output_file_write(OutputFile& file, const void* bytes, std::size_t length);

// Makes the new copy the file's: flushed to the disk and, for a new copy,
// renamed over the name. Any failure before or now gives
// OUTPUT_FILE_WRITE_FAILED, with the temporary removed and the old file
// untouched. The descriptor stays open: later writes go to the file under
// its own name.
OutputFileStatus output_file_commit(OutputFile& file);

// Closes the file; an uncommitted new copy is removed, so the old file stays
// as it was. OUTPUT_FILE_WRITE_FAILED when the close failed or any write
// after the commit did.
OutputFileStatus output_file_close(OutputFile& file);

// Removes the temporaries of every file not yet committed or closed, and
// gives a file written in place its old bytes back, for a program that
// ends on a signal. Async-signal-safe.
void output_file_remove_temporaries();

// Whether a file has been committed in this process: a signal after that
// finds the output written. Async-signal-safe.
bool output_file_any_committed();

// Whether fd is open on the regular file that the output writes or
// replaces: an input that its own output would destroy.
bool output_file_writes_to(const OutputFile& file, int fd);

// Whether name leads to the regular file open on fd, as output_file_open
// would find it (through links and the program's own descriptors): an
// output that would write over the input, asked before any work.
// With dash_is_standard_output, "-" is standard output.
bool output_name_leads_to(const char* name, int fd, bool dash_is_standard_output = false);

// The descriptor of the program's own that name leads to (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, a link to one), or -1 when it leads to none.
int output_name_descriptor(const char* name);

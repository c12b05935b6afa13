/*
 * Drives the output file calls against real files, links, pipes and descriptors in a temporary
 * folder, then looks at what is left on the disk. Most tests go through write_whole, which runs
 * open, write, commit and close in that order; those that must look between two steps hold an
 * OutputFile themselves. The folder listing after a test shows that no hidden temporary stayed
 * behind. What would change the whole process, such as a size limit, another user, the working
 * folder or standard output, happens in a forked child that reports through its exit code.
 */
#include "files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/byte_file.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The names in the folder, sorted, to see that no temporary is left behind.
std::string names_in(const std::string& folder) {
    // A directory is read in no fixed order, so the set gives the tests one string to compare.
    // Each name is followed by a space: a folder with only "kept" gives "kept ", an empty one
    // gives "".
    std::set<std::string> sorted;
    for (const auto& e : fs::directory_iterator(folder)) sorted.insert(e.path().filename());
    std::string names;
    for (const std::string& name : sorted) names += name + " ";
    return names;
}

// Temporaries are hidden names beside the file.
int temporaries_in(const std::string& folder) {
    // The iterator leaves out "." and "..", so a leading dot counts only real hidden entries.
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().c_str()[0] == '.';
    return n;
}

// Uses lstat, so a link is described itself and not its target. When the call fails the test is
// marked failed and a zeroed struct comes back.
struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Opens, writes text and commits, as a writer does; the status of the first
// step that failed.
OutputFileStatus write_whole(const std::string& name, const std::string& text,
                             OutputOptions options = {}) {
    // A failed open returns at once, with nothing to close. The result of the write is not looked
    // at, because a failed write marks the file and the commit then reports it. The close runs
    // after a failed commit too, and the earlier status wins over its own.
    OutputFile file;
    OutputFileStatus status = output_file_open(name.c_str(), options, &file);
    if (status != OUTPUT_FILE_OK) return status;
    output_file_write(file, text.data(), text.size());
    status = output_file_commit(file);
    const OutputFileStatus closed = output_file_close(file);
    return status != OUTPUT_FILE_OK ? status : closed;
}

TEST(OutputFile, ANewNameGetsTheUsualPermissions) {
    TempDir dir;
    // The umask belongs to the whole process and differs between users. With 022 a new file asked
    // for with 0666 gets 0644, the value checked below; the old mask is put back straight after
    // the write.
    const mode_t mask = umask(022);
    EXPECT_EQ(write_whole(dir.file("new"), "new text"), OUTPUT_FILE_OK);
    umask(mask);
    EXPECT_EQ(read_text(dir.file("new")), "new text");
    EXPECT_EQ(stat_of(dir.file("new")).st_mode & 0777, 0644u);
    EXPECT_EQ(names_in(dir.path()), "new ");
}

TEST(OutputFile, ARegularFileIsReplacedWithItsPermissionBits) {
    TempDir dir;
    const std::string name = dir.file("old");
    write_text(name, "the old copy");
    // 0640 is not what a new file would get under the common umask 022 (0644), so finding it
    // afterwards shows that the bits were carried over from the old file.
    chmod(name.c_str(), 0640);
    // The rename puts another file under the name, so the inode number must differ after the
    // commit. An unchanged number would mean that the old file had been written over.
    const ino_t before = stat_of(name).st_ino;
    OutputFile file;
    ASSERT_EQ(output_file_open(name.c_str(), {}, &file), OUTPUT_FILE_OK);
    EXPECT_EQ(file.kind, OUTPUT_NEW_COPY);
    output_file_write(file, "new", 3);
    // Until the commit the old copy is all there is under the name.
    EXPECT_EQ(read_text(name), "the old copy");
    EXPECT_EQ(output_file_commit(file), OUTPUT_FILE_OK);
    EXPECT_EQ(output_file_close(file), OUTPUT_FILE_OK);
    EXPECT_EQ(read_text(name), "new");
    EXPECT_EQ(stat_of(name).st_mode & 0777, 0640u);
    EXPECT_NE(stat_of(name).st_ino, before);
    EXPECT_EQ(names_in(dir.path()), "old ");
}

TEST(OutputFile, GivingUpOrFailingLeavesTheOldCopy) {
    TempDir dir;
    const std::string name = dir.file("kept");
    write_text(name, "the old copy");
    {
        // Closed without a commit.
        OutputFile file;
        ASSERT_EQ(output_file_open(name.c_str(), {}, &file), OUTPUT_FILE_OK);
        output_file_write(file, "half", 4);
        // Giving up is not an error: the close removes the temporary and still reports success.
        EXPECT_EQ(output_file_close(file), OUTPUT_FILE_OK);
        EXPECT_EQ(read_text(name), "the old copy");
        EXPECT_EQ(names_in(dir.path()), "kept ");
    }
    {
        // A write beyond the file-size limit, in a child that has the limit.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Passing the limit raises SIGXFSZ, which would end the child by default. Ignored, it
            // lets write() fail with an error, so the failure path runs. The text is 24 bytes long
            // and the limit is 4.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {
                4, 4
            };
            setrlimit(RLIMIT_FSIZE, &limit);
            // The child leaves with _exit, so it runs neither the destructors nor the exit
            // handlers it inherited from the test program.
            _exit(write_whole(name, "far more than four bytes") == OUTPUT_FILE_WRITE_FAILED ? 0
                                                                                            : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(read_text(name), "the old copy");
        EXPECT_EQ(names_in(dir.path()), "kept ");
    }
}

TEST(OutputFile, ALinkIsFollowedAndStaysALink) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    write_text(dir.file("real/target"), "old");
    // A relative target counts from the folder that holds the link, not from the working folder.
    // The chain here is link2, then link, then real/target; dangling leads to a name that does not
    // exist yet, which the write has to make in real.
    fs::create_symlink("real/target", dir.file("link"));
    fs::create_symlink("link", dir.file("link2"));
    fs::create_symlink("real/missing", dir.file("dangling"));
    EXPECT_EQ(write_whole(dir.file("link2"), "through two links"), OUTPUT_FILE_OK);
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link2")));
    EXPECT_EQ(read_text(dir.file("real/target")), "through two links");
    EXPECT_EQ(write_whole(dir.file("dangling"), "made"), OUTPUT_FILE_OK);
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    EXPECT_EQ(read_text(dir.file("real/missing")), "made");
    EXPECT_EQ(names_in(dir.file("real")), "missing target ");

    // Two links that name each other never reach a file, so the open has to fail instead of
    // following them without end.
    fs::create_symlink("loop2", dir.file("loop1"));
    fs::create_symlink("loop1", dir.file("loop2"));
    EXPECT_EQ(write_whole(dir.file("loop1"), "x"), OUTPUT_FILE_CANNOT_OPEN);
}

TEST(OutputFile, WhatIsNoRegularFileIsWrittenStraightTo) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for writing needs a reader on the other side, or the open waits. O_NONBLOCK
    // lets this reading end open at once, before there is a writer.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OutputFile file;
    ASSERT_EQ(output_file_open(pipe.c_str(), {}, &file), OUTPUT_FILE_OK);
    EXPECT_EQ(file.kind, OUTPUT_DIRECT);
    EXPECT_TRUE(output_file_write(file, "piped", 5));
    EXPECT_EQ(output_file_commit(file), OUTPUT_FILE_OK);
    EXPECT_EQ(output_file_close(file), OUTPUT_FILE_OK);
    // The buffer starts as zeros and is longer than the 5 bytes expected, so the text read is
    // terminated for the string comparison.
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 5);
    EXPECT_STREQ(got, "piped");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));

    // Refused where only a regular file will do, and nothing changes.
    OutputOptions regular;
    regular.regular_only = true;
    EXPECT_EQ(write_whole(pipe, "x", regular), OUTPUT_FILE_NOT_REGULAR);
    EXPECT_TRUE(fs::is_fifo(pipe));

    // A device node of the test's own, with the numbers of /dev/null.
    const std::string null = dir.file("null");
    // Making a device node takes a privilege that an ordinary user lacks, so these checks run only
    // where mknod succeeds.
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_EQ(write_whole(null, "gone"), OUTPUT_FILE_OK);
        EXPECT_TRUE(fs::is_character_file(null));
        EXPECT_EQ(write_whole(null, "x", regular), OUTPUT_FILE_NOT_REGULAR);
    }
    // A folder cannot be opened for writing, and it must not be replaced by a file either.
    EXPECT_EQ(write_whole(dir.path(), "x"), OUTPUT_FILE_CANNOT_OPEN);
    EXPECT_EQ(temporaries_in(dir.path()), 0);
}

// An empty name is no file: nothing is made, not even in the current folder.
TEST(OutputFile, AnEmptyNameIsRefused) {
    TempDir dir;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The working folder is shared by the whole process, so only the child moves. From inside
        // the empty folder, a file made by mistake under a relative name would show in the listing
        // below. Exit code 2 means that the setup failed, 1 that the open gave another result.
        if (chdir(dir.path().c_str()) != 0) _exit(2);
        OutputFile file;
        const OutputFileStatus status = output_file_open("", {}, &file);
        _exit(status == OUTPUT_FILE_CANNOT_OPEN && errno == ENOENT ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(names_in(dir.path()), "");
}

// A link whose target names no path, as /dev/stdout's does when standard
// output is a pipe (/proc/self/fd/1 reads as "pipe:[...]"): the pipe is
// written through it, and the link stays.
TEST(OutputFile, ALinkToAPipeOfProcIsWrittenThrough) {
    TempDir dir;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string link = dir.file("stdout");
    fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), link);
    // Both ends are held by this process and nobody reads yet. The 13 bytes fit in the pipe's
    // buffer, so the write returns and the read below finds them.
    EXPECT_EQ(write_whole(link, "through /proc"), OUTPUT_FILE_OK);
    close(ends[1]);
    char got[32] = {};
    EXPECT_EQ(read(ends[0], got, sizeof got), 13);
    EXPECT_STREQ(got, "through /proc");
    close(ends[0]);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(names_in(dir.path()), "stdout ");
}

TEST(OutputFile, DashIsStandardOutputOnlyWhenAsked) {
    TempDir dir;
    const std::string out = dir.file("out");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Replaces descriptor 1 for the whole process, which would swallow the test program's own
        // report if it were done in the parent.
        dup2(fd, STDOUT_FILENO);
        OutputOptions dash;
        dash.dash_is_standard_output = true;
        _exit(write_whole("-", "on standard output", dash) == OUTPUT_FILE_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_text(out), "on standard output");
}

// A folder that takes no new file, holding a file that may be written: the
// file is written in place where the writer allows it, else refused. Root
// may write anywhere, so the child becomes another user first.
TEST(OutputFile, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace) {
    TempDir dir;
    const std::string folder = dir.file("closed");
    fs::create_directory(folder);
    const std::string name = folder + "/open";
    write_text(name, "old");
    chmod(name.c_str(), 0666);
    // The child may run as another user, who must be able to pass through the outer folder to
    // reach the file. Mode 0555 on the inner folder then refuses new names in it, while 0666 on
    // the file still lets anyone write it.
    chmod(dir.path().c_str(), 0755);
    chmod(folder.c_str(), 0555);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to change first: once the user is no longer root, setgid would be refused.
        // Each step has its own exit code, and the raw status printed on a failure holds it in the
        // higher byte, so code 3 shows as 768.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        OutputFile file;
        // Without the permission to write in place the same name is refused, and the same
        // OutputFile is then used for the second open.
        if (output_file_open(name.c_str(), {}, &file) != OUTPUT_FILE_CANNOT_OPEN) _exit(7);
        OutputOptions in_place;
        in_place.in_place_allowed = true;
        if (output_file_open(name.c_str(), in_place, &file) != OUTPUT_FILE_OK) _exit(3);
        if (file.kind != OUTPUT_IN_PLACE) _exit(4);
        output_file_write(file, "in place", 8);
        if (output_file_commit(file) != OUTPUT_FILE_OK) _exit(5);
        _exit(output_file_close(file) == OUTPUT_FILE_OK ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_text(name), "in place");
    // Gives the write permission back, without which a user other than root could not remove the
    // file from the folder.
    chmod(folder.c_str(), 0755);
}

TEST(OutputFile, TemporariesAreRemovedForASignal) {
    TempDir dir;
    write_text(dir.file("kept"), "old");
    // Two files are open at once, one replacing an old file and one under a new name, so the
    // cleanup has to find more than one temporary.
    OutputFile kept, made;
    ASSERT_EQ(output_file_open(dir.file("kept").c_str(), {}, &kept), OUTPUT_FILE_OK);
    ASSERT_EQ(output_file_open(dir.file("new").c_str(), {}, &made), OUTPUT_FILE_OK);
    EXPECT_EQ(temporaries_in(dir.path()), 2);
    output_file_remove_temporaries();
    EXPECT_EQ(names_in(dir.path()), "kept ");
    // Closing must also cope with a temporary that has already been removed, and must leave the
    // old file alone.
    output_file_close(kept);
    output_file_close(made);
    EXPECT_EQ(read_text(dir.file("kept")), "old");
}

// A name of one of the program's own descriptors is written through it, at
// its position: what the caller wrote before and after stays, and the file
// is never renamed over, opened with ">" (at its position) or ">>".
TEST(OutputFile, ADescriptorNameIsWrittenThroughTheDescriptor) {
    struct Row {
        const char* what;
        int flags;
        bool through_link;
    };
    // The flags decide whether "old" survives: O_TRUNC drops it at the open, O_APPEND keeps it in
    // front. The link row takes the same way through one more name.
    const Row rows[] = {
        {"> at its position", O_WRONLY | O_TRUNC, false},
        {">> appending", O_WRONLY | O_APPEND, false},
        {"a link in the folder to it", O_WRONLY | O_TRUNC, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string log = dir.file("log");
        write_text(log, "old\n");
        const ino_t inode = stat_of(log).st_ino;
        const int fd = open(log.c_str(), row.flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Moves the position to 7. In the truncated file the text then takes bytes 7 to 11 and the
        // footer starts at 12, which works only if the output's copy of the descriptor shares its
        // position with fd.
        ASSERT_EQ(write(fd, "header\n", 7), 7);
        std::string name = "/proc/self/fd/" + std::to_string(fd);
        if (row.through_link) {
            fs::create_symlink(name, dir.file("out"));
            name = dir.file("out");
        }
        OutputFile file;
        ASSERT_EQ(output_file_open(name.c_str(), {}, &file), OUTPUT_FILE_OK);
        EXPECT_EQ(file.kind, OUTPUT_DESCRIPTOR);
        EXPECT_TRUE(output_file_write(file, "text\n", 5));
        EXPECT_EQ(output_file_commit(file), OUTPUT_FILE_OK);
        EXPECT_EQ(output_file_close(file), OUTPUT_FILE_OK);
        ASSERT_EQ(write(fd, "footer\n", 7), 7);
        close(fd);
        const bool appended = (row.flags & O_APPEND) != 0;
        EXPECT_EQ(read_text(log), std::string(appended ? "old\n" : "") + "header\ntext\nfooter\n");
        // The same inode shows that the file was written through and not replaced by a renamed
        // copy.
        EXPECT_EQ(stat_of(log).st_ino, inode);
        EXPECT_EQ(temporaries_in(dir.path()), 0);
    }
}

TEST(OutputFile, ADescriptorThatTakesNoWriteIsRefused) {
    TempDir dir;
    write_text(dir.file("in"), "input");
    const int reading = open(dir.file("in").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    // Duplicating and closing gives a number that was valid a moment ago and no longer stands for
    // an open descriptor.
    const int closed = dup(reading);
    close(closed);
    const std::string read_only = "/proc/self/fd/" + std::to_string(reading);
    const std::string not_open = "/proc/self/fd/" + std::to_string(closed);
    EXPECT_EQ(write_whole(read_only, "x"), OUTPUT_FILE_CANNOT_OPEN);
    EXPECT_EQ(write_whole(not_open, "x"), OUTPUT_FILE_CANNOT_OPEN);
    OutputOptions regular;
    // With regular_only a descriptor name is refused even though the descriptor is open on a
    // regular file.
    regular.regular_only = true;
    // Opened without O_TRUNC, so the bytes of "in" are still there for the check at the end.
    const int writing = open(dir.file("in").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    EXPECT_EQ(write_whole("/proc/self/fd/" + std::to_string(writing), "x", regular),
              OUTPUT_FILE_NOT_REGULAR);
    close(writing);
    close(reading);
    EXPECT_EQ(read_text(dir.file("in")), "input");
    EXPECT_EQ(names_in(dir.path()), "in ");
}

// The output knows the regular file it writes or would replace, as the
// file it is, whatever name led to it.
TEST(OutputFile, TheOutputKnowsTheFileItWrites) {
    TempDir dir;
    write_text(dir.file("in"), "input");
    write_text(dir.file("other"), "other");
    fs::create_symlink("in", dir.file("link"));
    // Open for writing as well as reading, because one row names this very descriptor as the
    // output.
    const int input = open(dir.file("in").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(input, 0);
    struct Row {
        std::string name;
        bool writes_input;
    };
    const Row rows[] = {
        {dir.file("in"), true},
        {dir.file("link"), true},
        {"/proc/self/fd/" + std::to_string(input), true},
        {dir.file("other"), false},
        {dir.file("new"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OutputFile file;
        // Nothing is written or committed, so each row leaves the folder as it was. A new name has
        // no regular file behind it yet and so matches no input.
        ASSERT_EQ(output_file_open(row.name.c_str(), {}, &file), OUTPUT_FILE_OK);
        EXPECT_EQ(output_file_writes_to(file, input), row.writes_input);
        output_file_close(file);
    }
    EXPECT_EQ(output_name_descriptor(("/proc/self/fd/" + std::to_string(input)).c_str()), input);
    EXPECT_EQ(output_name_descriptor(dir.file("in").c_str()), -1);
    close(input);
    EXPECT_EQ(read_text(dir.file("in")), "input");
    EXPECT_EQ(names_in(dir.path()), "in link other ");
}

// In place, a new copy that fails (a size limit), is given up or is ended
// by a signal gives the old bytes back. Root may write anywhere, so the child becomes another
// user first.
TEST(OutputFile, InPlaceTheOldBytesComeBackOnAFailure) {
    TempDir dir;
    const std::string folder = dir.file("closed");
    fs::create_directory(folder);
    const std::string name = folder + "/open";
    // The sizes fit the limit set below: 204 old bytes stay under 1024, so they can be written
    // back, while the 2000 new ones go past it and make the write fail.
    const std::string old(204, 'o');
    write_text(name, old);
    chmod(name.c_str(), 0666);
    chmod(dir.path().c_str(), 0755);
    chmod(folder.c_str(), 0555);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            1024, 1024
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        OutputOptions in_place;
        in_place.in_place_allowed = true;
        OutputFile file;
        if (output_file_open(name.c_str(), in_place, &file) != OUTPUT_FILE_OK) _exit(3);
        if (file.kind != OUTPUT_IN_PLACE) _exit(4);
        const std::string big(2000, 'n');
        if (output_file_write(file, big.data(), big.size())) _exit(5);
        if (output_file_commit(file) != OUTPUT_FILE_WRITE_FAILED) _exit(6);
        output_file_close(file);
        // Given up before the commit.
        if (output_file_open(name.c_str(), in_place, &file) != OUTPUT_FILE_OK) _exit(7);
        output_file_write(file, "half", 4);
        if (output_file_close(file) != OUTPUT_FILE_OK) _exit(8);
        // Ended by a signal on the way: its handler gives the bytes back.
        if (output_file_open(name.c_str(), in_place, &file) != OUTPUT_FILE_OK) _exit(9);
        output_file_write(file, "half", 4);
        // The child then ends without closing the file, so the bytes can only have come back
        // through this call.
        output_file_remove_temporaries();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    chmod(folder.c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_text(name), old);
}

// A stop ends a write that waits on a full pipe, and one before the commit
// keeps the old file; one after it finds the file written.
TEST(OutputFile, AStopEndsTheWriteAndComesBeforeTheCommit) {
    TempDir dir;
    std::atomic<unsigned> stops{0};
    OutputOptions watched;
    watched.stops = &stops;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string link = dir.file("pipe");
    fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), link);
    OutputFile file;
    ASSERT_EQ(output_file_open(link.c_str(), watched, &file), OUTPUT_FILE_OK);
    std::thread stopper([&] {
        // Waits 0.2 seconds, to let the main thread fill the pipe and block in its write before
        // the count changes.
        usleep(200000);
        ++stops;
    });
    // 4 MiB is far more than a pipe holds by default, and nobody reads the other end, so the write
    // cannot finish by itself.
    const std::vector<char> more_than_a_pipe(4 << 20, 'x');
    EXPECT_FALSE(output_file_write(file, more_than_a_pipe.data(), more_than_a_pipe.size()));
    // A thread must be joined before its object is destroyed, or the program is terminated.
    stopper.join();
    EXPECT_EQ(file.error, EINTR);
    output_file_close(file);
    close(ends[0]);
    close(ends[1]);

    const std::string name = dir.file("kept");
    write_text(name, "the old copy");
    // This open takes the present count, 1, as its starting point, so the stop from the pipe above
    // does not end the new write. The increase to 2 before the commit does.
    ASSERT_EQ(output_file_open(name.c_str(), watched, &file), OUTPUT_FILE_OK);
    EXPECT_TRUE(output_file_write(file, "new", 3));
    ++stops;
    EXPECT_EQ(output_file_commit(file), OUTPUT_FILE_WRITE_FAILED);
    output_file_close(file);
    EXPECT_EQ(read_text(name), "the old copy");
    EXPECT_EQ(names_in(dir.path()), "kept pipe ");

    // Opened at a count of 2 that no longer changes, so the commit goes through.
    ASSERT_EQ(output_file_open(name.c_str(), watched, &file), OUTPUT_FILE_OK);
    EXPECT_TRUE(output_file_write(file, "new", 3));
    EXPECT_EQ(output_file_commit(file), OUTPUT_FILE_OK);
    EXPECT_TRUE(output_file_any_committed());
    output_file_close(file);
    EXPECT_EQ(read_text(name), "new");
}

}  // namespace

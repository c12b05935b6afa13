/*
 * Runs the load and save commands against real files and checks the messages, the field and the
 * bytes on disk. Numbered records give each position a recognisable content, so a lost, repeated
 * or misplaced record shows up. Most tests call the commands directly with the file name as the
 * typed answer. The failed-write test works in a child process, because it limits file sizes or
 * fills a filesystem, and judges the result from what the child prints.
 */
#include "editor/file_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "field/record.h"
#include "testing/byte_file.h"
#include "testing/devices.h"
#include "testing/field_records.h"
#include "testing/no_terminal.h"
#include "testing/small_filesystem.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Follows symbolic links, and gives false for any failure of stat, not just for a missing name.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The names in a folder, sorted and each followed by a blank.
std::string names_in(const std::string& folder) {
    // A directory iterator promises no order; the set sorts the names, so the result can be
    // compared with a fixed string.
    std::set<std::string> sorted;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        sorted.insert(e.path().filename());
    }
    std::string names;
    for (const std::string& name : sorted) names += name + " ";
    return names;
}

// The number read is the smaller of the room and the whole records in the file. With 17 objects
// the room is 20 - 17 = 3, so three of five records are taken; 100 bytes hold one record of 68 and
// a rest of 32, which is ignored.
TEST(LoadField, AppendsAtMostTheRoomInWholeRecords) {
    const struct {
        const char* name;
        int16_t before;
        std::size_t file_size;
        int read;
    } cases[] = {
        {"an empty file", 0, 0, 0},
        {"five records into an empty field", 0, 5 * 68, 5},
        {"five records into 17 objects", 17, 5 * 68, 3},
        {"anything into a full field", 20, 5 * 68, 0},
        {"100 bytes: one record and 32 bytes", 0, 100, 1},
        {"67 bytes: no whole record", 4, 67, 0},
        {"more than a field", 0, 25 * 68, 20},
        {"exactly the room", 18, 2 * 68, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir temp;
        std::string path = temp.file("in.fld");
        Bytes file = numbered_file(100, c.file_size);
        write_bytes(path, file);
        Field field{};
        // Kind 9 marks the objects already present, so an overwritten one would differ from the
        // marked record compared below.
        for (int i = 0; i < c.before; ++i) field.slots[i].kind = 9;
        field.object_count = c.before;
        AnswerStream in = answer_stream_from_text(path);
        testing::internal::CaptureStdout();
        load_field(field, in);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Filename? " + std::to_string(c.read) + " objects read from " + path + ".\n");
        EXPECT_EQ(field.object_count, c.before + c.read);
        FieldObject marked{};
        marked.kind = 9;
        for (int i = 0; i < FIELD_CAPACITY; ++i) {
            SCOPED_TRACE(i);
            Bytes expected(FIELD_RECORD_SIZE, 0);  // free slots stay as they were
            if (i < c.before) expected = image_of(marked);
            if (i >= c.before && i < c.before + c.read) {
                // The file's records are numbered from 100 and land behind the old objects: with
                // 17 before, slots 17, 18 and 19 hold records 100, 101 and 102.
                expected = numbered_record(100 + i - c.before);
            }
            EXPECT_EQ(image_of(field.slots[i]), expected);
        }
        EXPECT_EQ(read_bytes(path), file);  // the file is only read
    }
}

// Loading appends and does not look for duplicates. Two loads of records 1 and 2 give 1, 2, 1, 2,
// which is the pattern 1 + i % 2.
TEST(LoadField, TheSameFileTwiceHoldsItsObjectsTwice) {
    const TempDir temp;
    std::string path = temp.file("two.fld");
    write_bytes(path, numbered_file(1, 2 * 68));
    Field field{};
    // The name is given twice, one word for each load, because both calls read from the same
    // stream.
    AnswerStream in = answer_stream_from_text(path + " " + path);
    testing::internal::CaptureStdout();
    load_field(field, in);
    load_field(field, in);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(field.object_count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image_of(field.slots[i]), numbered_record(1 + i % 2)) << i;
}

TEST(LoadField, FilesThatCannotBeRead) {
    const TempDir temp;
    const std::string& dir = temp.path();
    const struct {
        const char* name;
        std::string answers;
        std::string out;
    } cases[] = {
        {"a missing file", dir + "/missing.fld", "Filename? Couldn't open file.\n"},
        {"the end of input", "", "Filename? Couldn't open file.\n"},
        {"a name too long", dir + "/" + std::string(100, 'n'),
         "Filename? File name too long: at most 79 characters.\n"},
        // A directory opens, but reading it fails at once.
        {"a directory", dir, "Filename? Couldn't open file.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field field{};
        // A count of 2 lets the comparison catch a failed load that resets the count as well as
        // one that raises it.
        field.object_count = 2;
        AnswerStream in = answer_stream_from_text(c.answers);
        testing::internal::CaptureStdout();
        load_field(field, in);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        Field untouched{};
        untouched.object_count = 2;
        // The whole structure is compared, free slots included, so records copied before a failure
        // would be noticed even with the count unchanged.
        EXPECT_EQ(std::memcmp(&field, &untouched, sizeof field), 0);
    }
}

TEST(SaveField, WritesTheFieldAsOneFileOfRecords) {
    FieldObject slots[FIELD_CAPACITY];
    // Each slot is decoded from its numbered image, so the saved file must equal those images
    // again, byte for byte and in slot order.
    for (int i = 0; i < FIELD_CAPACITY; ++i) slots[i] = decode_record(numbered_record(i).data());
    for (int count : {0, 1, 2, 20}) {
        SCOPED_TRACE(count);
        const TempDir temp;
        std::string path = temp.file("out.fld");
        // The old file has 1000 bytes. Zero, one and two records need at most 136, so a leftover
        // tail would show, while 20 records need 1360 and make the file grow.
        write_bytes(path, Bytes(1000, 0x77));  // an existing file is cut to length zero
        AnswerStream in = answer_stream_from_text(path);
        testing::internal::CaptureStdout();
        save_field(slots, static_cast<int16_t>(count), in);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Filename? " + std::to_string(count) + " objects written to " + path + ".\n");
        EXPECT_EQ(read_bytes(path), numbered_file(0, count * 68u));
    }
}

// Every case expects exactly one message after the prompt. The failures before any writing are
// told apart from the full device, where the open succeeds and the error comes later.
TEST(SaveField, Failures) {
    FieldObject slots[FIELD_CAPACITY] = {};
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string full = full_device(temp);
    const struct {
        const char* name;
        std::string answers;
        std::string out;
    } cases[] = {
        {"no such directory", dir + "/none/out.fld", "Filename? Couldn't open file.\n"},
        {"a directory", dir, "Filename? Couldn't open file.\n"},
        {"the end of input", "", "Filename? Couldn't open file.\n"},
        {"a name too long", dir + "/" + std::string(100, 'n'),
         "Filename? File name too long: at most 79 characters.\n"},
        // The device takes the open and the buffered write; the flush fails.
        // No summary follows the error.
        {"a full device", full, "Filename? Error writing to file.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerStream in = answer_stream_from_text(c.answers);
        testing::internal::CaptureStdout();
        save_field(slots, 3, in);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
    // A name that is too long must be refused and not cut. The path checked here is what cutting
    // to 79 characters would give: for a folder path of 20 characters, 20 + 1 + 58.
    EXPECT_FALSE(exists(dir + "/" + std::string(79 - dir.size() - 1, 'n')));
}

// W of 20 objects over a file of three, in a child that first makes the
// writing fail with `hinder` (which is given the folder): what the child
// printed, and then what the folder held afterwards, with "old" for the
// old file as it was.
std::string save_over_an_old_file(const std::string& folder,
                                  const std::function<bool(const std::string&)>& hinder,
                                  bool small_filesystem) {
    const std::string name = folder + "/field.fld";
    // This body runs in the child, so the file-size limit and the ignored signal end with that
    // process and do not reach the other tests.
    const auto body = [&] {
        // The old file has to be written before the hindrance is in place, since writing may fail
        // from then on.
        write_bytes(name, numbered_file(50, 3 * 68));
        if (!hinder(folder)) return 1;
        const TwentyObjects field;
        AnswerStream in = answer_stream_from_text(name);
        save_field(field.slots, FIELD_CAPACITY, in);
        // The folder listing would reveal a temporary file left behind by the failed save, and the
        // last word tells whether the old three records are still intact.
        std::printf("| %s| %s", names_in(folder).c_str(),
                    read_bytes(name) == numbered_file(50, 3 * 68) ? "old" : "changed");
        return 0;
    };
    const ChildRun run = small_filesystem ? in_small_filesystem(folder, 64 * 1024, body)
                                          : in_child_without_terminal(body);
    // An empty result means that no small filesystem could be had. It cannot be mistaken for a
    // finished run, which prints at least its separators, and it is sorted out before the exit
    // status is required to be zero.
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == NO_SMALL_FILESYSTEM) return "";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << run.err;
    return run.out;
}

TEST(SaveField, AFailedWriteLeavesTheOldFileAsItWas) {
    const struct {
        const char* name;
        bool small_filesystem;
        std::function<bool(const std::string&)> hinder;
        std::string folder_after;
    } cases[] = {
        // Three records fit under the limit, twenty do not.
        {"a file-size limit", false,
         [](const std::string&) {
             // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit
             // return an error, which save_field can then report.
             signal(SIGXFSZ, SIG_IGN);
             // The old file takes 3 * 68 = 204 bytes and stays below 300; the new one needs 20 *
             // 68 = 1360 and must fail partway.
             const struct rlimit limit = {300, 300};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         "field.fld "},
        {"a full filesystem", true, fill_filesystem, "field.fld filler "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir temp;
        // A folder of its own keeps the listing down to the field file and, in the second case,
        // the filler.
        const std::string folder = temp.file("folder");
        std::filesystem::create_directory(folder);
        const std::string out = save_over_an_old_file(folder, c.hinder, c.small_filesystem);
        // The case is passed over with a printed note and does not count as a failure; the loop
        // goes on with the next one.
        if (out.empty()) {
            std::printf("%s: skipped, no small filesystem here\n", c.name);
            continue;
        }
        EXPECT_EQ(out, "Filename? Error writing to file.\n| " + c.folder_after + "| old");
    }
}

// A W replaces what the name holds, and keeps what it is: the file's
// permission bits, and a link as a link to the file it names.
TEST(SaveField, TheModeBitsAndALinkSurvive) {
    const TwentyObjects field;
    const struct {
        const char* name;
        mode_t mode;
        bool link;
    } cases[] = {
        {"a file only its owner reads", 0600, false},
        {"a file its group reads", 0640, false},
        {"a file all may write", 0666, false},
        {"a link to a file", 0604, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir temp;
        std::filesystem::create_directory(temp.file("real"));
        const std::string target = temp.file("real/field.fld");
        write_bytes(target, numbered_file(50, 68));
        // Set with chmod because the mode of a newly created file is reduced by the umask. A save
        // that made a new file without copying the mode could otherwise go unnoticed.
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        std::string name = target;
        if (c.link) {
            name = temp.file("link.fld");
            // The link text is relative, so it is resolved from the folder that holds the link,
            // and leads to the file in real.
            std::filesystem::create_symlink("real/field.fld", name);
        }
        AnswerStream in = answer_stream_from_text(name);
        testing::internal::CaptureStdout();
        save_field(field.slots, 2, in);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Filename? 2 objects written to " + name + ".\n");
        // Read through the target's own path: for the link case this shows that the new records
        // arrived in the file behind the link, not in a new file at the link's name.
        EXPECT_EQ(read_bytes(target), numbered_file(0, 2 * 68));
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        // The mask drops the file-type bits of st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        // Looks at the name itself without following it, so a link replaced by a regular file
        // would fail here.
        EXPECT_EQ(std::filesystem::is_symlink(name), c.link);
        // After a successful save the target's folder holds just the field file, with no temporary
        // file beside it.
        EXPECT_EQ(names_in(temp.file("real")), "field.fld ");
    }
}

}  // namespace

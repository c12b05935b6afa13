/*
 * Runs the field file's reader and writer against real files in a temporary folder. The reading
 * half checks how a file's size and the caller's room together decide the count and the complete
 * flag. The writing half kills the writer at one point after another and looks at what the name
 * then holds.
 */
#include "field/field_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/byte_file.h"
#include "testing/field_records.h"
#include "testing/kill_points.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ReadFieldFile, CompleteOnlyWhenTheFileIsWholeRecordsWithinTheRoom) {
    // The reader asks for one byte more than the room. With room 2 it wants 137 bytes; a file of
    // 204 fills that, so count is 137 / 68 = 2 and complete is false. With room 3 it wants 205 and
    // gets 204: complete.
    const struct {
        const char* name;
        std::size_t size;
        int room;
        int count;
        bool complete;
    } cases[] = {
        {"empty", 0, 20, 0, true},
        {"one", 68, 20, 1, true},
        {"full", 20 * 68, 20, 20, true},
        {"a part of a record after one", 68 + 67, 20, 1, false},
        {"more than a field", 21 * 68, 20, 20, false},
        {"exactly the room", 3 * 68, 3, 3, true},
        {"more than the room", 3 * 68, 2, 2, false},
        {"no room", 68, 0, 0, false},
    };
    const TempDir temp;
    const std::string& dir = temp.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        write_bytes(path, numbered_file(1, c.size));
        FieldObject slots[FIELD_CAPACITY] = {};
        const FieldFileContents read = read_field_file(path.c_str(), slots, c.room);
        EXPECT_EQ(read.status, FIELD_FILE_OK);
        EXPECT_EQ(read.count, c.count);
        EXPECT_EQ(read.complete, c.complete);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(image_of(slots[i]), numbered_record(1 + i));
    }
    FieldObject slots[FIELD_CAPACITY];
    EXPECT_EQ(read_field_file((dir + "/missing").c_str(), slots, 20).status,
              FIELD_FILE_CANNOT_OPEN);
}

// However the program ends while it writes, the name holds the old file
// or the whole new one, never a part of either.
TEST(WriteFieldFile, AKillDuringTheWriteLeavesTheOldFileOrTheNew) {
    const TempDir temp;
    const std::string name = temp.file("field.fld");
    // 204 bytes against 1360, numbered from different starts, so neither copy can be taken for the
    // other or for a part of it.
    const Bytes old_copy = numbered_file(50, 3 * 68);
    const Bytes new_copy = numbered_file(0, 20 * 68);
    write_bytes(name, old_copy);
    const TwentyObjects field;
    int old_seen = 0, new_seen = 0;
    const int killed = kill_at_each_system_call(
        [&] { write_field_file(name.c_str(), field.slots, FIELD_CAPACITY); },
        [&](int n) {
            SCOPED_TRACE(n);
            const Bytes now = read_bytes(name);
            if (now == old_copy) {
                ++old_seen;
            } else if (now == new_copy) {
                ++new_seen;
            } else {
                ADD_FAILURE() << "the name holds " << now.size() << " bytes of neither";
            }
            // The next kill must start from the old file again, or a finished rename would count
            // as new from then on.
            write_bytes(name, old_copy);
        });
    if (killed < 0) GTEST_SKIP() << "no tracing here";
    // Killed before the rename the old file is left, after it the new one.
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
    // Each check put the old copy back, so the new one found here comes from a write after the
    // last check.
    EXPECT_EQ(read_bytes(name), new_copy);
}

}  // namespace

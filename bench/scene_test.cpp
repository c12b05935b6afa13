/*
 * Runs scene_read on zero-filled files of chosen sizes, written to a temporary directory that
 * lasts for one test.
 */
#include "bench/scene.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class SceneFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/scene_test.XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the files go first.
        for (const std::string& p : written_) unlink(p.c_str());
        rmdir(dir_.c_str());
    }
    std::string write(const char* name, size_t size) {
        std::string path = dir_ + "/" + name;
        // The spare byte keeps data() from being null when size is 0; it is never written out.
        std::vector<uint8_t> bytes(size + 1, 0);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return path;
        EXPECT_EQ(std::fwrite(bytes.data(), 1, size, f), size);
        std::fclose(f);
        written_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> written_;
};

TEST_F(SceneFile, ReadsWholeRecordsUpToAFullField) {
    struct Case {
        const char* name;
        size_t size;
        bool ok;
        int16_t count;
    };
    // A record takes 68 bytes: 68 + 67 = 135 ends one byte short of a second record, and 21 * 68
    // is one record over a full field.
    const Case cases[] = {
        {"empty", 0, true, 0},           {"one", 68, true, 1},
        {"full", 20 * 68, true, 20},     {"truncated", 68 + 67, false, 0},
        {"too many", 21 * 68, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        // No case expects -1, so a count that was never set shows up, even for the empty file.
        field.object_count = -1;
        EXPECT_EQ(scene_read(write(c.name, c.size).c_str(), field), c.ok);
        if (c.ok) {
            EXPECT_EQ(field.object_count, c.count);
        }
    }
    Field field;
    EXPECT_FALSE(scene_read((dir_ + "/missing").c_str(), field));
}

}  // namespace

// The field files in scenes/ are what txt2fld makes of the scene texts
// beside them, and they are field files: whole 68-byte records, at most a
// full field each.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "field/field.h"
#include "files/byte_order.h"
#include "testing/byte_file.h"

namespace {

namespace fs = std::filesystem;

// The names, without their ending, of the files of dir that end in ending.
std::set<std::string> names_ending(const fs::path& dir, const std::string& ending) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ending && entry.path().stem() != "CMakeLists") {
            names.insert(entry.path().stem().string());
        }
    }
    return names;
}

std::set<std::string> field_files(const fs::path& dir) {
    std::set<std::string> names;
    for (const std::string& name : names_ending(dir, ".fld")) names.insert(name + ".fld");
    return names;
}

// The build made BUILT_SCENES_DIR/NAME.fld of each scenes/NAME.txt.
TEST(SceneFiles, CommittedFilesAreWhatTheTextsMake) {
    const std::set<std::string> names = names_ending(SCENES_DIR, ".txt");
    EXPECT_EQ(names_ending(SCENES_DIR, ".fld"), names);
    EXPECT_EQ(names_ending(BUILT_SCENES_DIR, ".fld"), names);
    EXPECT_GE(names.size(), 6u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_bytes(fs::path(BUILT_SCENES_DIR) / (name + ".fld")),
                  read_bytes(fs::path(SCENES_DIR) / (name + ".fld")))
            << "make the field file again: txt2fld scenes/" << name << ".txt scenes/" << name
            << ".fld";
    }
}

// The README shows the shadow scene's text whole, as the file holds it.
TEST(SceneFiles, TheReadmeShowsTheShadowText) {
    const std::string text = read_text(std::string(SCENES_DIR) + "/shadow.txt");
    EXPECT_NE(read_text(std::string(SOURCE_DIR) + "/README.md").find("```\n" + text + "```\n"),
              std::string::npos);
}

// The gallery, scenes/README.md, shows every text whole, as its file holds
// it, beside its screen picture, each scene once.
TEST(SceneFiles, TheGalleryShowsEveryTextAsItsFileHoldsIt) {
    const std::string gallery = read_text(std::string(SCENES_DIR) + "/README.md");
    for (const std::string& name : names_ending(SCENES_DIR, ".txt")) {
        SCOPED_TRACE(name);
        const std::string heading = "[`" + name + ".txt`](" + name + ".txt)";
        const std::size_t at = gallery.find(heading);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(gallery.find(heading, at + 1), std::string::npos);
        std::string text = read_text(std::string(SCENES_DIR) + "/" + name + ".txt");
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const std::size_t pre = gallery.find("<pre>", at);
        ASSERT_NE(pre, std::string::npos);
        EXPECT_EQ(gallery.compare(pre, 5 + text.size() + 6, "<pre>" + text + "</pre>"), 0)
            << "copy scenes/" << name << ".txt into scenes/README.md again";
        EXPECT_NE(gallery.find("<img src=\"" + name + "-screen.png\"", pre), std::string::npos);
    }
}

TEST(SceneFiles, EveryFileIsAFieldOfSpheresAndPlanes) {
    for (const std::string& name : field_files(SCENES_DIR)) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = read_bytes(fs::path(SCENES_DIR) / name);
        ASSERT_EQ(bytes.size() % FIELD_RECORD_SIZE, 0u);
        const std::size_t count = bytes.size() / FIELD_RECORD_SIZE;
        EXPECT_GE(count, 1u);
        EXPECT_LE(count, static_cast<std::size_t>(FIELD_CAPACITY));
        bool lit = false;
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* record = bytes.data() + i * FIELD_RECORD_SIZE;
            const int16_t kind = get_le_int16(record);
            EXPECT_TRUE(kind == KIND_SPHERE || kind == KIND_PLANE) << i;
            const bool luminous = get_le_int16(record + 62) != 0 ||
                                  get_le_int16(record + 64) != 0 || get_le_int16(record + 66) != 0;
            if (kind == KIND_SPHERE && luminous) lit = true;
        }
        EXPECT_TRUE(lit) << "a scene needs a luminous sphere to light it";
    }
}

TEST(SceneFiles, CrowdFillsTheField) {
    EXPECT_EQ(read_bytes(fs::path(SCENES_DIR) / "crowd.fld").size(),
              static_cast<std::size_t>(FIELD_CAPACITY * FIELD_RECORD_SIZE));
}

TEST(SceneFiles, RecordsAreLaidOutByteByByte) {
    // The first object of the shadow scene is its floor: the plane with
    // normal (0, 1, 0) through (0, -1100, 0), 90 % diffusion, nothing else.
    const std::vector<uint8_t> bytes = read_bytes(fs::path(SCENES_DIR) / "shadow.fld");
    ASSERT_GE(bytes.size(), static_cast<std::size_t>(FIELD_RECORD_SIZE));
    const uint8_t* r = bytes.data();
    EXPECT_EQ(get_le_int16(r), KIND_PLANE);
    const double numbers[6] = {0, 1, 0, 0, -1100, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(get_le_double(r + 2 + 8 * i), numbers[i]) << i;
    const int16_t colours[9] = {0,  0, 0, 90, 90,
                                90, 0, 0, 0};  // reflectivity, diffusion, luminance
    for (int i = 0; i < 9; ++i) EXPECT_EQ(get_le_int16(r + 50 + 2 * i), colours[i]) << i;
    // 1.0 little-endian: 00 00 00 00 00 00 F0 3F at offset 10.
    EXPECT_EQ(r[16], 0xF0);
    EXPECT_EQ(r[17], 0x3F);
}

}  // namespace

/*
 * Checks the way from bytes to a scene in the order a caller meets it: bytes are judged to be a
 * text or a field file, turned into objects, and read whole from a path or from standard input.
 * Objects are compared as the bytes of their encoded records. The tests that need files make them
 * in a TempDir of their own, and standard input is replaced only in a child process, so the tests
 * share nothing but two constant objects.
 */
#include "scene_text/scene_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "field/record.h"
#include "testing/byte_file.h"
#include "testing/no_terminal.h"
#include "testing/temp_dir.h"

namespace {

// The string gets its full size first because encode_record writes into it in place. Its length is
// fixed by FIELD_RECORD_SIZE, so zero bytes within the record do not end it.
std::string record_text(const FieldObject& object) {
    std::string bytes(FIELD_RECORD_SIZE, '\0');
    encode_record(object, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

const FieldObject LAMP = make_sphere({1700, 1500, 600}, 120, {.luminance = {480, 470, 420}});
const FieldObject FLOOR = make_plane({0, 1, 0}, {0, -1100, 0}, {{90, 90, 90}});

TEST(SceneFile, TextsAndFieldFilesToldApart) {
    const struct {
        const char* what;
        std::string bytes;
        std::size_t binary_at;  // the size when it is a text
        bool text;
    } cases[] = {
        {"nothing", "", 0, true},
        {"a scene text", "sphere center 0 0 0 radius 1\n", 29, true},
        {"blanks and line ends of every kind", "\t\n\v\f\r ", 6, true},
        {"a comment in UTF-8", "# 20 \xc3\x97 20\n", 11, true},
        {"a field file", record_text(FLOOR), 0, false},  // kind 2: 02 00
        {"a NUL", std::string("sphere\0", 7), 6, false},
        {"an escape", "plane\x1b", 5, false},
        {"a delete", "plane\x7f", 5, false},
        {"a backspace", "plane\x08", 5, false},
        // Whole records of bytes that no text holds: a field file.
        {"a record of FF bytes", std::string(68, '\xff'), 68, false},
        {"two records of Latin-1", std::string(136, '\xe9'), 136, false},
        {"an overlong slash in a record", "/" + std::string(65, 'a') + "\xc0\xaf", 68, false},
        // Not whole records: a text, whatever its bytes (the reader finds the fault).
        {"69 FF bytes", std::string(69, '\xff'), 69, true},
        {"a record of UTF-8 text", "#" + std::string(65, 'a') + "\xc3\x97", 68, true},
    };
    // Both answers are checked because neither follows from the other: 68 and 69 FF bytes both
    // give their size as binary_at, yet only the 69 count as a text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(first_binary_byte(c.bytes), c.binary_at);
        EXPECT_EQ(is_scene_text(c.bytes), c.text);
    }
}

TEST(SceneFile, ObjectsOfATextAndOfAFieldFile) {
    const SceneContents text = scene_from_bytes(
        "sphere center 1700 1500 600 radius 120 "
        "luminance 480 470 420\n");
    EXPECT_EQ(text.status, SCENE_FILE_OK);
    EXPECT_EQ(text.kind, SCENE_FILE_TEXT);
    ASSERT_EQ(text.objects.size(), 1u);
    EXPECT_EQ(record_text(text.objects[0]), record_text(LAMP));

    // 25 records: more than a field holds, all of them read.
    std::string many;
    // Even places hold FLOOR and odd ones LAMP, so place 24, the last, is a FLOOR again.
    for (int i = 0; i < 25; ++i) many += record_text(i % 2 == 0 ? FLOOR : LAMP);
    const SceneContents field = scene_from_bytes(many);
    EXPECT_EQ(field.status, SCENE_FILE_OK);
    EXPECT_EQ(field.kind, SCENE_FILE_FIELD);
    ASSERT_EQ(field.objects.size(), 25u);
    EXPECT_EQ(record_text(field.objects[24]), record_text(FLOOR));
    // Writing the objects back must give the input byte for byte, which also shows a record
    // swapped or changed in the middle, where the checks above do not look.
    std::vector<uint8_t> written = field_file_bytes(field.objects);
    EXPECT_EQ(std::string(written.begin(), written.end()), many);

    // 100 bytes: one record and 32 bytes of another.
    const SceneContents part = scene_from_bytes(record_text(FLOOR) + std::string(32, '\x01'));
    // A cut record has a status of its own, but the whole record before it is still handed over;
    // part_bytes is the rest, 100 - 68 = 32.
    EXPECT_EQ(part.status, SCENE_FILE_PART_RECORD);
    EXPECT_EQ(part.objects.size(), 1u);
    EXPECT_EQ(part.part_bytes, 32u);

    const SceneContents bad = scene_from_bytes("sphere center 0 0 0\n");
    EXPECT_EQ(bad.status, SCENE_FILE_BAD_TEXT);
    EXPECT_EQ(bad.text.line, 1);
    EXPECT_EQ(bad.text.message, "a sphere needs \"radius\"");
}

TEST(SceneFile, WholeFilesRead) {
    TempDir dir;
    std::string bytes;
    int error = 0;
    write_text(dir.file("scene.txt"), "plane normal 0 1 0 point 0 0 0\n");
    EXPECT_EQ(read_scene_bytes(dir.file("scene.txt").c_str(), &bytes, &error), SCENE_FILE_OK);
    EXPECT_EQ(bytes, "plane normal 0 1 0 point 0 0 0\n");

    EXPECT_EQ(read_scene_bytes(dir.file("missing").c_str(), &bytes, &error),
              SCENE_FILE_CANNOT_READ);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(read_scene_bytes(dir.path().c_str(), &bytes, &error), SCENE_FILE_CANNOT_READ);
    // On Linux a directory can be opened for reading and only the read itself fails, so this is
    // another failure than the missing file's.
    EXPECT_EQ(error, EISDIR);

    // One byte more than a scene may hold (a file with a hole: no disk).
    const std::string large = dir.file("large");
    const int fd = open(large.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(SCENE_FILE_MOST_BYTES + 1)), 0);
    close(fd);
    EXPECT_EQ(read_scene_bytes(large.c_str(), &bytes, &error), SCENE_FILE_TOO_LARGE);
}

TEST(SceneFile, DashIsStandardInput) {
    TempDir dir;
    write_text(dir.file("in"), "# from standard input\n");
    const ChildRun run = in_child_without_terminal([&] {
        const int fd = open(dir.file("in").c_str(), O_RDONLY);
        // The code returned tells which step failed: 3 when the input could not be put in place, 1
        // when the read was refused, 2 when the bytes differ.
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) return 3;
        std::string bytes;
        int error = 0;
        if (read_scene_bytes("-", &bytes, &error) != SCENE_FILE_OK) return 1;
        return bytes == "# from standard input\n" ? 0 : 2;
    });
    EXPECT_EQ(run.status, 0);
}

}  // namespace

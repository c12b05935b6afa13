/*
 * Checks the reading and the printing of scene texts, first apart on written examples and then
 * against each other on 50000 pseudo-random records. Objects are compared as encoded bytes, not as
 * values: a NaN is not equal to itself and -0 equals 0, so comparing doubles would both fail
 * correct results and pass wrong ones. The scene of a floor, a ball and a lamp serves both
 * directions, so its text has to stay exactly as the printer writes it.
 */
#include "scene_text/scene_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "field/record.h"
#include "testing/bad_scene_texts.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes record_bytes(const FieldObject& object) {
    // Sized before the call, as encode_record fills the buffer through a bare pointer.
    Bytes bytes(FIELD_RECORD_SIZE);
    encode_record(object, bytes.data());
    return bytes;
}

// Gives a form that EXPECT_EQ can compare in one step, so the number of objects, their order and
// their bytes are all checked together.
std::vector<Bytes> records_of(const std::vector<FieldObject>& objects) {
    std::vector<Bytes> records;
    for (const FieldObject& o : objects) records.push_back(record_bytes(o));
    return records;
}

Rgb rgb(int red, int green, int blue) {
    // The casts are needed because braces do not let an int that is not a constant narrow to
    // int16_t.
    return {static_cast<int16_t>(red), static_cast<int16_t>(green), static_cast<int16_t>(blue)};
}

// The scene that the README builds at the keyboard: a floor, a white ball
// and a lamp.
const std::vector<FieldObject> FIRST_SCENE = {
    make_plane({0, 1, 0}, {0, -1100, 0}, {rgb(90, 90, 90)}),
    make_sphere({-200, -450, -600}, 650, {rgb(100, 100, 100)}),
    make_sphere({1700, 1500, 600}, 120, {.luminance = rgb(480, 470, 420)}),
};

// Used as input in one test and as expected output in another, so the order of names, the single
// spaces and the last line end all matter.
const std::string FIRST_SCENE_TEXT =
    "plane normal 0 1 0 point 0 -1100 0 diffusion 90 90 90\n"
    "sphere center -200 -450 -600 radius 650 diffusion 100 100 100\n"
    "sphere center 1700 1500 600 radius 120 luminance 480 470 420\n";

FieldObject raw_record(const Bytes& bytes) { return decode_record(bytes.data()); }

// A record of kind 3, which nothing draws: its bytes 0 to 67.
Bytes counting_record() {
    Bytes bytes(FIELD_RECORD_SIZE);
    // Each byte holds its own position, so a group that is shifted, swapped or read in the wrong
    // byte order shows up at once. The first two then become the kind, low byte first, which
    // prints as 0300.
    for (int i = 0; i < FIELD_RECORD_SIZE; ++i) bytes[i] = static_cast<uint8_t>(i);
    bytes[0] = 3;
    bytes[1] = 0;
    return bytes;
}

TEST(SceneText, TextsReadAsTheirObjects) {
    FieldObject with_unused = make_sphere({0, 0, 0}, 1);
    // Gives A0 to AF; the text below writes the first eight bytes in capitals and the rest in
    // small letters, so both kinds of digit are covered.
    for (int i = 0; i < 16; ++i) with_unused.sphere.unused[i] = static_cast<uint8_t>(0xA0 + i);
    const struct {
        const char* what;
        std::string text;
        std::vector<FieldObject> objects;
    } cases[] = {
        {"the README's scene", FIRST_SCENE_TEXT, FIRST_SCENE},
        {"names in any order, zero colours given",
         "sphere luminance 480 470 420 radius 120 center 1700 1500 600 reflectivity 0 0 0\n",
         {FIRST_SCENE[2]}},
        {"comments, blank lines, tabs, line ends of two bytes, no last line end",
         "# the floor\r\n\r\n\tplane normal 0 1 0 point 0 -1100 0 # and its colour:\r\n"
         "  \t  \r\n"
         "plane normal 0 1 0 point 0 -1100 0 diffusion 90 90 90",
         {make_plane({0, 1, 0}, {0, -1100, 0}), FIRST_SCENE[0]}},
        {"continued lines, a comment after a backslash, a backslash at the end",
         "sphere center 1700 1500 600 \\  # the lamp\n"
         "    radius 120\\\n"
         "    luminance 480 470 420\\",
         {FIRST_SCENE[2]}},
        {"every colour, negative and beyond the nominal ranges",
         "plane normal 0 5 0 point 1.5 -2.25 1e3 diffusion -1 150 32767 "
         "reflectivity 0 -32768 7 luminance 300 0 1\n",
         {make_plane({0, 5, 0}, {1.5, -2.25, 1000},
                     {rgb(-1, 150, 32767), rgb(0, -32768, 7), rgb(300, 0, 1)})}},
        {"a sphere's unused bytes",
         "sphere center 0 0 0 radius 1 unused A0A1A2A3A4A5A6A7a8a9aaabacadaeaf\n",
         {with_unused}},
        {"a raw record, in groups of any size",
         "raw 0300 02030405 06 0708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f \\\n"
         "    202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f40414243\n",
         {raw_record(counting_record())}},
        {"nothing", "", {}},
        {"comments only", "# no objects\n\n   # none at all\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SceneText read = parse_scene_text(c.text);
        // ASSERT, with the fault printed, because after a failed reading the list of objects is
        // empty and comparing it would say nothing about the cause.
        ASSERT_EQ(read.status, SCENE_TEXT_OK)
            << read.line << ":" << read.column << ": " << read.message;
        EXPECT_EQ(records_of(read.objects), records_of(c.objects));
    }
}

// Each object's place is its keyword's: after comments and blank lines, on
// a line that continues, after blanks, a raw record too.
TEST(SceneText, ObjectsKnowWhereTheyBegin) {
    // A valid raw record of 136 digits; only its place in the text matters here, not its content.
    const std::string raw_hex(2 * FIELD_RECORD_SIZE, '0');
    const std::string text =
        "# a comment\n"
        "\n"
        "plane normal 0 1 0 point 0 -1100 0\n"
        "  \tsphere center 0 0 0 \\\n"
        "    radius 1\n"
        "raw " +
        raw_hex + "\n";
    const SceneText read = parse_scene_text(text);
    ASSERT_EQ(read.status, SCENE_TEXT_OK) << read.message;
    ASSERT_EQ(read.places.size(), 3u);
    const int expected[][2] = {{3, 1}, {4, 4}, {6, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.places[i].line, expected[i][0]);
        EXPECT_EQ(read.places[i].column, expected[i][1]);
    }
    // The added sphere lacks its center, and that one fault must also drop the places of the three
    // good objects before it.
    EXPECT_TRUE(parse_scene_text(text + "sphere radius 1\n").places.empty());
}

TEST(SceneText, BadTextsSayWhereAndWhy) {
    // The list is kept in a testing header, and each entry states the exact place and message, so
    // a change to the wording of a message must be made there too.
    for (const BadSceneText& bad : bad_scene_texts()) {
        SCOPED_TRACE(bad.fault);
        const SceneText read = parse_scene_text(bad.text);
        EXPECT_EQ(read.status, SCENE_TEXT_BAD);
        EXPECT_EQ(read.line, bad.line);
        EXPECT_EQ(read.column, bad.column);
        EXPECT_EQ(read.message, bad.message);
        EXPECT_TRUE(read.objects.empty());
    }
}

TEST(SceneText, MessagesShowNoControlCharacter) {
    // An escape sequence in the text would act on the terminal that shows
    // the message.
    const SceneText read = parse_scene_text("sphere center 0 0 0 radius 1\x1b[2J\n");
    EXPECT_EQ(read.status, SCENE_TEXT_BAD);
    // The escape byte is no blank, so the whole of 1, ESC, [2J is one word. The ESC is shown as
    // \x1b and the printable rest stays as it is.
    EXPECT_EQ(read.message, "expected a number after \"radius\", found \"1\\x1b[2J\"");
}

TEST(SceneText, ObjectsPrintAsTheirLines) {
    FieldObject with_unused = FIRST_SCENE[1];
    // Only the last of the 16 bytes is set, so a printer that looked at just the first ones would
    // wrongly leave "unused" out.
    with_unused.sphere.unused[15] = 1;
    // The geometry takes 65 columns and the colours 63, together far past 79, so the colours must
    // move to a second line. The third of the center's numbers needs 16 digits to read back
    // exactly.
    FieldObject wide = make_sphere({-1234.5678, 98765.4321, 1.0 / 3}, 650,
                                   {rgb(100, 100, 100), rgb(5, 5, 5), rgb(480, 470, 420)});
    const struct {
        const char* what;
        FieldObject object;
        std::string text;
    } cases[] = {
        {"a plane", FIRST_SCENE[0], "plane normal 0 1 0 point 0 -1100 0 diffusion 90 90 90\n"},
        {"a lamp", FIRST_SCENE[2],
         "sphere center 1700 1500 600 radius 120 luminance 480 470 420\n"},
        {"no colours", make_sphere({0, 0, 0}, 0.5), "sphere center 0 0 0 radius 0.5\n"},
        {"the colours continued on the next line past 79 columns", wide,
         "sphere center -1234.5678 98765.4321 0.3333333333333333 radius 650 \\\n"
         "    diffusion 100 100 100 reflectivity 5 5 5 luminance 480 470 420\n"},
        {"unused bytes", with_unused,
         "sphere center -200 -450 -600 radius 650 diffusion 100 100 100 \\\n"
         "    unused 00000000000000000000000000000001\n"},
        {"a NaN and infinities",
         make_plane({std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}, {-0.0, 0, 0}),
         "plane normal nan inf -inf point -0 0 0\n"},
        {"a record of another kind", raw_record(counting_record()),
         "raw 0300 0203040506070809 0a0b0c0d0e0f1011 1213141516171819 \\\n"
         "    1a1b1c1d1e1f2021 2223242526272829 2a2b2c2d2e2f3031 \\\n"
         "    323334353637 38393a3b3c3d 3e3f40414243\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(print_scene_object(c.object), c.text);
    }
    // The printer of a whole list must add nothing between the objects or after them.
    EXPECT_EQ(print_scene_text(FIRST_SCENE.data(), FIRST_SCENE.size()), FIRST_SCENE_TEXT);
}

// Any 68 bytes, and records whose parts are the hard cases: spheres and
// planes, NaNs of every kind, infinities, subnormals, zero triples that
// the text leaves out, unused bytes zero or not.
Bytes random_record(std::mt19937_64& random) {
    Bytes bytes(FIELD_RECORD_SIZE);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // Shapes 0 to 5 alternate between sphere and plane, 6 is KIND_NONE and 7 leaves all bytes
    // random. So three in eight records are spheres and three planes by design, where random kind
    // bytes alone would hardly ever give one.
    const int shape = static_cast<int>(random() % 8);
    if (shape == 7) return bytes;  // any bytes at all
    const int16_t kinds[] = {KIND_SPHERE, KIND_PLANE, KIND_NONE};
    const int16_t kind = shape < 6 ? kinds[shape % 2] : kinds[2];
    bytes[0] = static_cast<uint8_t>(kind);
    bytes[1] = 0;
    for (int d = 0; d < 6; ++d) {
        const uint64_t special[] = {0x7ff8000000000000, 0xfff8000000000000, 0x7ff0000000000001,
                                    0x7ff4000000000000, 0x7ff0000000000000, 0xfff0000000000000,
                                    0x0000000000000001, 0x800fffffffffffff, 0x0000000000000000,
                                    0x8000000000000000, 0x4084500000000000 /* 650 */};
        // About two in three doubles keep their random bits; the others get one of the special
        // patterns.
        if (random() % 3 != 0) continue;
        const uint64_t bits = special[random() % std::size(special)];
        // The bits are written as bytes, low byte first, and do not pass through a double, so a
        // NaN keeps exactly the pattern listed. Double d starts at byte 2 + 8 * d.
        for (int i = 0; i < 8; ++i) bytes[2 + 8 * d + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    // A sphere's four doubles end at byte 2 + 4 * 8 = 34, and its 16 unused bytes follow. Half of
    // the spheres get zeros there, so both the printed and the omitted "unused" occur.
    if (kind == KIND_SPHERE && random() % 2 == 0) std::memset(bytes.data() + 34, 0, 16);
    for (int t = 0; t < 3; ++t) {
        // Triple t starts at byte 50 + 6 * t. Each is cleared half of the time, which mixes
        // colours left out with colours given in one object.
        if (random() % 2 == 0) std::memset(bytes.data() + 50 + 6 * t, 0, 6);
    }
    return bytes;
}

TEST(SceneText, AnyRecordReadsBackFromItsTextByteForByte) {
    // A fixed seed makes each run test the same records, so a failure can be repeated. The values
    // are taken with % and not through a distribution, whose results may differ between libraries.
    std::mt19937_64 random(68);
    std::vector<FieldObject> objects;
    std::vector<Bytes> records;
    for (int i = 0; i < 50000; ++i) {
        const Bytes bytes = random_record(random);
        const FieldObject object = decode_record(bytes.data());
        const std::string text = print_scene_object(object);
        const SceneText read = parse_scene_text(text);
        // The first failure ends the test and prints the text in question, instead of reporting
        // thousands of records alike.
        ASSERT_EQ(read.status, SCENE_TEXT_OK) << text << read.message;
        // Must hold before objects[0] is used below.
        ASSERT_EQ(read.objects.size(), 1u) << text;
        // Compared with the bytes first drawn, not with the decoded object, so a loss in
        // decode_record or encode_record is noticed as well.
        ASSERT_EQ(record_bytes(read.objects[0]), bytes) << text;
        objects.push_back(object);
        records.push_back(bytes);
    }
    // And all of them as one text.
    const SceneText read = parse_scene_text(print_scene_text(objects.data(), objects.size()));
    ASSERT_EQ(read.status, SCENE_TEXT_OK);
    // Joined, the texts also show what single ones cannot: an object whose text ran into the next
    // one, or values carried over from one object to another.
    EXPECT_EQ(records_of(read.objects), records);
}

}  // namespace

/*
 * Checks object entry and listing by feeding typed answers from a string and capturing standard
 * output. The entry tests compare the printed prompts, the count, the bytes of the filled slot and
 * the next unread word, so a read that takes too much or too little shows up even when the stored
 * object looks right. The listing tests compare the printed text exactly. Expected objects come
 * from the make_ functions, whose unnamed bytes are zero, so they match a slot that was zero
 * before entry.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testing/program_text.h"

namespace {

FieldObject sphere(Vector center, double radius, Rgb diffusion, Rgb reflectivity, Rgb luminance) {
    return make_sphere(center, radius, {diffusion, reflectivity, luminance});
}

FieldObject plane(Vector normal, Vector point, Rgb diffusion, Rgb reflectivity, Rgb luminance) {
    return make_plane(normal, point, {diffusion, reflectivity, luminance});
}

// A record as hex bytes, so that a mismatch shows where it is.
std::string hex(const FieldObject& o) {
    // All 68 bytes are copied out, the unused part of a sphere included, so two records match here
    // only if they are the same byte for byte. On a little-endian machine a sphere's text starts
    // with 01 00, its kind.
    unsigned char bytes[sizeof o];
    std::memcpy(bytes, &o, sizeof o);
    std::string text;
    // Room for two hex digits, the blank and the terminating zero.
    char two[4];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x ", b);
        text += two;
    }
    return text;
}

std::string next_word(AnswerStream& in) {
    // The preset word stays when nothing is left to read, so the end of input can be told from a
    // pending word.
    std::string word = "<end>";
    answer_read_word(in, word);
    return word;
}

// A slot that has held something before: every byte 0x5A.
FieldObject used_slot() {
    FieldObject o;
    // A non-zero pattern makes a byte that was cleared differ from one that was left alone; a
    // zeroed slot could not show this.
    std::memset(&o, 0x5A, sizeof o);
    return o;
}

// Each case runs one whole command. In the 16-bit case 70000 is stored as 70000 - 65536 = 4464,
// and 100000 as 100000 - 131072 = -31072. In the case with x in the normal, 1 and 2 are stored,
// the third coordinate stays 0, and since x is never consumed the later prompts store nothing.
TEST(Entry, AnswersFillTheFreeSlot) {
    const struct {
        const char* name;
        bool is_plane;
        std::string answers;
        FieldObject after;
        std::string left;  // the next word still pending afterwards
    } cases[] = {
        {"a sphere, one answer a line", false, "1 -2 0.5\n3\n10 20 30\n40 50 60\n70 80 90\n",
         sphere({1, -2, 0.5}, 3, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}), "<end>"},
        {"a plane, one answer a line", true, "0 1 0\n0 -1 0\n100 100 100\n0 0 0\n0 0 0\n",
         plane({0, 1, 0}, {0, -1, 0}, {100, 100, 100}, {0, 0, 0}, {0, 0, 0}), "<end>"},
        {"six numbers on one line answer both plane prompts", true,
         "0 0 1 2 3 4\n1 2 3 4 5 6 7 8 9\n",
         plane({0, 0, 1}, {2, 3, 4}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}), "<end>"},
        {"a fourth number answers the next prompt", false,
         "0 0 0 1 10 20 30 40\n50 60\n70 80 90 next\n",
         sphere({0, 0, 0}, 1, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}), "next"},
        {"answers spread over lines", false, "\n\n 1\n\t2\n3 4\n5\n6\n7 8 9 10 11 12\n13\n",
         sphere({1, 2, 3}, 4, {5, 6, 7}, {8, 9, 10}, {11, 12, 13}), "<end>"},
        {"no range is tested", false, "0 0 0 -1 -5 150 32767 999 -1000 0 255 256 -32768\n",
         sphere({0, 0, 0}, -1, {-5, 150, 32767}, {999, -1000, 0}, {255, 256, -32768}), "<end>"},
        {"numbers beyond 16 bits keep their low 16 bits", false,
         "0 0 0 1 32768 65536 70000 -32769 -65537 100000 1 2 3\n",
         sphere({0, 0, 0}, 1, {-32768, 0, 4464}, {32767, -1, -31072}, {1, 2, 3}), "<end>"},
        // The failed read leaves the slot as it was, and every later numeric
        // read of the command meets the same text and stops at once.
        {"letters at the center prompt", false, "abc 1 2 3 4 5 6 7 8 9 10 11 12\n",
         sphere({0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}), "abc"},
        {"letters in the middle of a triple", true, "1 2 x 4 5 6\n",
         plane({1, 2, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}), "x"},
        {"letters at a colour prompt", false, "1 2 3 4 5 6 oops 7 8 9\n",
         sphere({1, 2, 3}, 4, {5, 6, 0}, {0, 0, 0}, {0, 0, 0}), "oops"},
        {"end of input", true, "", plane({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}),
         "<end>"},
        {"end of input in the middle", false, "1 2 3 4 5",
         sphere({1, 2, 3}, 4, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}), "<end>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field field{};
        // Starting at 3 shows that the new object goes to the slot named by the count, and not
        // simply to the first one.
        field.object_count = 3;
        AnswerStream in = answer_stream_from_text(c.answers);
        testing::internal::CaptureStdout();
        if (c.is_plane) {
            add_plane(field, in);
        } else {
            add_sphere(field, in);
        }
        // The full set of prompts is expected in every case, the failed reads included: bad text
        // does not end the command early.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  c.is_plane ? PLANE_PROMPTS : SPHERE_PROMPTS);
        EXPECT_EQ(field.object_count, 4);
        EXPECT_EQ(hex(field.slots[3]), hex(c.after));
        // The slot behind the new one must still be zero, so a write past the end of the record
        // would be seen.
        EXPECT_EQ(hex(field.slots[4]), hex(FieldObject{}));
        EXPECT_EQ(next_word(in), c.left);
    }
}

// The answers give center 1 2 3, radius 4 and diffusion 5 6 7; the word none then stops both
// remaining triples. Their channels keep the bytes 5A 5A, which is 23130 each.
TEST(Entry, TheSlotIsNotCleared) {
    // Whatever the free slot held stays where no answer landed, and bytes 34
    // to 49 of a sphere are never written.
    Field field{};
    field.slots[0] = used_slot();
    AnswerStream in = answer_stream_from_text("1 2 3 4 5 6 7 none");
    testing::internal::CaptureStdout();
    add_sphere(field, in);
    // The text is not needed, but the call ends the capture, and GoogleTest allows just one
    // capture of standard output at a time.
    testing::internal::GetCapturedStdout();
    // Built from the same pattern and changed only where an answer or the kind was stored, so the
    // comparison also covers the bytes that must stay.
    FieldObject expected = used_slot();
    expected.kind = KIND_SPHERE;
    expected.sphere.center = {1, 2, 3};
    expected.sphere.radius = 4;
    expected.diffusion = {5, 6, 7};
    EXPECT_EQ(hex(field.slots[0]), hex(expected));
    EXPECT_EQ(field.object_count, 1);
}

TEST(Entry, AFullFieldIsRefusedBeforeAnyPrompt) {
    for (bool is_plane : {false, true}) {
        SCOPED_TRACE(is_plane ? "plane" : "sphere");
        Field field{};
        field.object_count = FIELD_CAPACITY;
        // Fifteen numbers would answer a whole plane and more than a whole sphere, which takes 13.
        // If the refusal came after a read, the next word would no longer be 1.
        AnswerStream in = answer_stream_from_text("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15");
        testing::internal::CaptureStdout();
        if (is_plane) {
            add_plane(field, in);
        } else {
            add_sphere(field, in);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "The field is full.\n");
        EXPECT_EQ(field.object_count, FIELD_CAPACITY);
        EXPECT_EQ(next_word(in), "1");  // nothing was read
        Field untouched{};
        untouched.object_count = FIELD_CAPACITY;
        // The slots take 20 * 68 = 1360 bytes and the two-byte count follows at once, so the
        // structure has no padding whose content could disturb a byte comparison.
        EXPECT_EQ(std::memcmp(&field, &untouched, sizeof field), 0);
    }
}

// The upper edge from the other side: with 19 objects the plane goes into slots[19], the last one,
// and the count becomes 20.
TEST(Entry, OneBelowFullStillTakesAnObject) {
    Field field{};
    field.object_count = FIELD_CAPACITY - 1;
    AnswerStream in = answer_stream_from_text("1 0 0 0 0 0 1 1 1 2 2 2 3 3 3");
    testing::internal::CaptureStdout();
    add_plane(field, in);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), PLANE_PROMPTS);
    EXPECT_EQ(field.object_count, FIELD_CAPACITY);
    EXPECT_EQ(hex(field.slots[FIELD_CAPACITY - 1]),
              hex(plane({1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3})));
}

// Belongs to the colours 10 to 90 used for the spheres in both listing tests; the objects and this
// text must change together.
const std::string COLOURS_OF_THE_SPHERE =
    "Diffusion 10% Red, 20% Green, 30% Blue\n"
    "Reflectivity 40% Red, 50% Green, 60% Blue\n"
    "Luminance 70 Red, 80 Green, 90 Blue\n";

// Values are printed with six decimals: 1234.5678909 becomes 1234.567891, 2.5e-7 becomes 0.000000,
// and -0.0000004 rounds to zero but keeps its minus sign.
TEST(Listing, EachKind) {
    // Both odd kinds carry complete sphere data, so the test shows that the kind alone decides and
    // that none of the data is printed for them.
    FieldObject unknown = sphere({1, 2, 3}, 4, {5, 6, 7}, {8, 9, 10}, {11, 12, 13});
    unknown.kind = 7;
    FieldObject none = unknown;
    none.kind = KIND_NONE;
    const struct {
        const char* name;
        FieldObject object;
        std::string text;
    } cases[] = {
        {"sphere", sphere({1, -2, 0.5}, 3, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}),
         "Sphere. Center(1.000000, -2.000000, 0.500000).  Radius = 3.000000\n" +
             COLOURS_OF_THE_SPHERE + "\n"},
        {"plane", plane({0, 1, 0}, {0, -1, 0}, {100, 100, 100}, {0, 0, 0}, {0, 0, 0}),
         "Plane. Normal(0.000000, 1.000000, 0.000000)\n"
         "        Point(0.000000, -1.000000, 0.000000)\n"
         "Diffusion 100% Red, 100% Green, 100% Blue\n"
         "Reflectivity 0% Red, 0% Green, 0% Blue\n"
         "Luminance 0 Red, 0 Green, 0 Blue\n"
         "\n"},
        {"six digits, rounded", sphere({1234.5678909, -0.0000004, 1e6 / 4}, 2.5e-7, {}, {}, {}),
         "Sphere. Center(1234.567891, -0.000000, 250000.000000).  Radius = 0.000000\n"
         "Diffusion 0% Red, 0% Green, 0% Blue\n"
         "Reflectivity 0% Red, 0% Green, 0% Blue\n"
         "Luminance 0 Red, 0 Green, 0 Blue\n"
         "\n"},
        {"out-of-range colours",
         plane({0, 0, -5}, {1, 1, 1}, {-5, 150, 32767}, {999, -1000, 0}, {255, 256, -32768}),
         "Plane. Normal(0.000000, 0.000000, -5.000000)\n"
         "        Point(1.000000, 1.000000, 1.000000)\n"
         "Diffusion -5% Red, 150% Green, 32767% Blue\n"
         "Reflectivity 999% Red, -1000% Green, 0% Blue\n"
         "Luminance 255 Red, 256 Green, -32768 Blue\n"
         "\n"},
        {"kind 0", none, "\n"},
        {"kind 7", unknown, "Unknown object type.\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        list_object(c.object);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    }
}

// With a count of 3 the output is the sphere, one empty line for the slot of kind 0, and the
// unknown-type line. A count of 0 prints its message although the slots hold objects, since the
// count and not the content marks the end.
TEST(Listing, TheWholeFieldInOrder) {
    FieldObject slots[FIELD_CAPACITY] = {};
    slots[0] = sphere({1, -2, 0.5}, 3, {10, 20, 30}, {40, 50, 60}, {70, 80, 90});
    slots[1].kind = KIND_NONE;
    slots[2] = slots[0];
    slots[2].kind = 3;
    slots[3] = slots[0];  // beyond the count: not listed
    const struct {
        int16_t count;
        std::string text;
    } cases[] = {
        {0, "No object defined.\n"},
        {1, "Sphere. Center(1.000000, -2.000000, 0.500000).  Radius = 3.000000\n" +
                COLOURS_OF_THE_SPHERE + "\n"},
        {3, "Sphere. Center(1.000000, -2.000000, 0.500000).  Radius = 3.000000\n" +
                COLOURS_OF_THE_SPHERE + "\n\nUnknown object type.\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        testing::internal::CaptureStdout();
        list_field(slots, c.count);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    }
}

}  // namespace

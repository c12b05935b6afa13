/*
 * Pins down the 68-byte record image from both sides. One sphere written out by hand fixes the
 * layout as a whole, then tables set a single field at a time to prove its offset and byte order.
 * The last tests send arbitrary bytes through decode and encode, and check that encode fills the
 * record and stops at its end. Most tests encode the decoded object again, so a fault in either
 * direction shows up as a byte that differs.
 */
#include "field/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A sphere written out by hand, byte by byte: center (1, -2, 0.5), radius 3,
// bytes 34 to 49 holding 0xA0 to 0xAF, reflectivity (100, 0, -1), diffusion
// (50, 150, 7), luminance (255, 300, -32768).
const Bytes HAND_SPHERE = {
    0x01, 0x00,                                      // kind 1
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 2: center x  1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // 10: center y -2.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,  // 18: center z  0.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x40,  // 26: radius    3.0
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,  // 34: not read by a sphere
    0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,  //
    0x64, 0x00, 0x00, 0x00, 0xFF, 0xFF,              // 50: reflectivity
    0x32, 0x00, 0x96, 0x00, 0x07, 0x00,              // 56: diffusion
    0xFF, 0x00, 0x2C, 0x01, 0x00, 0x80,              // 62: luminance
};

Bytes encoded(const FieldObject& object) {
    Bytes bytes(FIELD_RECORD_SIZE);
    encode_record(object, bytes.data());
    return bytes;
}

TEST(Record, HandWrittenSphereReadsBack) {
    // Stops the test here on a wrong size, since decode_record takes a bare pointer and reads 68
    // bytes whatever the vector holds.
    ASSERT_EQ(HAND_SPHERE.size(), 68u);
    FieldObject s = decode_record(HAND_SPHERE.data());
    EXPECT_EQ(s.kind, KIND_SPHERE);
    Vector center = s.sphere.center;
    EXPECT_EQ(center.x, 1.0);
    EXPECT_EQ(center.y, -2.0);
    EXPECT_EQ(center.z, 0.5);
    EXPECT_EQ(s.sphere.radius, 3.0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.sphere.unused[i], 0xA0 + i) << i;
    Rgb reflectivity = s.reflectivity, diffusion = s.diffusion, luminance = s.luminance;
    EXPECT_EQ(reflectivity.red, 100);
    EXPECT_EQ(reflectivity.green, 0);
    EXPECT_EQ(reflectivity.blue, -1);
    EXPECT_EQ(diffusion.red, 50);
    EXPECT_EQ(diffusion.green, 150);
    EXPECT_EQ(diffusion.blue, 7);
    // Values outside a colour's usual range must pass unchanged: 2C 01 is 0x012C = 300, and 00 80
    // is 0x8000, the lowest signed 16-bit value, -32768.
    EXPECT_EQ(luminance.red, 255);
    EXPECT_EQ(luminance.green, 300);
    EXPECT_EQ(luminance.blue, -32768);
    EXPECT_EQ(encoded(s), HAND_SPHERE);
}

TEST(Record, PlaneDoublesAtTheirOffsets) {
    // 1.0 is 3F F0 00 00 00 00 00 00: in little-endian order F0 3F close
    // the eight bytes.
    const struct {
        int offset;
        double (*read)(const FieldObject&);
    } cases[] = {
        {2, [](const FieldObject& o) { return o.plane.normal.x; }},
        {10, [](const FieldObject& o) { return o.plane.normal.y; }},
        {18, [](const FieldObject& o) { return o.plane.normal.z; }},
        {26, [](const FieldObject& o) { return o.plane.point.x; }},
        {34, [](const FieldObject& o) { return o.plane.point.y; }},
        {42, [](const FieldObject& o) { return o.plane.point.z; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        Bytes bytes(FIELD_RECORD_SIZE, 0);
        bytes[0] = KIND_PLANE;
        bytes[c.offset + 6] = 0xF0;
        bytes[c.offset + 7] = 0x3F;
        FieldObject plane = decode_record(bytes.data());
        // The other bytes are zero, so the other five coordinates must read 0.0. Should two
        // readers share an offset, the sum would be 2.0 although the tested one still reads 1.0.
        double sum = 0;
        for (const auto& other : cases) sum += other.read(plane);
        EXPECT_EQ(c.read(plane), 1.0);
        EXPECT_EQ(sum, 1.0);  // and no other coordinate took it
        EXPECT_EQ(encoded(plane), bytes);
    }
}

TEST(Record, ColourChannelsAtTheirOffsets) {
    const struct {
        int offset;
        int16_t (*read)(const FieldObject&);
    } cases[] = {
        {50, [](const FieldObject& o) { return o.reflectivity.red; }},
        {52, [](const FieldObject& o) { return o.reflectivity.green; }},
        {54, [](const FieldObject& o) { return o.reflectivity.blue; }},
        {56, [](const FieldObject& o) { return o.diffusion.red; }},
        {58, [](const FieldObject& o) { return o.diffusion.green; }},
        {60, [](const FieldObject& o) { return o.diffusion.blue; }},
        {62, [](const FieldObject& o) { return o.luminance.red; }},
        {64, [](const FieldObject& o) { return o.luminance.green; }},
        {66, [](const FieldObject& o) { return o.luminance.blue; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        Bytes bytes(FIELD_RECORD_SIZE, 0);
        bytes[0] = KIND_SPHERE;
        // Two different bytes show the order as well as the place: read high byte first, they
        // would give 0x3412 = 13330.
        bytes[c.offset] = 0x34;  // 0x1234 = 4660
        bytes[c.offset + 1] = 0x12;
        FieldObject object = decode_record(bytes.data());
        int sum = 0;
        for (const auto& other : cases) sum += other.read(object);
        EXPECT_EQ(c.read(object), 4660);
        EXPECT_EQ(sum, 4660);
        EXPECT_EQ(encoded(object), bytes);
    }
}

TEST(Record, EveryByteSurvivesWhateverTheKind) {
    // Kinds that no command creates, and geometry bytes that are no sensible
    // double (NaNs with payloads, infinities, denormals among them).
    for (int kind : {0, 1, 2, 7, -1}) {  // none, sphere, plane, unknown codes
        SCOPED_TRACE(kind);
        for (int fill : {0x00, 0x7F, 0xFF, 0xF8, 0x01}) {
            SCOPED_TRACE(fill);
            Bytes bytes(FIELD_RECORD_SIZE);
            for (int i = 0; i < FIELD_RECORD_SIZE; ++i) {
                // 37 is odd, so i * 37 gives 68 different low bytes, and the XOR with fill keeps
                // them different. A byte moved to another place therefore cannot go unnoticed. For
                // fill 0x7F and i = 1 the byte is 0x7F ^ 0x25 = 0x5A.
                bytes[i] = static_cast<uint8_t>(fill ^ (i * 37));
            }
            // The kind goes in last, over the pattern's first two bytes, low byte first; -1
            // becomes FF FF. Kind 1 sends the geometry through the sphere view, the other kinds
            // through the plane view, and both must give back the same bytes.
            bytes[0] = static_cast<uint8_t>(kind);
            bytes[1] = static_cast<uint8_t>(kind >> 8);
            EXPECT_EQ(encoded(decode_record(bytes.data())), bytes);
        }
    }
}

TEST(Record, EncodeWritesAllSixtyEightBytes) {
    FieldObject plane{};
    plane.kind = KIND_PLANE;
    plane.plane.normal = {0, 1, 0};
    plane.plane.point = {0, -1, 0};
    plane.diffusion = {100, 100, 100};
    // The filler is not zero because most of the expected bytes are: a byte that encode_record
    // skipped would stay 0xEE and fail the comparison, where a zeroed buffer would hide it.
    Bytes bytes(FIELD_RECORD_SIZE + 1, 0xEE);  // one guard byte after the record
    encode_record(plane, bytes.data());
    Bytes expected(FIELD_RECORD_SIZE + 1, 0);
    expected[0] = 0x02;
    expected[10 + 6] = 0xF0;  // normal.y = 1.0
    expected[10 + 7] = 0x3F;
    // -1.0 differs from 1.0 only in the sign bit, the top bit of the last byte: 0x3F becomes 0xBF.
    expected[34 + 6] = 0xF0;  // point.y = -1.0
    expected[34 + 7] = 0xBF;
    // 100 fits in the low byte of each channel, so the high bytes at 57, 59 and 61 stay zero.
    expected[56] = expected[58] = expected[60] = 100;
    expected[FIELD_RECORD_SIZE] = 0xEE;
    EXPECT_EQ(bytes, expected);
}

}  // namespace

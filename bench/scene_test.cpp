#include "bench/scene.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Scene, DecodesThePackedLittleEndianRecord) {
    uint8_t bytes[FIELD_RECORD_SIZE] = {};
    bytes[0] = 1;  // a sphere
    // centre (1.5, -2, 1000), radius 0.25, doubles at 2, 10, 18, 26
    const uint8_t one_and_a_half[] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    const uint8_t minus_two[] = {0, 0, 0, 0, 0, 0, 0, 0xC0};
    const uint8_t thousand[] = {0, 0, 0, 0, 0, 0x40, 0x8F, 0x40};
    const uint8_t quarter[] = {0, 0, 0, 0, 0, 0, 0xD0, 0x3F};
    std::memcpy(bytes + 2, one_and_a_half, 8);
    std::memcpy(bytes + 10, minus_two, 8);
    std::memcpy(bytes + 18, thousand, 8);
    std::memcpy(bytes + 26, quarter, 8);
    bytes[34] = 0xAB;  // carried along unread
    bytes[50] = 50;    // reflectivity red 50
    bytes[56] = 0xFF;  // diffusion red -1
    bytes[57] = 0xFF;
    bytes[66] = 0x00;  // luminance blue 256
    bytes[67] = 0x01;

    FieldObject object = scene_decode(bytes);
    EXPECT_EQ(object.kind, KIND_SPHERE);
    Vector center = object.sphere.center;
    double radius = object.sphere.radius;
    EXPECT_EQ(center.x, 1.5);
    EXPECT_EQ(center.y, -2.0);
    EXPECT_EQ(center.z, 1000.0);
    EXPECT_EQ(radius, 0.25);
    Rgb reflectivity = object.reflectivity;
    Rgb diffusion = object.diffusion;
    Rgb luminance = object.luminance;
    EXPECT_EQ(reflectivity.red, 50);
    EXPECT_EQ(diffusion.red, -1);
    EXPECT_EQ(luminance.blue, 256);

    uint8_t again[FIELD_RECORD_SIZE];
    scene_encode(object, again);
    EXPECT_EQ(std::memcmp(bytes, again, FIELD_RECORD_SIZE), 0);
}

class SceneFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/scene_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const std::string& p : written_) unlink(p.c_str());
        rmdir(dir_.c_str());
    }
    std::string write(const char* name, size_t size) {
        std::string path = dir_ + "/" + name;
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
    const Case cases[] = {
        {"empty", 0, true, 0},           {"one", 68, true, 1},
        {"full", 20 * 68, true, 20},     {"truncated", 68 + 67, false, 0},
        {"too many", 21 * 68, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.object_count = -1;
        EXPECT_EQ(scene_read(write(c.name, c.size).c_str(), field), c.ok);
        if (c.ok) {
            EXPECT_EQ(field.object_count, c.count);
        }
    }
    Field field;
    EXPECT_FALSE(scene_read((dir_ + "/missing").c_str(), field));
}

TEST(Scene, PixelRaysOfTheDrawCommand) {
    struct Case {
        int x;
        int y;
        Vector origin;
        Vector direction;
    };
    const Case cases[] = {
        {0, 0, {-1000, -1000, 2000}, {-0.25, -0.25, -1}},
        {160, 0, {0, -1000, 2000}, {0, -0.25, -1}},
        {319, 0, {993.75, -1000, 2000}, {993.75 / 4000, -0.25, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        PixelRay ray = pixel_ray(c.x, c.y);
        EXPECT_EQ(ray.origin.x, c.origin.x);
        EXPECT_EQ(ray.origin.y, c.origin.y);
        EXPECT_EQ(ray.origin.z, c.origin.z);
        EXPECT_EQ(ray.direction.x, c.direction.x);
        EXPECT_EQ(ray.direction.y, c.direction.y);
        EXPECT_EQ(ray.direction.z, c.direction.z);
    }
    // No row lies at sy = 0: rows 87 and 88 lie at about -5.714 and +5.714.
    EXPECT_NEAR(pixel_ray(0, 87).origin.y, -5.714, 0.001);
    EXPECT_NEAR(pixel_ray(0, 88).origin.y, 5.714, 0.001);
    EXPECT_NEAR(pixel_ray(0, 174).origin.y, 988.571, 0.001);
}

}  // namespace

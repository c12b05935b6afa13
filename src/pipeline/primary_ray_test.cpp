#include "pipeline/primary_ray.h"

#include <gtest/gtest.h>

namespace {

TEST(PrimaryRay, PixelsOfTheFullImage) {
    // Expected values worked out by hand, and where they are not short
    // decimals, as the doubles that divide, multiply, add give.
    const struct {
        int16_t x, y;
        double sx, sy;  // the view-plane point: the origin's x and y
        double dx, dy;  // the direction's x and y: sx / 4000, sy / 4000
    } cases[] = {
        {0, 0, -1000.0, -1000.0, -0.25, -0.25},
        {160, 0, 0.0, -1000.0, 0.0, -0.25},
        {160, 87, 0.0, -5.714285714285666, 0.0, -5.714285714285666 / 4000},
        {160, 174, 0.0, 988.5714285714287, 0.0, 988.5714285714287 / 4000},
        {319, 88, 993.75, 5.714285714285779, 0.2484375, 5.714285714285779 / 4000},
        // 161 / 320 x 2000 - 1000 is a little above the 6.25 that 6.25 x -
        // 1000 gives; row 10 is one unit in the last place beyond 10 x 2000
        // / 175 - 1000.
        {161, 10, 0x1.9000000000080p+2, -0x1.badb6db6db6dcp+9, 0x1.9999999999a1dp-10,
         -0x1.c57c57c57c57dp-3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.x << ", " << c.y << ")");
        const PrimaryRay ray = primary_ray(c.x, c.y, 320, 175);
        EXPECT_EQ(ray.origin.x, c.sx);
        EXPECT_EQ(ray.origin.y, c.sy);
        EXPECT_EQ(ray.origin.z, 2000.0);
        EXPECT_EQ(ray.direction.x, c.dx);
        EXPECT_EQ(ray.direction.y, c.dy);
        EXPECT_EQ(ray.direction.z, -1.0);
    }
}

TEST(PrimaryRay, EveryRowOfColumn160LooksStraightAlongY) {
    for (int16_t y = 0; y < 175; ++y) {
        SCOPED_TRACE(y);
        const PrimaryRay ray = primary_ray(160, y, 320, 175);
        EXPECT_EQ(ray.origin.x, 0.0);
        EXPECT_EQ(ray.direction.x, 0.0);
    }
}

TEST(PrimaryRay, EveryRayComesFromTheEyePoint) {
    // Extended backwards by 4000 times its direction, each ray passes
    // through (0, 0, 6000).
    for (int16_t y : {int16_t{0}, int16_t{1}, int16_t{87}, int16_t{88}, int16_t{174}}) {
        for (int16_t x : {int16_t{0}, int16_t{1}, int16_t{159}, int16_t{161}, int16_t{319}}) {
            SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
            const PrimaryRay ray = primary_ray(x, y, 320, 175);
            EXPECT_NEAR(ray.origin.x - 4000 * ray.direction.x, 0.0, 1e-9);
            EXPECT_NEAR(ray.origin.y - 4000 * ray.direction.y, 0.0, 1e-9);
            EXPECT_EQ(ray.origin.z - 4000 * ray.direction.z, 6000.0);
        }
    }
}

TEST(PrimaryRay, APointOfAPixelGoesByTheSameFormula) {
    // At whole pixels, any size: the pixel's own ray, to the bit.
    const struct {
        int16_t width, height;
    } sizes[] = {{320, 175}, {1, 1}, {1600, 1200}, {7, 32767}, {32767, 3}};
    for (const auto& size : sizes) {
        for (int16_t y : {int16_t{0}, int16_t{1}, static_cast<int16_t>(size.height - 1)}) {
            for (int16_t x : {int16_t{0}, static_cast<int16_t>(size.width / 2),
                              static_cast<int16_t>(size.width - 1)}) {
                SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " (" << x
                                                << ", " << y << ")");
                const PrimaryRay whole = primary_ray(x, y, size.width, size.height);
                const PrimaryRay at = primary_ray_at(x, y, size.width, size.height);
                EXPECT_EQ(at.origin.x, whole.origin.x);
                EXPECT_EQ(at.origin.y, whole.origin.y);
                EXPECT_EQ(at.direction.x, whole.direction.x);
                EXPECT_EQ(at.direction.y, whole.direction.y);
            }
        }
    }
    // Between pixels, worked out by hand where the doubles are exact:
    // 64.5 / 256 x 2000 - 1000 = -496.09375, and 32.25 / 128 the same.
    const PrimaryRay between = primary_ray_at(64.5, 32.25, 256, 128);
    EXPECT_EQ(between.origin.x, -496.09375);
    EXPECT_EQ(between.origin.y, -496.09375);
    EXPECT_EQ(between.origin.z, 2000.0);
    EXPECT_EQ(between.direction.x, -496.09375 / 4000);
    EXPECT_EQ(between.direction.y, -496.09375 / 4000);
    EXPECT_EQ(between.direction.z, -1.0);
}

}  // namespace

#include "kit/kit.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/rgb_print.h"
#include "testing/stand_ins.h"

namespace {

TEST(EgaColour, ThirdsAddUpPerChannel) {
    const struct {
        uint16_t value;
        const char* rgb;
    } cases[] = {
        {0, "000000"},  {1, "0000AA"},  {2, "00AA00"},  {4, "AA0000"},
        {6, "AAAA00"},  {7, "AAAAAA"},  {20, "AA5500"}, {56, "555555"},
        {57, "5555FF"}, {58, "55FF55"}, {60, "FF5555"}, {62, "FFFF55"},
        {63, "FFFFFF"}, {8, "000055"},  {16, "005500"}, {32, "550000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Rgb8 colour = ega_colour(c.value);
        EXPECT_EQ(rgb_hex(colour.red, colour.green, colour.blue), c.rgb);
    }
}

// A frame kit without a screen, installed as the kit: what the eight
// operations leave in its frame.
TEST(FrameKit, DrawsIntoItsFrameWithoutAScreen) {
    auto kit = std::make_unique<FrameKit>();
    ScopedKit use(*kit);
    EXPECT_EQ(kit_check(KIT_CHECK_ARGUMENT), 0);
    EXPECT_NE(kit_check(1), 0);
    kit->frame.pixels[0][0] = 9;
    kit_set_display(DISPLAY_GRAPHICS);
    EXPECT_EQ(kit->frame.display, DISPLAY_GRAPHICS);
    EXPECT_EQ(kit->frame.pixels[0][0], 0);  // entering clears the screen
    const uint16_t palette[2] = {0x3F, 0x47};
    kit_set_palette(14, 15, palette);
    EXPECT_EQ(kit->frame.palette[14], 0x3F);
    EXPECT_EQ(kit->frame.palette[15], 0x07);  // six bits of each value
    kit_set_colour(0x1E);                     // the low four bits: 14
    kit_set_pixel(0, 0);
    kit_set_pixel(639, 349);
    kit_set_pixel(640, 0);
    kit_set_pixel(0, -1);
    EXPECT_EQ(kit->frame.pixels[349][0], 14);  // (0, 0) is the bottom-left corner
    EXPECT_EQ(kit->frame.pixels[0][639], 14);
    EXPECT_EQ(kit->frame.generation, 4u);  // entering, the palette, two pixels on the screen
    kit_set_display(DISPLAY_TEXT);
    EXPECT_EQ(kit->frame.display, DISPLAY_TEXT);
    EXPECT_EQ(kit->frame.pixels[349][0], 14);  // the frame is kept
}

}  // namespace

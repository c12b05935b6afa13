#include "kit/kit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// A kit without a screen: what the eight operations leave in its frame.
TEST(FrameKit, DrawsIntoItsFrameWithoutAScreen) {
    auto owned = std::make_unique<FrameKit>();
    FrameKit& kit = *owned;
    EXPECT_EQ(kit_check(kit, KIT_CHECK_ARGUMENT), 0);
    EXPECT_NE(kit_check(kit, 1), 0);
    kit.frame.pixels[0][0] = 9;
    kit_set_display(kit, DISPLAY_GRAPHICS);
    EXPECT_EQ(kit.frame.display, DISPLAY_GRAPHICS);
    EXPECT_EQ(kit.frame.pixels[0][0], 0);  // entering clears the screen
    const uint16_t palette[2] = {0x3F, 0x47};
    kit_set_palette(kit, 14, 15, palette);
    EXPECT_EQ(kit.frame.palette[14], 0x3F);
    EXPECT_EQ(kit.frame.palette[15], 0x07);  // six bits of each value
    kit_set_colour(kit, 0x1E);               // the low four bits: 14
    kit_set_pixel(kit, 0, 0);
    kit_set_pixel(kit, 639, 349);
    kit_set_pixel(kit, 640, 0);
    kit_set_pixel(kit, 0, -1);
    EXPECT_EQ(kit.frame.pixels[349][0], 14);  // (0, 0) is the bottom-left corner
    EXPECT_EQ(kit.frame.pixels[0][639], 14);
    EXPECT_EQ(kit.frame.generation, 4u);  // entering, the palette, two pixels on the screen
    kit_set_display(kit, DISPLAY_TEXT);
    EXPECT_EQ(kit.frame.display, DISPLAY_TEXT);
    EXPECT_EQ(kit.frame.pixels[349][0], 14);  // the frame is kept
}

// A screen that counts what the kit tells it, lends itself the frame at
// every pause, and has no room to show it when asked so.
struct CountingScreen final : FrameScreen {
    bool room = true;
    int entered = 0, left = 0, looks = 0, pauses = 0, taken_back = 0, shown = 0;
    bool available() override { return room; }
    void enter(const KitFrame&) override { ++entered; }
    void leave() override { ++left; }
    void look(const KitFrame&) override { ++looks; }
    bool pause(const KitFrame&) override {
        ++pauses;
        return true;
    }
    void take_back() override { ++taken_back; }
    void show(const KitFrame&) override { ++shown; }
};

// The kit tells its screen of the mode, of every 256th change, and takes a
// lent frame back before the next change, once.
TEST(FrameKit, TellsItsScreen) {
    CountingScreen screen;
    auto owned = std::make_unique<FrameKit>(&screen);
    FrameKit& kit = *owned;
    EXPECT_EQ(kit_check(kit, KIT_CHECK_ARGUMENT), 0);
    screen.room = false;
    EXPECT_NE(kit_check(kit, KIT_CHECK_ARGUMENT), 0);
    kit_set_display(kit, DISPLAY_GRAPHICS);  // generation 1
    EXPECT_EQ(screen.entered, 1);
    for (int i = 0; i < 255; ++i) kit_set_pixel(kit, 1, 1);  // 256 changes in all
    EXPECT_EQ(screen.looks, 1);
    kit_pause(kit);
    EXPECT_TRUE(kit.lent);
    kit_set_colour(kit, 3);
    kit_set_pixel(kit, 2, 2);
    EXPECT_EQ(screen.taken_back, 1);
    EXPECT_FALSE(kit.lent);
    kit_show(kit);
    EXPECT_EQ(screen.shown, 1);
    kit_set_display(kit, DISPLAY_TEXT);
    EXPECT_EQ(screen.left, 1);
    EXPECT_EQ(screen.pauses, 1);
}

// A kit with a stand-in hands every operation to it and draws nothing.
TEST(FrameKit, AStandInTakesEveryOperation) {
    TestKit stand_in;
    stand_in.every_call = true;
    stand_in.check_result = 7;
    FrameKit& kit = stand_in.kit;
    EXPECT_EQ(kit_check(kit, KIT_CHECK_ARGUMENT), 7);
    kit_set_display(kit, DISPLAY_GRAPHICS);
    KitRecord record;
    kit_get_record(kit, &record);
    kit_set_record(kit, &record);
    const uint16_t palette[1] = {5};
    kit_set_palette(kit, 3, 3, palette);
    kit_set_colour(kit, 4);
    kit_set_pixel(kit, 10, 20);
    kit_pause(kit);
    kit_show(kit);
    kit_finish(kit);
    EXPECT_EQ(stand_in.calls,
              (std::vector<std::string>{"check 560", "set_display 256", "get_record", "set_record",
                                        "set_palette 3 3 5", "set_colour 4", "set_pixel 10 20",
                                        "finish"}));
}

}  // namespace

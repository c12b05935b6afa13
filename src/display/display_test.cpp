/*
 * Compares the recorded kit calls with an exact list, so a missing, extra or reordered call on
 * entering or leaving graphics fails, as does a changed palette value.
 */
#include "display/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/stand_ins.h"

namespace {

using Calls = std::vector<std::string>;

TEST(GraphicsBracket, KitCallsInOrder) {
    TestKit kit;
    kit.every_call = true;
    enter_graphics(kit.kit);
    leave_graphics(kit.kit);
    EXPECT_EQ(kit.calls, (Calls{"set_display 256", "get_record", "set_record",
                                "set_palette 0 15 0 1 2 3 4 5 6 7 56 57 58 59 60 61 62 63",
                                "set_display 0", "finish"}));
}

}  // namespace

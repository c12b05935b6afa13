#include "display/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/program_text.h"
#include "testing/stand_ins.h"

namespace {

using Calls = std::vector<std::string>;

struct CheckCase {
    const char* keys;
    int16_t kit_answer;
    int result;
    Calls calls;
    const char* after_question;  // what is printed after the prompt
};

TEST(CheckDisplay, AnswersAndKit) {
    const CheckCase cases[] = {
        {"y", 0, 1, {"check 560"}, "\n"},
        {"Y", 0, 1, {"check 560"}, "\n"},
        {"n", 0, 0, {}, "\n"},
        {"\n", 0, 0, {}, "\n"},
        {"", 0, 0, {}, "\n"},  // the keyboard has ended
        {"y", -1, 0, {"check 560"}, "\n"},
        {"y", 3, 0, {"check 560"}, "\n"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(std::string("keys '") + c.keys + "' kit " + std::to_string(c.kit_answer));
        ScriptedKeys keys(c.keys);
        RecordingKit kit;
        kit.check_result = c.kit_answer;
        ScopedKeys use_keys(keys);
        ScopedKit use_kit(kit);
        int16_t width = 11, height = 22;
        testing::internal::CaptureStdout();
        int result = check_display(width, height);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(kit.calls, c.calls);
        EXPECT_EQ(keys.echoed, "");
        std::string expected = DISPLAY_QUESTION + c.after_question;
        if (!c.calls.empty() && c.result == 0) expected += KIT_MISSING;
        EXPECT_EQ(out, expected);
        EXPECT_EQ(width, c.result ? 320 : 11);
        EXPECT_EQ(height, c.result ? 175 : 22);
    }
}

TEST(GraphicsBracket, KitCallsInOrder) {
    RecordingKit kit;
    ScopedKit use(kit);
    enter_graphics();
    leave_graphics();
    EXPECT_EQ(kit.calls, (Calls{"set_display 256", "get_record", "set_record",
                                "set_palette 0 15 0 1 2 3 4 5 6 7 56 57 58 59 60 61 62 63",
                                "set_display 0", "finish"}));
}

}  // namespace

#include "display_check/display_check.h"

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
        TestKit kit;
        kit.check_result = c.kit_answer;
        ScopedKeys use_keys(keys);
        int16_t width = 11, height = 22;
        testing::internal::CaptureStdout();
        int result = check_display(kit.kit, width, height);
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

// The end of a drawing: the keys typed meanwhile are dropped, the picture
// is shown, and one more key is read.
TEST(KeepPictureUntilKey, DropsTheWaitingKeysAndReadsOneMore) {
    ScriptedKeys keys("abc");
    keys.tests_before_keys = {0, 0, 1};  // c comes once the picture waits
    ScopedKeys use_keys(keys);
    TestKit kit;
    keep_picture_until_key(kit.kit);
    EXPECT_EQ(keys.next, 3u);
    EXPECT_EQ(keys.reads, 3);
}

}  // namespace

#include "iskal/command_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/program_text.h"
#include "testing/stand_ins.h"

namespace {

// The question with the line end that follows its answer.
const std::string QUESTION = DISPLAY_QUESTION + "\n";
const std::string EMPTY_PROMPT = command_prompt(0) + "\n";

struct TracerRun {
    int status;
    std::string out;
    long reads;
};

TracerRun run_with_keys(const std::string& script) {
    ScriptedKeys keys(script);
    TestKit kit;
    ScopedKeys use_keys(keys);
    testing::internal::CaptureStdout();
    int status = run_tracer(kit.kit);
    return {status, testing::internal::GetCapturedStdout(), keys.reads};
}

// Everything printed after the display question and its two line ends.
std::string after_start(const std::string& out) {
    std::size_t at = out.find(QUESTION);
    if (at == std::string::npos) return "<no question>";
    return out.substr(at + QUESTION.size());
}

TEST(CommandLoop, BannerThenQuestion) {
    TracerRun run = run_with_keys("n");
    EXPECT_EQ(run.out.rfind(TRACER_BANNER_FIRST_LINE, 0), 0u);
    EXPECT_NE(run.out.find("\n\n" + COPROCESSOR_NOTICE + QUESTION), std::string::npos);
    // A refused check ends the program with nothing more printed.
    EXPECT_EQ(after_start(run.out), "");
    EXPECT_EQ(run.reads, 1);
}

TEST(CommandLoop, KeysThatEndTheLoop) {
    const struct {
        const char* keys;
        std::string after;
    } cases[] = {
        {"yx", "\n\n" + EMPTY_PROMPT},
        {"YX", "\n\n" + EMPTY_PROMPT},
        // the keyboard ends: as X
        {"y", "\n\n" + EMPTY_PROMPT},
        // keys that are no command show the status line and the menu again
        {"y1 \nqx",
         "\n\n" + EMPTY_PROMPT + EMPTY_PROMPT + EMPTY_PROMPT + EMPTY_PROMPT + EMPTY_PROMPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TracerRun run = run_with_keys(c.keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(after_start(run.out), c.after);
    }
}

TEST(CommandLoop, MenuColumns) {
    testing::internal::CaptureStdout();
    print_menu();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, MENU);
    EXPECT_EQ(out.find('R'), 32u);  // the second column starts at the 33rd character
}

}  // namespace

/*
 * Runs the tracer on scripted keys and compares what it prints with the exact texts below. Each
 * run goes through run_with_keys, which returns the exit status, the output and the number of key
 * reads; after_start then cuts off everything up to the display question. The menu test calls
 * print_menu directly.
 */
#include "iskal/command_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/stand_ins.h"

namespace {

const std::string BANNER = "ISKAL - a ray tracer.  Version 0.60   Released January 14, 1988\n";
const std::string QUESTION =
    "This version requires an Enhanced Graphics Adapter. If you do not\n"
    "have and EGA adapter do NOT run this program.\n"
    "Do you have an EGA adapter? \n";
const std::string MENU =
    "S - Add a sphere to field       R - Read a field from disk\n"
    "P - Add a plane to the field    W - Write this field to disk\n"
    "D - Draw the field              L - List the field\n"
    "X - Exit this program\n";
// Built from MENU at start-up, so it has to stay below it: constants in one file are initialised
// in the order they are defined.
const std::string EMPTY_PROMPT = "0 objects in field, room for 20 more.\n" + MENU + ">\n";

struct TracerRun {
    int status;
    std::string out;
    long reads;
};

TracerRun run_with_keys(const std::string& script) {
    ScriptedKeys keys(script);
    RecordingKit kit;
    ScopedKeys use_keys(keys);
    ScopedKit use_kit(kit);
    testing::internal::CaptureStdout();
    int status = run_tracer();
    // Braces evaluate from left to right: the capture ends here, while keys is still alive to be
    // read.
    return {status, testing::internal::GetCapturedStdout(), keys.reads};
}

// Everything printed after the display question and its two line ends.
std::string after_start(const std::string& out) {
    std::size_t at = out.find(QUESTION);
    // A marker instead of an empty string, which the refused check would accept as correct.
    if (at == std::string::npos) return "<no question>";
    return out.substr(at + QUESTION.size());
}

TEST(CommandLoop, BannerThenQuestion) {
    TracerRun run = run_with_keys("n");
    // Searching backwards from position 0 can match only there, so this tests how the output
    // begins.
    EXPECT_EQ(run.out.rfind(BANNER, 0), 0u);
    EXPECT_NE(run.out.find("\n\nThis version requires a math coprocessor.\n" + QUESTION),
              std::string::npos);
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
        // In "y1 \nqx" five keys follow the y, and each is preceded by a prompt, hence five.
        EXPECT_EQ(after_start(run.out), c.after);
    }
}

TEST(CommandLoop, MenuColumns) {
    testing::internal::CaptureStdout();
    print_menu();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, MENU);
    // find counts from 0 and stops at the first capital R, so no earlier text in the row may
    // contain one.
    EXPECT_EQ(out.find('R'), 32u);  // the second column starts at the 33rd character
}

}  // namespace

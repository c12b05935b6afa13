/*
 * Checks when a KeyWatch asks the keyboard and when it repeats its last answer, by counting the
 * tests that reach a scripted keyboard. The period given to each watch decides the timer's part: 0
 * starts no timer, an hour keeps ticks out of the test, and 1000 microseconds brings them quickly.
 * The last test covers the signal action that a watch borrows between start and stop.
 */
#include "render/key_watch.h"

#include <gtest/gtest.h>

#include <chrono>

#include "testing/stand_ins.h"

namespace {

constexpr long AN_HOUR_US = 3600L * 1000 * 1000;

TEST(KeyWatch, ScriptedKeysAreAskedAtEveryTest) {
    ScriptedKeys keys("q");
    ScopedKeys scoped(keys);
    EXPECT_EQ(key_check_period(), 0);
}

TEST(KeyWatch, TheTerminalIsAskedOncePerPeriod) {
    // No script is installed here, so the default keyboard answers as the terminal.
    EXPECT_EQ(key_check_period(), KEY_CHECK_PERIOD_US);
}

TEST(KeyWatch, WithoutPeriodEveryTestAsks) {
    ScriptedKeys keys("q", 3);  // the key is seen at the fourth test
    ScopedKeys scoped(keys);
    KeyWatch watch;
    key_watch_start(watch, 0);
    const bool expected[] = {false, false, false, true, true};
    for (bool e : expected) EXPECT_EQ(key_watch_waiting(watch), e);
    key_watch_stop(watch);
    EXPECT_EQ(keys.tests, 5);
}

TEST(KeyWatch, FirstTestAsks) {
    ScriptedKeys keys("q");  // waiting from the start
    ScopedKeys scoped(keys);
    KeyWatch watch;
    key_watch_start(watch, AN_HOUR_US);
    EXPECT_TRUE(key_watch_waiting(watch));
    key_watch_stop(watch);
    EXPECT_EQ(keys.tests, 1);
}

TEST(KeyWatch, AnswersServeUntilTheTimerTicks) {
    ScriptedKeys keys("q", 1);  // the key comes after the first test
    ScopedKeys scoped(keys);
    KeyWatch watch;
    key_watch_start(watch, AN_HOUR_US);
    // Only the first pass asks; the other 999 repeat its false, although the script has a key
    // waiting from the second ask on.
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(key_watch_waiting(watch)) << i;
    key_watch_stop(watch);
    EXPECT_EQ(keys.tests, 1);
}

TEST(KeyWatch, TickBringsTheNextAsk) {
    ScriptedKeys keys("q", 1);
    ScopedKeys scoped(keys);
    KeyWatch watch;
    key_watch_start(watch, 1000);
    EXPECT_FALSE(key_watch_waiting(watch));
    // The key is seen at the first test after a tick, the keyboard's second.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < give_up) seen = key_watch_waiting(watch);
    key_watch_stop(watch);
    EXPECT_TRUE(seen);
    // Passes between ticks repeat the first answer without asking, so the count stays 2 however
    // often the loop turns.
    EXPECT_EQ(keys.tests, 2);
}

int own_signals = 0;
void own_handler(int) { ++own_signals; }

TEST(KeyWatch, StopGivesTheSignalBack) {
    struct sigaction own {};
    own.sa_handler = own_handler;
    sigemptyset(&own.sa_mask);
    struct sigaction before {};
    // Installed before the start, so that this is the action the watch saves and must put back.
    ASSERT_EQ(sigaction(SIGRTMIN, &own, &before), 0);
    ScriptedKeys keys("");
    ScopedKeys scoped(keys);
    KeyWatch watch;
    key_watch_start(watch, 1000);
    for (int i = 0; i < 100; ++i) key_watch_waiting(watch);
    key_watch_stop(watch);
    struct sigaction after {};
    sigaction(SIGRTMIN, nullptr, &after);
    EXPECT_EQ(after.sa_handler, own_handler);
    EXPECT_EQ(own_signals, 0);  // every tick went to the watch
    // The action is process-wide, so later tests need the earlier one back.
    sigaction(SIGRTMIN, &before, nullptr);
}

}  // namespace

/*
 * Checks key folding over a table, and the key functions against a scripted source instead of the
 * terminal.
 */
#include "terminal/keyboard.h"

#include <gtest/gtest.h>

#include "testing/stand_ins.h"

namespace {

TEST(KeyFold, OnlyAToZAreLowerCased) {
    // '@' and '[' are the codes just before 'A' and just after 'Z', so a range one too wide fails.
    const struct {
        int key;
        int folded;
    } cases[] = {
        {'A', 'a'}, {'Z', 'z'}, {'S', 's'},   {'x', 'x'},   {'@', '@'},
        {'[', '['}, {'1', '1'}, {'\n', '\n'}, {0xC4, 0xC4}, {KEY_NONE, KEY_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(key_fold(c.key), c.folded);
    }
}

TEST(ScriptedKeys, KeyArrivesAfterTheGivenNumberOfTests) {
    ScriptedKeys keys("ab", 2);
    ScopedKeys use(keys);
    EXPECT_FALSE(key_waiting());
    EXPECT_FALSE(key_waiting());
    EXPECT_TRUE(key_waiting());
    EXPECT_TRUE(key_waiting());  // the test never takes the key
    EXPECT_EQ(key_read_echo(), 'a');
    EXPECT_EQ(key_read(), 'b');
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(key_read(), KEY_NONE);
    // Only the first key was read with echo, so 'b' is absent.
    EXPECT_EQ(keys.echoed, "a");
}

}  // namespace

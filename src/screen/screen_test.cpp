#include "screen/screen.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "kit/kit.h"
#include "terminal/keyboard.h"
#include "testing/no_terminal.h"

namespace {

// In a child without a controlling terminal: graphics mode entered twice,
// drawn in, waited in and left, as a program would whose display check
// was skipped. Nothing is shown, and nothing breaks.
TEST(Screen, WithoutATerminalGraphicsModeDoesNothing) {
    const ChildRun run = in_child_without_terminal([] {
        FrameKit kit(&terminal_screen());
        kit_set_display(kit, DISPLAY_GRAPHICS);
        kit_set_display(kit, DISPLAY_GRAPHICS);
        if (!screen_in_graphics()) return 1;
        for (int i = 0; i < 100000; ++i) {
            kit_set_colour(kit, static_cast<int16_t>(i % 16));
            kit_set_pixel(kit, static_cast<int16_t>(i % 640), static_cast<int16_t>(i % 350));
            if (i % 1000 == 0) kit_pause(kit);
        }
        kit_show(kit);
        if (key_read() != KEY_NONE) return 2;
        kit_set_display(kit, DISPLAY_TEXT);
        return screen_in_graphics() ? 3 : 0;
    });
    ASSERT_NE(run.status, -1) << "no child started";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}

}  // namespace

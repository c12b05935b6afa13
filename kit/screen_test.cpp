#include "kit/screen.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/kit.h"
#include "terminal/keyboard.h"

namespace {

// In a child without a controlling terminal: graphics mode entered twice,
// drawn in, waited in and left, as a program would whose display check
// was skipped. Nothing is shown, and nothing breaks.
TEST(Screen, WithoutATerminalGraphicsModeDoesNothing) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setsid();
        kit_set_display(DISPLAY_GRAPHICS);
        kit_set_display(DISPLAY_GRAPHICS);
        if (!screen_in_graphics()) _exit(1);
        for (int i = 0; i < 100000; ++i) {
            kit_set_colour(static_cast<int16_t>(i % 16));
            kit_set_pixel(static_cast<int16_t>(i % 640), static_cast<int16_t>(i % 350));
        }
        if (key_read() != KEY_NONE) _exit(2);
        kit_set_display(DISPLAY_TEXT);
        _exit(screen_in_graphics() ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

// Without any display to open a window on, the guard raises the player's own
// exception type with the exact message main prints.
#include "app/window_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/raylib_exception.h"
#include "raylib.h"

namespace {

TEST(WindowGuard, WithoutADisplayRaisesRaylibException) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    try {
        app::WindowGuard window(app::Resolution{1280, 720}, "window");
        FAIL() << "a window opened without a display";
    } catch (const raylib::RaylibException& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to create Window");
    }
    EXPECT_FALSE(IsWindowReady());
}

}  // namespace

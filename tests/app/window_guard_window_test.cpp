// The window guard on a real (virtual) display: a size no display holds is
// refused before the windowing system sees it, which would otherwise end the
// process with an X error, and the process can still open its window after.
#include "app/window_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "app/raylib_exception.h"
#include "raylib.h"

namespace {

TEST(WindowGuardOnADisplay, RefusesASizeNoDisplayHoldsAndOpensTheLargestSide) {
    for (const app::Resolution huge : {app::Resolution{100000, 100000}, app::Resolution{16385, 16}}) {
        try {
            app::WindowGuard window(huge, "window");
            FAIL() << huge.width << " x " << huge.height << " opened";
        } catch (const raylib::RaylibException& error) {
            EXPECT_EQ(std::string(error.what()), "Failed to create Window");
        }
        EXPECT_FALSE(IsWindowReady());
    }
    app::WindowGuard window(app::Resolution{app::kLargestWindowSide, 16}, "window");
    EXPECT_TRUE(IsWindowReady());
    EXPECT_EQ(GetScreenWidth(), app::kLargestWindowSide);
}

}  // namespace

/*
 * Opens and closes the raylib window, asking raylib whether it is open instead of keeping a flag,
 * so repeated closing is harmless.
 */
#include "app/window_guard.h"

#include "app/raylib_exception.h"
#include "raylib.h"

namespace app {

WindowGuard::WindowGuard(Resolution resolution, const char* title) {
    InitWindow(resolution.width, resolution.height, title);
    if (!IsWindowReady()) {
        throw raylib::RaylibException("Failed to create Window");
    }
}

WindowGuard::~WindowGuard() {
    close();
}

void WindowGuard::close() {
    if (IsWindowReady()) {
        CloseWindow();
    }
}

}  // namespace app

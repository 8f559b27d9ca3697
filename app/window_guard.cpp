#include "app/window_guard.h"

#include "app/raylib_exception.h"
#include "raylib.h"

namespace app {

WindowGuard::WindowGuard(Resolution resolution, const char* title) {
    // A size the display cannot hold would end the process inside the
    // windowing system, beyond any exception's reach.
    if (!fits_a_display(resolution)) {
        throw raylib::RaylibException("Failed to create Window");
    }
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

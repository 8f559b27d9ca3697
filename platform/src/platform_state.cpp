/*
 * Owns the process-wide state and tears the window down in dependency order: GL objects first,
 * then the cursor, the window and GLFW itself.
 */
#include "platform_state.h"

#include "gl.h"

namespace platform {

OpenWindow::OpenWindow(GLFWwindow* window_handle, int window_width, int window_height)
    : handle(window_handle),
      width(window_width),
      height(window_height) {
}

OpenWindow::~OpenWindow() {
    capture.gif.reset();
    batch.reset();  // GL objects go while the context is still current
    if (hand_cursor != nullptr) glfwDestroyCursor(hand_cursor);
    glfwDestroyWindow(handle);
    glfwTerminate();
}

PlatformState& platform_state() {
    // Built on the first call, and the same object afterwards.
    static PlatformState state;
    return state;
}

OpenWindow* current_window() {
    return platform_state().window.get();
}

}  // namespace platform

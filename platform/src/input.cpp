// Keyboard and mouse queries and the cursor shape.
#include "gl.h"
#include "platform_state.h"
#include "raylib.h"

Vector2 GetMousePosition(void) {
    const platform::OpenWindow* window = platform::current_window();
    return window != nullptr ? window->input.mouse : Vector2{0.0f, 0.0f};
}

bool IsMouseButtonPressed(int button) {
    const platform::OpenWindow* window = platform::current_window();
    return window != nullptr && window->input.button_is_pressed(button);
}

bool IsKeyPressed(int key) {
    const platform::OpenWindow* window = platform::current_window();
    return window != nullptr && window->input.key_is_pressed(key);
}

bool IsKeyDown(int key) {
    const platform::OpenWindow* window = platform::current_window();
    return window != nullptr && window->input.key_is_down(key);
}

// Only the shapes the player uses have their own cursor: the pointing hand;
// every other shape shows the system's default arrow.
void SetMouseCursor(int cursor) {
    platform::OpenWindow* window = platform::current_window();
    if (window == nullptr || cursor == window->cursor) return;
    window->cursor = cursor;
    if (cursor != MOUSE_CURSOR_POINTING_HAND) {
        glfwSetCursor(window->handle, nullptr);
        return;
    }
    if (window->hand_cursor == nullptr) window->hand_cursor = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    glfwSetCursor(window->handle, window->hand_cursor);
}

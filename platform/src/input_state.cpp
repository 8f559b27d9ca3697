/*
 * Carries GLFW's events into an InputState. attach_input stores the state's address as the
 * window's user pointer and registers the callbacks, which find the state again through that
 * pointer and write to it. poll clears the press latches and then lets GLFW run the callbacks, so
 * the queries answer from the last poll.
 */
#include "input_state.h"

#include "gl.h"

namespace platform {
namespace {

InputState& input_of(GLFWwindow* window) {
    return *static_cast<InputState*>(glfwGetWindowUserPointer(window));
}

void on_key(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    // GLFW reports keys it cannot name as -1, which would index before the array.
    if (key < 0 || key >= kKeyCount) return;
    InputState& input = input_of(window);
    // GLFW_REPEAT matches neither branch, so holding a key does not latch further presses.
    if (action == GLFW_PRESS) {
        input.key_down[key] = 1;
        // key_down is set first, so pressing Left Control itself stores 1 | 2 = 3.
        input.key_pressed[key] = kPressed | (input.key_down[KEY_LEFT_CONTROL] != 0 ? kWithLeftControl : 0);
        // raylib's exit key: Escape asks the window to close at once.
        if (key == KEY_ESCAPE) glfwSetWindowShouldClose(window, GLFW_TRUE);
    } else if (action == GLFW_RELEASE) {
        input.key_down[key] = 0;
    }
}

void on_mouse_button(GLFWwindow* window, int button, int action, int /*mods*/) {
    if (button < 0 || button >= kMouseButtonCount) return;
    InputState& input = input_of(window);
    if (action == GLFW_PRESS) {
        input.button_down[button] = 1;
        input.button_pressed[button] = 1;
    } else if (action == GLFW_RELEASE) {
        // The press latch stays set here; only poll clears it.
        input.button_down[button] = 0;
    }
}

void on_cursor_position(GLFWwindow* window, double x, double y) {
    input_of(window).mouse = {static_cast<float>(x), static_cast<float>(y)};
}

bool in_range(int index, int count) {
    return index >= 0 && index < count;
}

}  // namespace

void InputState::poll() {
    // Clearing must come before glfwPollEvents, whose callbacks fill the latches again; the other
    // order would erase the new presses.
    key_pressed.fill(0);
    button_pressed.fill(0);
    glfwPollEvents();
}

bool InputState::key_is_pressed(int key) const {
    return in_range(key, kKeyCount) && key_pressed[key] != 0;
}

bool InputState::key_is_down(int key) const {
    return in_range(key, kKeyCount) && key_down[key] != 0;
}

bool InputState::key_is_pressed_with_left_control(int key) const {
    return in_range(key, kKeyCount) && (key_pressed[key] & kWithLeftControl) != 0;
}

bool InputState::button_is_pressed(int button) const {
    return in_range(button, kMouseButtonCount) && button_pressed[button] != 0;
}

void attach_input(GLFWwindow* window, InputState& input) {
    // GLFW keeps only the address, so `input` must stay in place while the window can deliver
    // events.
    glfwSetWindowUserPointer(window, &input);
    glfwSetKeyCallback(window, on_key);
    glfwSetMouseButtonCallback(window, on_mouse_button);
    glfwSetCursorPosCallback(window, on_cursor_position);
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    input.mouse = {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace platform

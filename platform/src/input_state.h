// input_state.h: keyboard and mouse state as seen by one frame.
//
// GLFW reports events through callbacks during the poll at the end of each
// frame. `down` follows the physical state; `pressed` latches every press seen
// since the previous poll, so a key or button that goes down and up again
// within one frame still counts as pressed on exactly one frame. Key numbers
// are GLFW's, which are raylib's (KEY_ESCAPE 256 ...). A press also records
// whether Left Control was down at that moment, since Control + F12 typed
// quickly can go down and up again within the same frame as the F12.
#ifndef FERNHOLLOW_PLATFORM_INPUT_STATE_H
#define FERNHOLLOW_PLATFORM_INPUT_STATE_H

#include <array>
#include <cstdint>

#include "raylib.h"

struct GLFWwindow;

namespace platform {

constexpr int kKeyCount = 512;        // GLFW_KEY_LAST is 348
constexpr int kMouseButtonCount = 8;  // GLFW_MOUSE_BUTTON_LAST + 1

constexpr std::uint8_t kPressed = 1;
constexpr std::uint8_t kWithLeftControl = 2;

struct InputState {
    std::array<std::uint8_t, kKeyCount> key_down{};
    std::array<std::uint8_t, kKeyCount> key_pressed{};  // kPressed, plus kWithLeftControl
    std::array<std::uint8_t, kMouseButtonCount> button_down{};
    std::array<std::uint8_t, kMouseButtonCount> button_pressed{};
    Vector2 mouse{};  // window pixels, origin top-left

    // Forgets this frame's presses and asks GLFW for the events since.
    void poll();
    bool key_is_pressed(int key) const;
    bool key_is_down(int key) const;
    bool key_is_pressed_with_left_control(int key) const;
    bool button_is_pressed(int button) const;
};

// Points `window`'s callbacks at `input` (the window's user pointer) and reads
// the initial cursor position.
void attach_input(GLFWwindow* window, InputState& input);

}  // namespace platform

#endif

// The window, its OpenGL 3.3 core context, and the frame clock.
#include <string>

#include "gl.h"
#include "platform_state.h"
#include "raylib.h"

namespace {

using platform::OpenWindow;

// InitWindow installs this before glfwInit, so errors raised during GLFW's own initialisation are
// logged too.
void report_glfw_error(int code, const char* description) {
    TraceLog(LOG_WARNING, "GLFW: Error: %i Description: %s", code, description);
}

// raylib opens a window of the monitor's size when asked for 0 x 0.
void fill_unset_size(int& width, int& height) {
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    // Without a video mode the sizes stay as they were, and InitWindow then refuses any that is
    // zero or negative.
    if (mode == nullptr) return;
    // Each dimension is filled on its own: 0 x 600 on a 1920 x 1080 monitor becomes 1920 x 600.
    if (width <= 0) width = mode->width;
    if (height <= 0) height = mode->height;
}

GLFWwindow* create_gl_window(int width, int height, const char* title) {
    // GLFW keeps hints from one window creation to the next, so they are reset before the ones
    // needed here are set.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // macOS grants a core profile context of this version only when it is forward compatible.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    return glfwCreateWindow(width, height, title != nullptr ? title : "", nullptr, nullptr);
}

// glGetString needs a current context, so this may only run after glfwMakeContextCurrent.
void log_device(int width, int height) {
    TraceLog(LOG_INFO, "DISPLAY: Device initialized successfully");
    TraceLog(LOG_INFO, "    > Screen size:  %i x %i", width, height);
    TraceLog(LOG_INFO, "GL: OpenGL device information:");
    TraceLog(LOG_INFO, "    > Vendor:   %s", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    TraceLog(LOG_INFO, "    > Renderer: %s", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    TraceLog(LOG_INFO, "    > Version:  %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

}  // namespace

void InitWindow(int width, int height, const char* title) {
    auto& state = platform::platform_state();
    if (state.window) {
        TraceLog(LOG_WARNING, "SYSTEM: Window is already open");
        return;
    }
    TraceLog(LOG_INFO, "Initializing raylib %s", RAYLIB_VERSION);
    TraceLog(LOG_INFO, "Platform backend: Fernhollow platform layer (GLFW)");
    glfwSetErrorCallback(report_glfw_error);
    if (glfwInit() != GLFW_TRUE) {
        TraceLog(LOG_WARNING, "GLFW: Failed to initialize GLFW");
        return;
    }
    fill_unset_size(width, height);
    GLFWwindow* handle = width > 0 && height > 0 ? create_gl_window(width, height, title) : nullptr;
    if (handle == nullptr) {
        // Undoes the successful glfwInit above. state.window is still empty at this point, so a
        // later InitWindow can try again.
        glfwTerminate();
        TraceLog(LOG_WARNING, "GLFW: Failed to initialize Window");
        return;
    }
    state.window = std::make_unique<OpenWindow>(handle, width, height);
    // The context must be current before glfwSwapInterval, which acts on the calling thread's
    // current context.
    glfwMakeContextCurrent(handle);
    glfwSwapInterval(0);  // pacing is SetTargetFPS's job, as in raylib
    // Replaces the requested size with the framebuffer's size in pixels, which can be larger on a
    // high-density display. The batch, the log and GetScreenWidth and GetScreenHeight all use this
    // size, so it must be read before the batch is built.
    glfwGetFramebufferSize(handle, &state.window->width, &state.window->height);
    platform::attach_input(handle, state.window->input);
    state.window->batch = std::make_unique<platform::QuadBatch>(state.window->width, state.window->height);
    state.window->clock.previous = glfwGetTime();
    log_device(state.window->width, state.window->height);
}

void CloseWindow(void) {
    auto& state = platform::platform_state();
    if (!state.window) return;
    // Leaves state.window empty, which makes a second CloseWindow do nothing and lets InitWindow
    // open a window again.
    state.window.reset();
    TraceLog(LOG_INFO, "Window closed successfully");
}

bool IsWindowReady(void) {
    return platform::current_window() != nullptr;
}

bool WindowShouldClose(void) {
    const OpenWindow* window = platform::current_window();
    // Reporting true without a window ends a main loop at once when InitWindow failed.
    if (window == nullptr) return true;
    return glfwWindowShouldClose(window->handle) == GLFW_TRUE;
}

int GetScreenWidth(void) {
    const OpenWindow* window = platform::current_window();
    return window != nullptr ? window->width : 0;
}

int GetScreenHeight(void) {
    const OpenWindow* window = platform::current_window();
    return window != nullptr ? window->height : 0;
}

// The target lives in the open window's clock, so a call before InitWindow has no effect.
void SetTargetFPS(int fps) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    // Stored as seconds per frame: 60 gives about 0.016667, logged as 16.667 milliseconds. Zero or
    // a negative fps stores 0.0, which also avoids dividing by zero.
    window->clock.target = fps > 0 ? 1.0 / fps : 0.0;
    TraceLog(LOG_INFO, "TIMER: Target time per frame: %02.03f milliseconds", window->clock.target * 1000.0);
}

float GetFrameTime(void) {
    const OpenWindow* window = platform::current_window();
    return window != nullptr ? static_cast<float>(window->clock.frame) : 0.0f;
}

double GetTime(void) {
    // GLFW's timer is asked only while a window is open, since glfwGetTime raises an error when
    // GLFW is not initialised.
    return platform::current_window() != nullptr ? glfwGetTime() : 0.0;
}

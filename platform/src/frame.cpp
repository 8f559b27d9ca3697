// One frame: begin, clear, camera mode, end (capture keys, swap, pacing, input).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "affine2d.h"
#include "gl.h"
#include "platform_state.h"
#include "raylib.h"
#include "screen_capture.h"

namespace {

using platform::OpenWindow;

constexpr int kGifFrameInterval = 10;  // record every 10th frame (6 per second at 60 fps)
constexpr int kGifShortestDelay = 2;   // hundredths of a second; viewers slow anything shorter

void save_screenshot(OpenWindow& window, const std::string& path) {
    window.batch->flush();
    const auto pixels = platform::read_screen(window.width, window.height);
    if (platform::write_png(path, pixels, window.width, window.height))
        TraceLog(LOG_INFO, "SYSTEM: [%s] Screenshot taken successfully", path.c_str());
    else
        TraceLog(LOG_WARNING, "SYSTEM: [%s] Failed to save screenshot", path.c_str());
}

void toggle_gif_recording(OpenWindow& window) {
    auto& capture = window.capture;
    if (capture.gif) {
        capture.gif.reset();
        TraceLog(LOG_INFO, "SYSTEM: Finish animated GIF recording");
        return;
    }
    const std::string path = TextFormat("screenrec%03i.gif", capture.counter);
    capture.gif = std::make_unique<platform::GifRecorder>(path, window.width, window.height);
    if (!capture.gif->is_open()) {
        capture.gif.reset();
        TraceLog(LOG_WARNING, "SYSTEM: [%s] Failed to start animated GIF recording", path.c_str());
        return;
    }
    capture.recorded_frames = 0;
    capture.last_recorded = glfwGetTime();
    ++capture.counter;
    TraceLog(LOG_INFO, "SYSTEM: Start animated GIF recording: %s", path.c_str());
}

// F12 saves a screenshot, Left Control + F12 starts or stops a GIF (raylib 6
// dropped GIF recording and takes a screenshot there; we keep it). The key
// was seen by the previous frame's poll; the picture is this finished frame.
void handle_capture_keys(OpenWindow& window) {
    if (!window.input.key_is_pressed(KEY_F12)) return;
    if (window.input.key_is_pressed_with_left_control(KEY_F12)) {
        toggle_gif_recording(window);
        return;
    }
    save_screenshot(window, TextFormat("screenshot%03i.png", window.capture.counter));
    ++window.capture.counter;
}

// Records a frame now and then, and blinks a red mark in the bottom-left
// corner (after the capture, so it stays out of the file) while recording.
void record_gif_frame(OpenWindow& window) {
    auto& capture = window.capture;
    if (!capture.gif) return;
    ++capture.recorded_frames;
    if (capture.recorded_frames % kGifFrameInterval == 0) {
        // Each frame shows for as long as it took to reach it, so the file
        // plays at the speed the screen did.
        const double now = glfwGetTime();
        const auto elapsed = static_cast<int>(std::lround((now - capture.last_recorded) * 100.0));
        const int delay = std::max(kGifShortestDelay, elapsed);
        capture.last_recorded = now;
        capture.gif->add_frame(platform::read_screen(window.width, window.height), delay);
    }
    if ((capture.recorded_frames / 15) % 2 == 1) {
        const float top = static_cast<float>(window.height) - 30.0f;
        window.batch->use_default_shader();
        window.batch->set_transform({});
        DrawRectangleRec({20.0f, top, 20.0f, 20.0f}, {190, 33, 55, 255});
        window.batch->flush();
    }
}

void wait_for_frame_end(platform::FrameClock& clock) {
    const double elapsed = glfwGetTime() - clock.previous;
    if (elapsed < clock.target) std::this_thread::sleep_for(std::chrono::duration<double>(clock.target - elapsed));
    const double now = glfwGetTime();
    clock.frame = now - clock.previous;
    clock.previous = now;
}

}  // namespace

void BeginDrawing(void) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    window->batch->set_transform({});
}

void EndDrawing(void) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    window->batch->flush();
    handle_capture_keys(*window);
    record_gif_frame(*window);
    glfwSwapBuffers(window->handle);
    wait_for_frame_end(window->clock);
    window->input.poll();
}

void ClearBackground(Color color) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    window->batch->flush();
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BeginMode2D(Camera2D camera) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    window->batch->flush();
    window->batch->set_transform(platform::camera_transform(camera));
}

void EndMode2D(void) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    window->batch->flush();
    window->batch->set_transform({});
}

// raylib saves into the working directory; the name is used as given.
void TakeScreenshot(const char* fileName) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr || fileName == nullptr) return;
    save_screenshot(*window, fileName);
}

/*
 * Opens a real window around each test and gives the test frames to run, keys to press and pixels
 * to look at. SetUp has to succeed first, since drawing, timing and pixel reads work on the
 * window's GL context. press_keys sends keys through xdotool and steps time with run_frames, which
 * is run_frames_until with a condition that stays false. read_frame copies the framebuffer into a
 * Frame, whose methods then work on that copy.
 */
#include "support/window_fixture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

namespace platform_test {

// A box that lies wholly outside the frame, or is empty, gives 0, the same answer as a black one.
int Frame::brightest(int x0, int y0, int x1, int y1) const {
    int best = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            // Four bytes a pixel: in a frame 1280 wide, pixel (2, 1) starts at (1 * 1280 + 2) * 4
            // = 5128.
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            best = std::max(
                {best, static_cast<int>(rgba[at]), static_cast<int>(rgba[at + 1]), static_cast<int>(rgba[at + 2])});
        }
    return best;
}

Color Frame::at(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return Color{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

void WindowTest::SetUp() {
    SetTraceLogLevel(LOG_WARNING);
    InitWindow(kWidth, kHeight, kTitle);
    ASSERT_TRUE(IsWindowReady()) << "no window: is the test running under xvfb-run?";
    // Paced like the player, so a limit in frames is also a limit in time
    // (300 frames: 5 seconds) however fast the machine draws.
    SetTargetFPS(60);
}

void WindowTest::TearDown() {
    CloseWindow();
}

bool WindowTest::run_frames_until(const std::function<bool()>& done, int limit) {
    for (int frame = 0; frame < limit; ++frame) {
        BeginDrawing();
        ClearBackground({0, 0, 0, 255});
        EndDrawing();
        // Asked after EndDrawing, where raylib polls input, so the condition sees what arrived
        // during this frame.
        if (done()) return true;
    }
    return false;
}

void WindowTest::run_frames(int count) {
    run_frames_until([] { return false; }, count);
}

Frame WindowTest::read_frame() {
    Frame frame;
    frame.width = GetScreenWidth();
    frame.height = GetScreenHeight();
    std::vector<std::uint8_t> bottom_up(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    const size_t row = static_cast<size_t>(frame.width) * 4;
    frame.rgba.resize(bottom_up.size());
    // OpenGL returns the bottom row first; at height 720, row 0 is copied from row 719.
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(frame.height - 1 - y)),
                    row, frame.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    return frame;
}

void WindowTest::xdotool(const std::string& arguments) {
    const std::string command = std::string(PLATFORM_TEST_XDOTOOL) + " " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void WindowTest::press_keys(const std::vector<std::string>& keys, const std::function<void()>& after_each_frame) {
    constexpr double kHeldSeconds = 0.1;
    for (const std::string& key : keys) xdotool("keydown " + key);
    const double start = GetTime();
    while (GetTime() - start < kHeldSeconds) {
        run_frames(1);
        if (after_each_frame) after_each_frame();
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) xdotool("keyup " + *key);
}

}  // namespace platform_test

// window_fixture.h: a real 1280 x 720 window for each test, and helpers to
// run frames, read the frame back and drive the X server with xdotool.
#ifndef FERNHOLLOW_TESTS_PLATFORM_WINDOW_FIXTURE_H
#define FERNHOLLOW_TESTS_PLATFORM_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raylib.h"

namespace platform_test {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* kTitle = "platform window test";

// An RGBA copy of the window's framebuffer, top row first.
struct Frame {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;

    // Brightest channel value in the box [x0, x1) x [y0, y1), clipped to the frame.
    int brightest(int x0, int y0, int x1, int y1) const;
    Color at(int x, int y) const;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs empty frames until `done` answers true or `limit` frames have passed;
    // answers whether `done` did.
    static bool run_frames_until(const std::function<bool()>& done, int limit);
    static void run_frames(int count);
    // Everything drawn so far in this frame, read back now.
    static Frame read_frame();
    // Runs xdotool with `arguments`; fails the test when it does not succeed.
    static void xdotool(const std::string& arguments);
    // Presses `keys` (xdotool key names, held down in that order and let go
    // in reverse), running frames while they are held for at least 100 ms, as
    // a person's press lasts; `after_each_frame`, when given, runs after every
    // one of those frames. raylib misses a press and release that arrive
    // within one frame.
    static void press_keys(const std::vector<std::string>& keys, const std::function<void()>& after_each_frame = {});
};

}  // namespace platform_test

#endif

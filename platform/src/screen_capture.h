// screen_capture.h: reading the frame back and saving it as a PNG.
//
// Pixels come back as RGBA rows, top row first (OpenGL hands them bottom row
// first), with alpha forced to 255 so a saved picture is opaque whatever the
// blending left in the framebuffer.
#ifndef FERNHOLLOW_PLATFORM_SCREEN_CAPTURE_H
#define FERNHOLLOW_PLATFORM_SCREEN_CAPTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The current (back) buffer of the window's framebuffer.
std::vector<std::uint8_t> read_screen(int width, int height);

// Writes `rgba` (width x height, top row first) to `path`; false on failure.
bool write_png(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace platform

#endif

// Screenshots of the test's X display, taken with ImageMagick's `import` and
// read back as 8-bit RGB (binary PPM), so that tests can check single pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

namespace e2e {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour);

struct Screenshot {
    int width = 0;                     // pixels
    int height = 0;                    // pixels
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 3 bytes per pixel

    Rgb at(int x, int y) const;
};

// Whether a capture also leaves a PNG copy (a second capture, which costs
// about as much again: tests that time what the screen shows skip it).
enum class PngCopy { yes, no };

// Captures the whole screen (kept as binary PPM beside `png_copy`); also
// writes a PNG copy to `png_copy` for people to look at, unless told not to.
// Nothing when the capture fails.
std::optional<Screenshot> capture_screen(const std::filesystem::path& png_copy, PngCopy copy = PngCopy::yes);

// Reads a binary PPM (P6, maximum value 255).
std::optional<Screenshot> read_ppm(const std::filesystem::path& path);

}  // namespace e2e

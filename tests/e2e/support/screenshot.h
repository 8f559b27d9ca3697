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

// Captures the whole screen; also writes a PNG copy to `png_copy` for people
// to look at. Nothing when the capture fails.
std::optional<Screenshot> capture_screen(const std::filesystem::path& png_copy);

// Reads a binary PPM (P6, maximum value 255).
std::optional<Screenshot> read_ppm(const std::filesystem::path& path);

}  // namespace e2e

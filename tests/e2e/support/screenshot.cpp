/*
 * Turns the X display's root window into pixels that tests can index. ImageMagick writes a binary
 * PPM beside the wanted PNG, read_ppm checks its header and loads the bytes, and a failed capture
 * or a malformed file comes back as nothing.
 */
#include "support/screenshot.h"

#include <fstream>

#include "support/child_process.h"

namespace e2e {

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << '(' << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ')';
}

// The caller keeps x in [0, width) and y in [0, height). At width 1280, pixel (2, 1) starts at
// byte (1280 + 2) * 3 = 3846.
Rgb Screenshot::at(int x, int y) const {
    const std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgb{pixels[offset], pixels[offset + 1], pixels[offset + 2]};
}

std::optional<Screenshot> capture_screen(const std::filesystem::path& png_copy, PngCopy copy) {
    std::filesystem::path ppm = png_copy;
    ppm.replace_extension(".ppm");
    if (run_command("import -window root -depth 8 'ppm:" + ppm.string() + "' 2>/dev/null") != 0) {
        return std::nullopt;
    }
    if (copy == PngCopy::yes) run_command("import -window root '" + png_copy.string() + "' 2>/dev/null");
    return read_ppm(ppm);
}

std::optional<Screenshot> read_ppm(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    Screenshot shot;
    int maximum = 0;
    file >> magic >> shot.width >> shot.height >> maximum;
    file.get();  // the single white-space byte before the pixels
    if (!file || magic != "P6" || maximum != 255 || shot.width <= 0 || shot.height <= 0) {
        return std::nullopt;
    }
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    file.read(reinterpret_cast<char*>(shot.pixels.data()), static_cast<std::streamsize>(shot.pixels.size()));
    // A file shorter than its header promises sets the fail state here.
    if (!file) {
        return std::nullopt;
    }
    return shot;
}

}  // namespace e2e

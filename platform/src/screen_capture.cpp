/*
 * Reads the framebuffer into a top-down, opaque RGBA buffer, the layout write_png expects for the
 * same width and height.
 */
#include "screen_capture.h"

#include <stb_image_write.h>

#include <algorithm>

#include "gl.h"

namespace platform {

std::vector<std::uint8_t> read_screen(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> bottom_up(row_bytes * static_cast<size_t>(height));
    // Rows are packed without padding, matching row_bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<std::uint8_t> top_down(bottom_up.size());
    for (int y = 0; y < height; ++y) {
        // Flips the rows: with height 3, output row 0 comes from source row 2.
        const std::uint8_t* source = bottom_up.data() + row_bytes * static_cast<size_t>(height - 1 - y);
        std::copy(source, source + row_bytes, top_down.data() + row_bytes * static_cast<size_t>(y));
    }
    for (size_t alpha = 3; alpha < top_down.size(); alpha += 4) top_down[alpha] = 255;
    return top_down;
}

bool write_png(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    // A buffer too short for the stated size is refused, since the encoder would read past its
    // end.
    if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace platform

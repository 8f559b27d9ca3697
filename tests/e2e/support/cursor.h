// The shape of the X server's current cursor, read with the XFixes
// extension: the image under the pointer, as the user would see it. Tests
// compare images (a pointing hand differs from the arrow it replaces)
// rather than naming shapes, since Xvfb's cursors carry no names.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace e2e {

struct CursorImage {
    int width = 0;   // pixels
    int height = 0;  // pixels
    int hot_x = 0;
    int hot_y = 0;
    std::vector<std::uint32_t> pixels;  // ARGB, rows top to bottom

    bool operator==(const CursorImage&) const = default;
};

// The cursor now shown on the display named by DISPLAY; nothing when the
// display or the extension is not there.
std::optional<CursorImage> current_cursor();

}  // namespace e2e

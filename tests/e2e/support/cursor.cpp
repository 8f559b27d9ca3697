/*
 * Asks the X server for the cursor image over a connection opened and closed within the call, and
 * copies it into a value the tests can compare.
 */
#include "support/cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace e2e {

std::optional<CursorImage> current_cursor() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    std::optional<CursorImage> result;
    int event_base = 0;
    int error_base = 0;
    if (XFixesQueryExtension(display, &event_base, &error_base)) {
        if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
            CursorImage cursor;
            cursor.width = image->width;
            cursor.height = image->height;
            cursor.hot_x = image->xhot;
            cursor.hot_y = image->yhot;
            // XFixes hands the pixels out as longs, one ARGB value each.
            const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
            for (std::size_t i = 0; i < count; ++i) {
                // Where a long has 64 bits the pixel sits in the low 32, so the values are
                // narrowed one by one rather than copied as a block.
                cursor.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
            }
            XFree(image);
            result = cursor;
        }
    }
    XCloseDisplay(display);
    return result;
}

}  // namespace e2e

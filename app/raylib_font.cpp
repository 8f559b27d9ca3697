/*
 * Releases the font's raylib resources on destruction, unless forget() has zeroed baseSize.
 */
#include "app/raylib_font.h"

namespace raylib {

Font::~Font() {
    if (baseSize == 0) {
        return;
    }
    UnloadFont(*this);
    baseSize = 0;
}

}  // namespace raylib

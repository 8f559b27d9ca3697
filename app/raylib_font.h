// raylib::Font: the one owner-aware copy of a raylib Font.
//
// raylib's Font is a plain struct whose texture, rectangles and glyph data are
// released by UnloadFont. This type is that struct (it derives from it, so it
// can be passed to any raylib call taking a Font) plus a destructor: when the
// last owner lets go it calls UnloadFont, but only while `baseSize` is not 0,
// and then sets `baseSize` to 0. A base size of 0 therefore means "owns
// nothing": a font whose loading failed half way is marked so and never
// unloaded, because its texture and rectangles may still be the default
// font's.
//
// The player shares one instance through std::shared_ptr<raylib::Font>; code
// below the application (the typesetter) may hold it as std::shared_ptr<::Font>
// without knowing this type, and the right destructor still runs.
#pragma once

#include "raylib.h"

namespace raylib {

class Font : public ::Font {
public:
    explicit Font(const ::Font& font) : ::Font(font) {}
    ~Font();

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Gives up ownership without unloading anything.
    void forget() { baseSize = 0; }
};

}  // namespace raylib

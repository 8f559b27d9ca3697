// Loading of the shared SDF font: a TrueType file turned into signed-distance
// glyphs for the characters an English story is set with (printable ASCII,
// Latin-1, typographic quotes and dashes) and packed into one atlas texture.
//
// The result is owned by std::shared_ptr so that the entry routine, the
// typesetter and every paragraph draw can hold the same font; it is unloaded
// when the last of them lets go. Loading needs an open window (the atlas is
// uploaded as a texture).
#pragma once

#include <memory>
#include <string>

#include "app/raylib_font.h"

namespace app {

// Glyphs are rendered at this pixel size; drawing scales them by size / 32.
inline constexpr int kSdfFontBaseSize = 32;
// The glyphs made are those of typeset::font_codepoints(), the ones the
// typesetter measures with.

// Reads `path` and builds the font. Throws std::runtime_error when the file
// cannot be read or holds no usable font: without glyphs nothing can be
// measured or drawn, so the player cannot go on.
std::shared_ptr<raylib::Font> load_sdf_font(const std::string& path);

}  // namespace app

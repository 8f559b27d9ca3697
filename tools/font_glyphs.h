#pragma once
// The glyphs of a TrueType font file as a raylib Font value, for measuring
// text without a window: the codepoints of typeset::font_codepoints() at base
// size 32, as the player loads them, each with its codepoint and its advance in pixels at the
// base size, computed as the window library computes it (the advance in font
// units times the pixel scale, truncated to an int). The advances come from
// the font's own tables (truetype_font), so nothing here needs the window
// library. There are no glyph images, atlas rectangles or texture: the value
// is for the typesetter, which reads only advances, and cannot be drawn with.

#include <string>
#include <vector>

#include "raylib.h"

namespace fernhollow::tools {

class font_glyphs {
public:
    static constexpr int base_size = 32;

    // Throws std::runtime_error when the file cannot be read or holds no font.
    explicit font_glyphs(const std::string& path);
    // The Font value points into the object's own glyph records.
    font_glyphs(const font_glyphs&) = delete;
    font_glyphs& operator=(const font_glyphs&) = delete;

    const Font& font() const { return _font; }

private:
    std::vector<GlyphInfo> _glyphs;
    Font _font{};
};

}  // namespace fernhollow::tools

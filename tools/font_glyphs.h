#pragma once
// The glyphs of a TrueType font file as a raylib Font value, for measuring
// text without a window: the codepoints 32 to 126 at base size 32, as the
// player loads them, with an atlas rectangle for each glyph (so that the
// window library counts the font as complete) but no texture.

#include <string>

#include "raylib.h"

namespace fernhollow::tools {

class font_glyphs {
public:
    static constexpr int base_size = 32;
    static constexpr int first_codepoint = 32;
    static constexpr int glyph_count = 95;

    // Throws std::runtime_error when the file cannot be read or holds no font.
    explicit font_glyphs(const std::string& path);
    ~font_glyphs();
    font_glyphs(const font_glyphs&) = delete;
    font_glyphs& operator=(const font_glyphs&) = delete;

    const Font& font() const { return _font; }

private:
    Font _font{};
};

} // namespace fernhollow::tools

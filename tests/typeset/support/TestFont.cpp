#include "support/TestFont.h"

#include <vector>

#include "typeset/FontCodepoints.h"

namespace typeset::testing {
namespace {

// Keeps the glyph and rectangle arrays alive for as long as the Font value
// handed out.
struct OwnedFont {
    std::vector<GlyphInfo> glyphs;
    std::vector<Rectangle> rectangles;
    Font font{};
};

}  // namespace

std::shared_ptr<const Font> make_font(const std::function<int(int)>& advance) {
    auto owned = std::make_shared<OwnedFont>();
    for (const int codepoint : font_codepoints()) {
        GlyphInfo glyph{};
        glyph.value = codepoint;
        glyph.advanceX = advance(codepoint);
        owned->glyphs.push_back(glyph);
        // An atlas cell as wide as the advance: the font is complete, as the
        // window library requires of a font it measures, though nothing draws it.
        owned->rectangles.push_back(
            Rectangle{0.0f, 0.0f, static_cast<float>(glyph.advanceX), static_cast<float>(test_base_size)});
    }
    owned->font.baseSize = test_base_size;
    owned->font.glyphCount = static_cast<int>(owned->glyphs.size());
    owned->font.glyphs = owned->glyphs.data();
    owned->font.recs = owned->rectangles.data();
    return std::shared_ptr<const Font>(owned, &owned->font);
}

int plain_advance(int codepoint) {
    switch (codepoint) {
        case '-':
            return 8;
        case '?':
            return 24;
        case 0x2019:  // the curly apostrophe
            return 12;
        case ' ':
            return 40;
        default:
            return 16;
    }
}

std::shared_ptr<const Font> make_plain_font() {
    return make_font(plain_advance);
}

std::shared_ptr<const Font> make_varied_font() {
    return make_font([](int codepoint) { return 10 + (codepoint * 7) % 21; });
}

}  // namespace typeset::testing

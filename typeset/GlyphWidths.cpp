#include "typeset/GlyphWidths.h"

#include <algorithm>

namespace typeset {
namespace {

constexpr int kFallbackCodepoint = '?';
// Codepoints below this are kept in a plain table indexed by codepoint: it
// covers Latin, Greek, Cyrillic and the general punctuation (dashes, quotes)
// in at most 48 KiB; rarer ones go to a hash map.
constexpr int kNearLimit = 0x3000;

// The glyph the window library draws for a codepoint the font lacks.
int fallback_advance(const Font& font) {
    for (int i = 0; i < font.glyphCount; ++i) {
        if (font.glyphs[i].value == kFallbackCodepoint) return font.glyphs[i].advanceX;
    }
    return font.glyphs[0].advanceX;
}

}  // namespace

GlyphAdvances::GlyphAdvances(const Font* font) {
    if (font == nullptr || font->glyphs == nullptr || font->glyphCount <= 0) return;
    fallback_ = fallback_advance(*font);
    int nearest_end = 0;
    for (int i = 0; i < font->glyphCount; ++i) {
        const int codepoint = font->glyphs[i].value;
        if (codepoint >= 0 && codepoint < kNearLimit) nearest_end = std::max(nearest_end, codepoint + 1);
    }
    near_.assign(static_cast<std::size_t>(nearest_end), fallback_);
    // Backwards, so that of two glyphs for one codepoint the first wins, as
    // in the window library's search.
    for (int i = font->glyphCount - 1; i >= 0; --i) {
        const GlyphInfo& glyph = font->glyphs[i];
        if (glyph.value >= 0 && glyph.value < kNearLimit) {
            near_[static_cast<std::size_t>(glyph.value)] = glyph.advanceX;
        } else {
            far_[glyph.value] = glyph.advanceX;
        }
    }
}

}  // namespace typeset

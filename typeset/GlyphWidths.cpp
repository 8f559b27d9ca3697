/*
 * Looks up the advance of each byte value once, so that later measuring is an array read rather
 * than a linear search through the font's glyphs.
 */
#include "typeset/GlyphWidths.h"

namespace typeset {
namespace {

constexpr int fallback_codepoint = '?';
constexpr int hyphen_codepoint = '-';

int advance_of(const Font* font, int codepoint) {
    if (font == nullptr) return 0;
    const int index = glyph_index(*font, codepoint);
    return index < 0 ? 0 : font->glyphs[index].advanceX;
}

}  // namespace

int glyph_index(const Font& font, int codepoint) {
    if (font.glyphs == nullptr || font.glyphCount <= 0) return -1;
    int fallback = -1;
    for (int i = 0; i < font.glyphCount; ++i) {
        if (font.glyphs[i].value == codepoint) return i;
        // Only remembered here, since an exact match further on must still win.
        if (font.glyphs[i].value == fallback_codepoint && fallback < 0) fallback = i;
    }
    return fallback < 0 ? 0 : fallback;
}

GlyphAdvances::GlyphAdvances(const Font* font) {
    for (int byte = 0; byte < 256; ++byte) {
        // For example, byte 0x41 stays 65 and 0xC3 becomes -61.
        const int codepoint = static_cast<signed char>(static_cast<unsigned char>(byte));
        by_byte_[static_cast<std::size_t>(byte)] = advance_of(font, codepoint);
    }
    hyphen_ = advance_of(font, hyphen_codepoint);
}

}  // namespace typeset

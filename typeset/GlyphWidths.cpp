#include "typeset/GlyphWidths.h"

namespace typeset {

GlyphWidths::GlyphWidths(const Font* font, float scale) : font_(font), scale_(scale) {}

float GlyphWidths::of_byte(char byte) {
    const unsigned char slot = static_cast<unsigned char>(byte);
    if (!known_[slot]) {
        widths_[slot] = of_codepoint(static_cast<signed char>(byte));
        known_[slot] = true;
    }
    return widths_[slot];
}

float GlyphWidths::of_codepoint(int codepoint) const {
    if (font_ == nullptr || font_->glyphs == nullptr || font_->glyphCount <= 0) return 0.0f;
    const int index = GetGlyphIndex(*font_, codepoint);
    if (index < 0 || index >= font_->glyphCount) return 0.0f;
    return static_cast<float>(font_->glyphs[index].advanceX) * scale_;
}

} // namespace typeset

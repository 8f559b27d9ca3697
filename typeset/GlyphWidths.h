#pragma once
// Widths of characters in one font at one size.
//
// A character is measured by the glyph of its codepoint (typeset/Utf8.h
// decodes the text; a malformed byte reads as "?"). A width is the glyph's
// advance (pixels at the font's base size) times scale; the atlas rectangles
// are never consulted. A codepoint the font has no glyph for measures as the
// glyph the window library draws in its place: the glyph of "?", else the
// first glyph.
//
// The advances are read from the font's own glyph table, not through the
// window library: the typesetter must not depend on it, and the library
// answers glyph 0 for a font without atlas rectangles, which a font built
// only for measuring has no need of. A font without glyph data measures
// everything as 0.

#include <unordered_map>
#include <vector>

#include "raylib.h"

namespace typeset {

// The advance of every codepoint of one font, looked up once so that
// measuring a character takes constant time whatever the glyph count.
class GlyphAdvances {
public:
    // `font` may be null; it is read only here.
    explicit GlyphAdvances(const Font* font);

    int of_codepoint(int codepoint) const {
        if (codepoint >= 0 && static_cast<std::size_t>(codepoint) < near_.size())
            return near_[static_cast<std::size_t>(codepoint)];
        const auto found = far_.find(codepoint);
        return found == far_.end() ? fallback_ : found->second;
    }
    int hyphen() const { return of_codepoint('-'); }

private:
    std::vector<int> near_;             // by codepoint, up to the font's largest below 0x3000
    std::unordered_map<int, int> far_;  // the font's codepoints from 0x3000 up, and negative ones
    int fallback_ = 0;                  // for a codepoint the font lacks
};

// Character widths at one size: advance times scale.
class GlyphWidths {
public:
    // `advances` must outlive this object; scale is font size / base size.
    GlyphWidths(const GlyphAdvances& advances, float scale) : advances_(advances), scale_(scale) {}

    float of_codepoint(int codepoint) const { return static_cast<float>(advances_.of_codepoint(codepoint)) * scale_; }
    float hyphen() const { return static_cast<float>(advances_.hyphen()) * scale_; }

private:
    const GlyphAdvances& advances_;
    float scale_;
};

}  // namespace typeset

#pragma once
// Widths of single text bytes in one font at one size.
//
// Each byte is looked up as a codepoint of its own: the byte taken as a
// signed 8-bit value, so every byte from 0x80 up (any part of a multi-byte
// UTF-8 character) is a negative codepoint that finds no glyph and measures
// as the font's fallback glyph. A width is the glyph's advance (pixels at the
// font's base size) times scale; the atlas rectangles are never consulted.
//
// The advances are read from the font's own glyph table (the glyph whose
// codepoint matches, else the glyph of "?", else the first glyph), not through
// the window library: the typesetter must not depend on it, and the library
// answers glyph 0 for a font without atlas rectangles, which a font built
// only for measuring has no need of. A font without glyph data measures
// everything as 0.

#include <array>

#include "raylib.h"

namespace typeset {

// The advance of every byte value in one font, looked up once: the glyph
// search is linear in the font's glyph count.
class GlyphAdvances {
public:
    // `font` may be null; it is read only here.
    explicit GlyphAdvances(const Font* font);

    int of_byte(char byte) const { return by_byte_[static_cast<unsigned char>(byte)]; }
    int hyphen() const { return hyphen_; }

private:
    std::array<int, 256> by_byte_{};  // by unsigned byte value
    int hyphen_ = 0;
};

// The index of the glyph that draws `codepoint` in `font`: its own, else the
// glyph of "?", else 0; -1 when the font has no glyphs.
int glyph_index(const Font& font, int codepoint);

// Byte widths at one size: advance times scale.
class GlyphWidths {
public:
    // `advances` must outlive this object; scale is font size / base size.
    GlyphWidths(const GlyphAdvances& advances, float scale) : advances_(advances), scale_(scale) {}

    float of_byte(char byte) const { return static_cast<float>(advances_.of_byte(byte)) * scale_; }
    float hyphen() const { return static_cast<float>(advances_.hyphen()) * scale_; }

private:
    const GlyphAdvances& advances_;
    float scale_;
};

}  // namespace typeset

#pragma once
// Widths of single text bytes in one font at one size.
//
// Each byte is looked up as a codepoint of its own: the byte taken as a
// signed 8-bit value, so every byte from 0x80 up (any part of a multi-byte
// UTF-8 character) is a negative codepoint that finds no glyph and measures
// as the font's fallback glyph. A width is the glyph's advance (pixels at the
// font's base size) times scale; the atlas rectangles are never consulted.
// The width of each byte value is looked up once and then remembered: the
// glyph search is linear in the font's glyph count. A font without glyph
// data measures everything as 0.

#include <array>
#include <bitset>

#include "raylib.h"

namespace typeset {

class GlyphWidths {
public:
    // `font` (may be null) must outlive this object; scale is font size / base size.
    GlyphWidths(const Font* font, float scale);

    float of_byte(char byte);
    float of_codepoint(int codepoint) const;

private:
    const Font* font_;
    float scale_;
    std::array<float, 256> widths_{}; // by unsigned byte value, valid where known_
    std::bitset<256> known_;
};

} // namespace typeset

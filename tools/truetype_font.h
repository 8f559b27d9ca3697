#pragma once
// The horizontal metrics of a TrueType (or OpenType) font file: what text
// measuring needs, read without the window library.
//
// Three tables are read: 'hhea' for the ascender, descender and number of
// long horizontal metrics, 'hmtx' for the glyph advances and 'cmap' for the
// glyph of a codepoint. The player's window library loads its font through
// stb_truetype, so where the file format leaves room for readings this one
// reads as stb_truetype does, and an advance scaled here is the advance the
// player draws with:
// - the first font of a collection, the first table of each tag;
// - of the character maps, the last that is Unicode (platform 0, any
//   encoding, or platform 3, encoding 1 or 10);
// - the pixel scale is pixels / (ascender - descender), in single precision;
// - advances are signed 16-bit font units; a glyph past the long metrics
//   advances as the last of them.
//
// The file is outside input: every read is checked against the table it
// belongs to, and a file that points outside itself is refused with
// std::runtime_error, when read or when a lookup reaches the bad part.

#include <cstdint>
#include <span>
#include <vector>

namespace fernhollow::tools {

class truetype_font {
public:
    // Throws std::runtime_error, saying why, when `bytes` hold no font this
    // reader can measure with.
    explicit truetype_font(std::vector<unsigned char> bytes);
    // The table views point into the object's own bytes.
    truetype_font(const truetype_font&) = delete;
    truetype_font& operator=(const truetype_font&) = delete;

    // Font units to pixels in a font `pixels` high from its highest ascender
    // to its lowest descender.
    float scale_for_pixel_height(float pixels) const;

    // The advance, in font units, of the glyph that draws `codepoint`: glyph
    // 0 (the font's missing-glyph shape) when the font maps none.
    int advance_width(int codepoint) const;

private:
    using bytes_view = std::span<const unsigned char>;

    std::uint32_t glyph_index(std::uint32_t codepoint) const;
    std::uint32_t glyph_in_segments(std::uint32_t codepoint) const;  // character map format 4
    std::uint32_t glyph_in_groups(std::uint32_t codepoint) const;    // formats 12 and 13

    std::vector<unsigned char> _bytes;
    bytes_view _metrics;        // 'hmtx': advance and left side bearing, 4 bytes per long metric
    bytes_view _character_map;  // the chosen 'cmap' subtable, to the length it gives itself
    std::uint16_t _map_format = 0;
    std::uint16_t _long_metrics = 0;  // how many glyphs 'hmtx' gives an advance of their own
    int _height = 0;                  // ascender - descender, font units
};

}  // namespace fernhollow::tools

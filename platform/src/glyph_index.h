// glyph_index.h: finding a font's glyph by codepoint in constant time.
//
// raylib's Font holds its glyphs as a plain array searched from the start,
// which makes drawing a character cost a pass over up to every glyph. The
// layer therefore indexes each glyph array that LoadFontData makes, by the
// array's address, and drops the index when UnloadFontData frees it. Arrays
// made elsewhere (a font assembled by hand) have no index and are searched.
// A glyph the index names is checked to hold the codepoint before it is
// used (else the array is searched), so a caller that edits a loaded font's
// glyphs never gets a glyph of another codepoint; a codepoint the index does
// not hold is taken as missing from the array.
#ifndef FERNHOLLOW_PLATFORM_GLYPH_INDEX_H
#define FERNHOLLOW_PLATFORM_GLYPH_INDEX_H

#include <unordered_map>
#include <vector>

#include "raylib.h"

namespace platform {

// The positions of one glyph array's codepoints.
class GlyphIndex {
public:
    GlyphIndex(const GlyphInfo* glyphs, int count);

    int count() const { return count_; }
    // The position of the first glyph of `codepoint`, or -1.
    int find(int codepoint) const;
    // The position of the first glyph of '?', or 0.
    int fallback() const { return fallback_; }

private:
    std::vector<int> low_;               // by codepoint below low_.size(); -1 where absent
    std::unordered_map<int, int> high_;  // every other codepoint of the array
    int count_;                          // glyphs in the array when it was indexed
    int fallback_ = 0;
};

// The indexes of the arrays LoadFontData made and UnloadFontData has not yet freed.
class GlyphIndexes {
public:
    void remember(const GlyphInfo* glyphs, int count);
    void forget(const GlyphInfo* glyphs);
    // The index of `glyphs` when it has one for exactly `count` glyphs, else null.
    const GlyphIndex* find(const GlyphInfo* glyphs, int count) const;

private:
    std::unordered_map<const GlyphInfo*, GlyphIndex> indexes_;
};

// The index of `font`'s glyph array, or null (defined with the fonts).
const GlyphIndex* index_of(Font font);
// GetGlyphIndex with the font's index already looked up (`index` may be
// null), for a caller that asks for many glyphs of one font.
int glyph_position(Font font, const GlyphIndex* index, int codepoint);

}  // namespace platform

#endif

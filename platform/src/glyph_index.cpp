/*
 * Builds codepoint lookups for glyph arrays in two passes, one to size a dense table and one to
 * fill it and the overflow map. A registry keeps each lookup under its array's address, storing
 * positions only, so the array itself stays with its owner.
 */
#include "glyph_index.h"

#include <algorithm>

namespace platform {
namespace {

// Codepoints below this go to a table indexed by codepoint (Latin, Greek,
// Cyrillic and the general punctuation in at most 48 KiB); the rest to a map.
constexpr int kLowLimit = 0x3000;

}  // namespace

GlyphIndex::GlyphIndex(const GlyphInfo* glyphs, int count) : count_(count) {
    // One past the highest low codepoint present: glyphs 32 to 126 give 127 slots, and none below
    // the limit gives an empty table.
    int low_end = 0;
    for (int i = 0; i < count; ++i) {
        const int codepoint = glyphs[i].value;
        if (codepoint >= 0 && codepoint < kLowLimit) low_end = std::max(low_end, codepoint + 1);
    }
    low_.assign(static_cast<std::size_t>(low_end), -1);
    bool fallback_found = false;
    for (int i = 0; i < count; ++i) {
        const int codepoint = glyphs[i].value;
        if (codepoint == '?' && !fallback_found) {
            fallback_ = i;
            fallback_found = true;
        }
        if (codepoint >= 0 && codepoint < kLowLimit) {
            int& slot = low_[static_cast<std::size_t>(codepoint)];
            // A duplicate keeps its first position, as a search from the start would.
            if (slot < 0) slot = i;
        } else {
            // Negative codepoints land here too.
            high_.try_emplace(codepoint, i);  // keeps the first
        }
    }
}

int GlyphIndex::find(int codepoint) const {
    if (codepoint >= 0 && static_cast<std::size_t>(codepoint) < low_.size())
        return low_[static_cast<std::size_t>(codepoint)];
    const auto found = high_.find(codepoint);
    return found == high_.end() ? -1 : found->second;
}

void GlyphIndexes::remember(const GlyphInfo* glyphs, int count) {
    if (glyphs == nullptr || count <= 0) return;
    // Replaces any index left under a reused address.
    indexes_.insert_or_assign(glyphs, GlyphIndex(glyphs, count));
}

void GlyphIndexes::forget(const GlyphInfo* glyphs) {
    indexes_.erase(glyphs);
}

const GlyphIndex* GlyphIndexes::find(const GlyphInfo* glyphs, int count) const {
    const auto found = indexes_.find(glyphs);
    // With 95 glyphs indexed but 90 asked for, position 94 would overrun the array.
    if (found == indexes_.end() || found->second.count() != count) return nullptr;
    return &found->second;
}

}  // namespace platform

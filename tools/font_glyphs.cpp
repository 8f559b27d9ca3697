/*
 * Reads a whole font file into memory and turns it into glyph records, each a codepoint with its
 * scaled advance, then points a Font value at them.
 */
#include "tools/font_glyphs.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "tools/truetype_font.h"
#include "typeset/FontCodepoints.h"

namespace fernhollow::tools {

font_glyphs::font_glyphs(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read font file " + path);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    try {
        const truetype_font truetype(std::move(bytes));
        const float scale = truetype.scale_for_pixel_height(static_cast<float>(base_size));
        for (const int codepoint : typeset::font_codepoints()) {
            GlyphInfo glyph{};
            glyph.value = codepoint;
            // Truncated, not rounded: at a scale of 0.0156, an advance of 1000 units comes to 15.6
            // pixels and is stored as 15.
            glyph.advanceX = static_cast<int>(static_cast<float>(truetype.advance_width(codepoint)) * scale);
            _glyphs.push_back(glyph);
        }
    } catch (const std::runtime_error&) {
        // The reason is the reader's business; the user needs to know which file.
        throw std::runtime_error("no glyphs in font file " + path);
    }
    _font.baseSize = base_size;
    _font.glyphCount = static_cast<int>(_glyphs.size());
    // Taken once the records are complete, because a later push_back could move them and leave
    // this pointer dangling.
    _font.glyphs = _glyphs.data();
}

}  // namespace fernhollow::tools

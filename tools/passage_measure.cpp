/*
 * Counts the lines a passage takes up and notes whether one of them sticks out of the column. Each
 * different text is typeset once and its result kept, so a passage that repeats it costs only a
 * lookup. The typesetter measures with the Font given at construction; the two functions at the
 * end make such fonts, and the pointers they return also keep the glyph records alive.
 */
#include "tools/passage_measure.h"

#include "tools/font_glyphs.h"
#include "typeset/DrawnLines.h"
#include "typeset/FontCodepoints.h"

#include <stdexcept>

namespace fernhollow::tools {
namespace {

constexpr int even_advance = 15;  // at base size: 6.5625 units at size 14

// Glyph records kept alive for as long as the Font value that points at them.
struct owned_font {
    std::vector<GlyphInfo> glyphs;
    Font font{};
};

std::shared_ptr<const Font> share(std::vector<GlyphInfo> glyphs) {
    auto owned = std::make_shared<owned_font>();
    owned->glyphs = std::move(glyphs);
    owned->font.baseSize = font_glyphs::base_size;
    owned->font.glyphCount = static_cast<int>(owned->glyphs.size());
    owned->font.glyphs = owned->glyphs.data();
    // Points at the font but shares ownership of the whole owned_font, so the glyph records last
    // until the final holder lets go.
    return std::shared_ptr<const Font>(owned, &owned->font);
}

}  // namespace

passage_measure::passage_measure(std::shared_ptr<const Font> font, typeset::SharedHyphenDictionary dictionary)
    : _typesetter(std::move(font), std::move(dictionary)) {
}

// The text alone is enough as the key, since font, dictionary, width and size stay the same for
// the object's life.
const passage_measure::shape& passage_measure::shape_of(const std::string& text) {
    const auto known = _shapes.find(text);
    if (known != _shapes.end()) return known->second;
    const typeset::ParagraphLayout layout = _typesetter.typeset(text, line_width, font_size);
    shape measured;
    measured.drawn = static_cast<std::uint32_t>(layout.drawn_line_count());
    for (const typeset::LayoutLine& line : layout.lines) {
        measured.too_wide = measured.too_wide || line.width > line_width;
    }
    // The unrecorded last line is set at natural gaps and may run past the
    // column; a record is too wide only when its words alone are.
    const std::vector<typeset::DrawnLine> drawn =
        typeset::drawn_lines(layout, line_width, font_size, _typesetter.hyphen_width(font_size));
    // A recorded last line was already checked in the loop above, and back() needs at least one
    // line.
    if (!drawn.empty() && !drawn.back().recorded) {
        measured.too_wide = measured.too_wide || drawn.back().width > line_width;
    }
    // Rehashing an unordered_map leaves references to its elements valid, so the returned one
    // survives later insertions.
    return _shapes.emplace(text, measured).first->second;
}

passage_size passage_measure::size(const std::vector<std::string>& story_lines,
                                   const std::vector<std::string>& choices) {
    passage_size size;
    for (const std::string& line : story_lines) {
        const shape& measured = shape_of(line);
        // The extra one is the empty line below: a story line drawn as 3 lines and a choice drawn
        // as 2 make 3 + 1 + 2 = 6.
        size.lines += measured.drawn + 1;
        size.too_wide = size.too_wide || measured.too_wide;
    }
    for (const std::string& choice : choices) {
        const shape& measured = shape_of(choice);
        size.lines += measured.drawn;
        size.too_wide = size.too_wide || measured.too_wide;
    }
    return size;
}

std::shared_ptr<const Font> load_measuring_font(const std::string& path) {
    auto glyphs = std::make_shared<const font_glyphs>(path);
    return std::shared_ptr<const Font>(glyphs, &glyphs->font());
}

std::shared_ptr<const Font> make_even_font() {
    std::vector<GlyphInfo> glyphs;
    for (const int codepoint : typeset::font_codepoints()) {
        GlyphInfo glyph{};
        glyph.value = codepoint;
        glyph.advanceX = even_advance;
        glyphs.push_back(glyph);
    }
    return share(std::move(glyphs));
}

}  // namespace fernhollow::tools

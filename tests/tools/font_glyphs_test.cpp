// The measuring font against the window library: font_glyphs reads advances
// from the font's tables itself, and the player draws with what raylib's
// LoadFontData makes of the same file. Every glyph the player loads must
// advance alike in both, or the typesetter would measure lines the player
// does not draw. Built only where a raylib is.

#include "tools/font_glyphs.h"
#include "typeset/FontCodepoints.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace fernhollow::tools {
namespace {

struct glyphs_release {
    int count = 0;
    void operator()(GlyphInfo* glyphs) const { UnloadFontData(glyphs, count); }
};

TEST(FontGlyphs, AdvancesAgreeWithTheWindowLibraryOnThePlayersFont) {
    std::ifstream file(FERNHOLLOW_FONT_FILE, std::ios::binary);
    ASSERT_TRUE(file) << FERNHOLLOW_FONT_FILE;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    int made = 0;
    // As the player loads its font: signed distance fields at base size 32,
    // ASCII, Latin-1 and the typographic punctuation.
    std::vector<int> codepoints(typeset::font_codepoints().begin(), typeset::font_codepoints().end());
    GlyphInfo* loaded = LoadFontData(bytes.data(), static_cast<int>(bytes.size()), font_glyphs::base_size,
                                     codepoints.data(), static_cast<int>(codepoints.size()), FONT_SDF, &made);
    const std::unique_ptr<GlyphInfo, glyphs_release> drawn(loaded, glyphs_release{made});
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(made, 95 + 96 + 7);

    const font_glyphs measured(FERNHOLLOW_FONT_FILE);
    const Font& font = measured.font();
    EXPECT_EQ(font.baseSize, font_glyphs::base_size);
    ASSERT_EQ(font.glyphCount, made);
    for (int i = 0; i < made; ++i) {
        EXPECT_EQ(font.glyphs[i].value, drawn.get()[i].value) << "glyph " << i;
        EXPECT_EQ(font.glyphs[i].advanceX, drawn.get()[i].advanceX) << "codepoint " << drawn.get()[i].value;
    }
}

}  // namespace
}  // namespace fernhollow::tools

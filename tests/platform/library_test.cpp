// The platform layer without a window: geometry, fonts and atlases, text
// helpers, files, and the guards that keep window functions harmless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gif_recorder.h"
#include "raylib.h"
#include "utf8.h"

namespace {

// ---- Version -----------------------------------------------------------------

TEST(RaylibVersion, TheLayerStandsInForRaylib60) {
    EXPECT_EQ(RAYLIB_VERSION_MAJOR, 6);
    EXPECT_EQ(RAYLIB_VERSION_MINOR, 0);
    EXPECT_STREQ(RAYLIB_VERSION, "6.0");
}

// ---- Geometry ----------------------------------------------------------------

TEST(CheckCollisionPointRec, LeftAndTopEdgesAreInsideRightAndBottomAreNot) {
    // The far edges follow from position plus size: 660 + 420 = 1080 on the right and 0 + 607.5 at
    // the bottom.
    const Rectangle panel{660.0f, 0.0f, 420.0f, 607.5f};
    struct Case {
        Vector2 point;
        bool inside;
    };
    // std::nextafter gives the neighbouring float, so these points differ from an edge by the
    // smallest step there is, and a tolerance in the comparison would show up as a failure.
    const Case cases[] = {
        {{660.0f, 0.0f}, true},                                                 // top-left corner
        {{std::nextafter(660.0f, 0.0f), 10.0f}, false},                         // just left of the left edge
        {{std::nextafter(1080.0f, 0.0f), std::nextafter(607.5f, 0.0f)}, true},  // just inside the far corner
        {{1080.0f, 10.0f}, false},                                              // right edge: x + width is outside
        {{700.0f, 607.5f}, false},                                              // bottom edge: y + height is outside
        {{700.0f, -0.0001f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckCollisionPointRec(c.point, panel), c.inside) << c.point.x << ", " << c.point.y;
    // The point lies on the left and top edges, which count as inside, but also on the right and
    // bottom ones, which do not: 0 < 0 + 0 is false.
    EXPECT_FALSE(CheckCollisionPointRec({0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f})) << "an empty rectangle holds nothing";
}

TEST(GetScreenToWorld2D, UndoesZoomOffsetTargetAndRotation) {
    // Zoom alone: 1280 / (1280 / 1080) = 1080 and 720 / (1280 / 1080) = 607.5, the far corner of
    // the view in camera units.
    const Camera2D player{{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 1280.0f / 1080.0f};
    const Vector2 corner = GetScreenToWorld2D({1280.0f, 720.0f}, player);
    EXPECT_FLOAT_EQ(corner.x, 1080.0f);
    EXPECT_FLOAT_EQ(corner.y, 607.5f);
    const Vector2 panel_edge = GetScreenToWorld2D({660.0f * 1280.0f / 1080.0f, 0.0f}, player);
    EXPECT_NEAR(panel_edge.x, 660.0f, 1e-3f);

    // Offset comes off first, then zoom is divided out, then the target is added: (300 - 100) / 2
    // + 10 = 110 and (250 - 50) / 2 + 20 = 120. Another order of these steps gives other numbers.
    const Camera2D moved{{100.0f, 50.0f}, {10.0f, 20.0f}, 0.0f, 2.0f};
    const Vector2 p = GetScreenToWorld2D({300.0f, 250.0f}, moved);
    EXPECT_FLOAT_EQ(p.x, 110.0f);
    EXPECT_FLOAT_EQ(p.y, 120.0f);

    // Rotated a quarter turn: screen right of the offset is world "up" (-y).
    const Camera2D turned{{0.0f, 0.0f}, {0.0f, 0.0f}, 90.0f, 1.0f};
    // World (5, 0) turned by 90 degrees lands on screen (0, 5), so the inverse must bring it back.
    // The tolerance is there because the cosine of 90 degrees is not exactly zero in floating
    // point.
    const Vector2 q = GetScreenToWorld2D({0.0f, 5.0f}, turned);
    EXPECT_NEAR(q.x, 5.0f, 1e-4f);
    EXPECT_NEAR(q.y, 0.0f, 1e-4f);
}

// ---- Glyph lookup ----------------------------------------------------------------

// A complete font over `glyphs`: base size, count, glyphs and one (unused)
// atlas rectangle per glyph.
struct GlyphTable {
    std::vector<GlyphInfo> glyphs;
    std::vector<Rectangle> recs;

    explicit GlyphTable(std::initializer_list<int> codepoints) : recs(codepoints.size()) {
        for (const int codepoint : codepoints) {
            GlyphInfo glyph{};
            glyph.value = codepoint;
            glyphs.push_back(glyph);
        }
    }
    // The Font borrows the vectors' storage: the table must outlive it, glyphs must not be added
    // while it is in use, and it must not be handed to UnloadFont, which would free memory the
    // vectors own.
    Font font() {
        Font font{};
        font.baseSize = 32;
        font.glyphCount = static_cast<int>(glyphs.size());
        font.glyphs = glyphs.data();
        font.recs = recs.data();
        return font;
    }
};

TEST(GetGlyphIndex, MatchElseQuestionMarkElseZero) {
    GlyphTable with_fallback{'A', 'B', '?'};
    GlyphTable without_fallback{'x', 'y'};
    struct Case {
        GlyphTable* table;
        int codepoint;
        int index;
    };
    // 'Z' is absent from both tables: the first answers 2, where its "?" sits, the second has no
    // "?" and answers 0. The -61 is what byte 0xC3 becomes when read as a signed char (195 - 256),
    // and it has to fall back like other unknown codepoints.
    const Case cases[] = {
        {&with_fallback, 'A', 0}, {&with_fallback, 'B', 1},    {&with_fallback, '?', 2},    {&with_fallback, 'Z', 2},
        {&with_fallback, -61, 2}, {&without_fallback, 'y', 1}, {&without_fallback, 'Z', 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetGlyphIndex(c.table->font(), c.codepoint), c.index) << c.codepoint;
    EXPECT_EQ(GetGlyphIndex(GetFontDefault(), 'A'), 0) << "a font without glyphs answers 0";
}

// A font missing any part answers 0 even for a codepoint it holds: glyph
// tables made without their atlas rectangles measure every glyph alike.
TEST(GetGlyphIndex, FontThatIsNotValidAnswersZero) {
    GlyphTable table{'A', 'B', '?'};
    struct Case {
        const char* missing;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(Font&);
    };
    const Case cases[] = {
        {"nothing", [](Font&) {}},
        {"base size", [](Font& font) { font.baseSize = 0; }},
        {"negative base size", [](Font& font) { font.baseSize = -32; }},
        {"glyph count", [](Font& font) { font.glyphCount = 0; }},
        {"rectangles", [](Font& font) { font.recs = nullptr; }},
        {"glyphs", [](Font& font) { font.glyphs = nullptr; }},
    };
    // Each case spoils a fresh Font. Only its own fields change, never the table's arrays, so the
    // cases do not affect one another.
    for (const Case& c : cases) {
        Font font = table.font();
        c.spoil(font);
        // The "nothing" row is the control: it shows that 'B' is found at 1 and 'Z' falls back to
        // 2. A zero in the other rows therefore comes from the missing part and not from a failed
        // search.
        const bool complete = std::strcmp(c.missing, "nothing") == 0;
        EXPECT_EQ(IsFontValid(font), complete) << "missing " << c.missing;
        EXPECT_EQ(GetGlyphIndex(font, 'B'), complete ? 1 : 0) << "missing " << c.missing;
        EXPECT_EQ(GetGlyphIndex(font, 'Z'), complete ? 2 : 0) << "missing " << c.missing;
    }
}

// ---- Real font: SDF glyphs and the atlas ---------------------------------------------

struct FileDataDeleter {
    // Memory from LoadFileData goes back through UnloadFileData, its counterpart in the layer,
    // also when an ASSERT leaves a test early.
    void operator()(unsigned char* data) const { UnloadFileData(data); }
};
using FileData = std::unique_ptr<unsigned char, FileDataDeleter>;

// Loads the font file and its 95 default glyphs at size 32 afresh for each test. The raw file
// stays in `data` so that tests can load other sizes and codepoint lists from it. A failed ASSERT
// in SetUp skips the test body but not TearDown, so UnloadFontData must then cope with null
// glyphs.
class RealFont : public ::testing::Test {
protected:
    void SetUp() override {
        data.reset(LoadFileData(PLATFORM_TEST_FONT, &size));
        ASSERT_NE(data, nullptr) << "the font is brought by set-up: " << PLATFORM_TEST_FONT;
        glyphs = LoadFontData(data.get(), size, 32, nullptr, 0, FONT_SDF, &count);
        ASSERT_NE(glyphs, nullptr);
        ASSERT_EQ(count, 95) << "codepoints 32 to 126 when neither list nor count is given";
    }
    void TearDown() override { UnloadFontData(glyphs, count); }

    // Holds only for codepoints 32 to 126, which lie in order from index 0: 'H' is 72 and so sits
    // at index 40.
    const GlyphInfo& glyph(int codepoint) const { return glyphs[codepoint - 32]; }

    FileData data;
    int size = 0;
    GlyphInfo* glyphs = nullptr;
    int count = -1;
};

TEST_F(RealFont, SdfGlyphsCoverTheDefaultCodepointsWithPaddedDistanceImages) {
    for (int i = 0; i < 95; ++i) {
        EXPECT_EQ(glyphs[i].value, 32 + i);
        EXPECT_GT(glyphs[i].advanceX, 0) << "codepoint " << 32 + i;
        EXPECT_EQ(glyphs[i].image.format, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE);
        EXPECT_NE(glyphs[i].image.data, nullptr);
    }
    // The space has no outline: a blank image one advance wide, one size high.
    const GlyphInfo& space = glyph(' ');
    EXPECT_EQ(space.image.width, space.advanceX);
    EXPECT_EQ(space.image.height, 32);
    const auto* blank = static_cast<const unsigned char*>(space.image.data);
    EXPECT_TRUE(std::all_of(blank, blank + space.image.width * 32, [](unsigned char v) { return v == 0; }));

    // An 'H' has the 4-pixel padding all round: far outside reads 0, its
    // stems cross the outline value 128 and peak well above it.
    const GlyphInfo& h = glyph('H');
    const auto* pixels = static_cast<const unsigned char*>(h.image.data);
    EXPECT_EQ(pixels[0], 0);
    // Halfway down, a row crosses both stems of the 'H' whatever the image's exact height.
    const int middle_row = h.image.height / 2;
    int peak = 0;
    for (int x = 0; x < h.image.width; ++x) peak = std::max<int>(peak, pixels[middle_row * h.image.width + x]);
    EXPECT_GT(peak, 160);
    EXPECT_LT(h.offsetX, 4) << "offsets include the padding";
    // Taking the 4 pixels of padding off again gives the top of the outline itself, which may
    // touch the top of the line but not rise above it.
    EXPECT_GE(h.offsetY + 4, 0) << "offsets count from the top of the line";
    EXPECT_GT(glyph('x').offsetY, h.offsetY) << "a lower-case x starts lower than a capital";
    // Offset plus height is the bottom of an image. Both images carry the same padding below, so
    // comparing the bottoms compares the outlines.
    EXPECT_GT(glyph('g').offsetY + glyph('g').image.height, h.offsetY + h.image.height) << "descender";
}

TEST_F(RealFont, SkylineAtlasIsGrayAlphaWithEveryGlyphInItsOwnRectangle) {
    Rectangle* recs = nullptr;
    Image atlas = GenImageFontAtlas(glyphs, &recs, 95, 32, 0, 1);
    // The atlas function allocates the rectangles and leaves them to the caller. They are owned
    // from here on, before the first ASSERT that could return early.
    std::unique_ptr<Rectangle, decltype(&std::free)> owned_recs(recs, &std::free);
    ASSERT_NE(atlas.data, nullptr);
    ASSERT_NE(recs, nullptr);
    EXPECT_EQ(atlas.format, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA);
    EXPECT_EQ(atlas.width, atlas.height);
    // A power of two has a single bit set, so it shares none with the number below it: 256 & 255
    // is 0, while 384 & 383 is 256.
    EXPECT_EQ(atlas.width & (atlas.width - 1), 0) << "a power of two";
    const auto* pixels = static_cast<const unsigned char*>(atlas.data);
    // Two bytes per pixel: gray at 2 * p, alpha at 2 * p + 1. Gray has to be full everywhere so
    // that only alpha carries the glyph's shape.
    for (int p = 0; p < atlas.width * atlas.height; ++p) ASSERT_EQ(pixels[2 * p], 255) << "gray at pixel " << p;

    for (int i = 0; i < 95; ++i) {
        const Rectangle& r = recs[i];
        EXPECT_EQ(r.width, glyphs[i].image.width);
        EXPECT_EQ(r.height, glyphs[i].image.height);
        ASSERT_LE(r.x + r.width, atlas.width);
        ASSERT_LE(r.y + r.height, atlas.height);
        // Looking only at earlier glyphs tests each pair once, 95 * 94 / 2 = 4465 pairs in all.
        for (int j = 0; j < i; ++j) {
            const Rectangle& o = recs[j];
            // One separating side is enough, and rectangles that merely touch count as apart,
            // because this atlas is made with a padding of 0.
            const bool apart =
                r.x + r.width <= o.x || o.x + o.width <= r.x || r.y + r.height <= o.y || o.y + o.height <= r.y;
            EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap";
        }
        // The distance values sit in alpha at the glyph's rectangle.
        const auto* source = static_cast<const unsigned char*>(glyphs[i].image.data);
        // Every third row and column is compared, starting at 0, so even the smallest glyph has at
        // least one pixel checked.
        for (int y = 0; y < glyphs[i].image.height; y += 3)
            for (int x = 0; x < glyphs[i].image.width; x += 3) {
                // For a rectangle at (10, 5) in an atlas 256 wide, glyph pixel (3, 0) is atlas
                // pixel 5 * 256 + 10 + 3 = 1293, with its alpha in byte 2587.
                const int at = (static_cast<int>(r.y) + y) * atlas.width + static_cast<int>(r.x) + x;
                ASSERT_EQ(pixels[2 * at + 1], source[y * glyphs[i].image.width + x]) << "glyph " << i;
            }
    }
    UnloadImage(atlas);
}

TEST_F(RealFont, RowPackingAndPaddingKeepGlyphsApart) {
    Rectangle* recs = nullptr;
    Image atlas = GenImageFontAtlas(glyphs, &recs, 95, 32, 2, 0);
    std::unique_ptr<Rectangle, decltype(&std::free)> owned_recs(recs, &std::free);
    ASSERT_NE(atlas.data, nullptr);
    for (int i = 0; i < 95; ++i)
        for (int j = 0; j < i; ++j) {
            const Rectangle& a = recs[i];
            const Rectangle& b = recs[j];
            // The 4 is a padding of 2 on each of the two glyphs. A glyph at x 10 and 12 wide thus
            // needs its right-hand neighbour in the same row to start at 26 or later.
            const bool apart = a.x + a.width + 4 <= b.x || b.x + b.width + 4 <= a.x || a.y + a.height + 4 <= b.y ||
                               b.y + b.height + 4 <= a.y;
            EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " closer than twice the padding";
        }
    UnloadImage(atlas);
}

TEST_F(RealFont, ChosenCodepointsAndCoverageBitmaps) {
    const int wanted[] = {'A', 0x2603 /* a snowman the font lacks */};
    int made = -1;
    GlyphInfo* chosen = LoadFontData(data.get(), size, 20, wanted, 2, FONT_DEFAULT, &made);
    ASSERT_NE(chosen, nullptr);
    // The missing snowman still gets an entry, so the result runs parallel to `wanted` and a
    // caller can pair the two by index.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(chosen[0].value, 'A');
    EXPECT_EQ(chosen[1].value, 0x2603);
    EXPECT_GT(chosen[0].image.width, 0);
    // An SDF image would carry 4 more rows above and 4 below; a coverage bitmap stays within the
    // size asked for.
    EXPECT_LT(chosen[0].image.height, 20 + 1) << "no SDF padding for coverage bitmaps";
    UnloadFontData(chosen, made);
}

// The glyphs LoadFontData makes are found through an index: it must answer
// as the plain search does (first match, else the first "?", else 0), for
// codepoints near and far, and never name a glyph that no longer holds the
// codepoint.
TEST_F(RealFont, LoadedGlyphsAreFoundAsBySearch) {
    // 'A' and '?' appear twice to show that the first of each wins (0 and 5, not 2 and 7). The
    // others spread from plain ASCII to 0x1F33F, which does not fit in 16 bits.
    const int wanted[] = {'A', 'B', 'A', 0x2019, 0x1F33F, '?', 0xA0, '?'};
    int made = -1;
    GlyphInfo* loaded = LoadFontData(data.get(), size, 16, wanted, 8, FONT_SDF, &made);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(made, 8);
    // Blank rectangles will do: the lookup needs them only for the font to count as valid.
    std::vector<Rectangle> recs(8);
    Font font{};
    font.baseSize = 16;
    font.glyphCount = made;
    font.glyphs = loaded;
    font.recs = recs.data();
    struct Case {
        int codepoint;
        int index;
    };
    for (const Case c : {Case{'A', 0}, Case{'B', 1}, Case{0x2019, 3}, Case{0x1F33F, 4}, Case{'?', 5}, Case{0xA0, 6},
                         Case{'Z', 5}, Case{0x2603, 5}, Case{-61, 5}, Case{0x10FFFF, 5}}) {
        EXPECT_EQ(GetGlyphIndex(font, c.codepoint), c.index) << c.codepoint;
    }
    loaded[1].value = 'C';  // the index still says 'B' is glyph 1
    // An index entry has to be checked against the glyph it names. Glyph 1 now holds 'C', so 'B'
    // counts as absent and falls back to the first "?" at 5.
    EXPECT_EQ(GetGlyphIndex(font, 'B'), 5);
    Font fewer = font;
    fewer.glyphCount = 5;  // not the array that was indexed: searched, and without a "?"
    // The first five glyphs are now 'A', 'C', 'A', 0x2019 and 0x1F33F: 'Z' finds neither itself
    // nor a "?" and gets 0, while 0x1F33F is still found in the last place.
    EXPECT_EQ(GetGlyphIndex(fewer, 'Z'), 0);
    EXPECT_EQ(GetGlyphIndex(fewer, 0x1F33F), 4);
    // Both Font values only borrow this array, so it is released once, with the full count of 8
    // rather than the 5 of the shortened copy.
    UnloadFontData(loaded, made);
}

// Without a list the count says how many codepoints from 32 on; a list
// without a count is not read at all; the count made may go unreported.
TEST_F(RealFont, CountWithoutAListAndAListWithoutACount) {
    struct Case {
        const int* codepoints;
        int codepointCount;
        int made;
        int last_value;
    };
    static const int one[] = {'A'};
    // Without a list the last codepoint is 32 + made - 1: a count of 3 makes 32, 33 and 34. Zero
    // or a negative count stands for the default 95, ending at 126, and with a count of zero the
    // 'A' in the list plays no part.
    const Case cases[] = {
        {nullptr, 3, 3, 34}, {nullptr, 1, 1, 32}, {nullptr, -5, 95, 126}, {one, 0, 95, 126}, {one, 1, 1, 'A'},
    };
    for (const Case& c : cases) {
        int made = -1;
        GlyphInfo* loaded = LoadFontData(data.get(), size, 16, c.codepoints, c.codepointCount, FONT_SDF, &made);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(made, c.made) << "count " << c.codepointCount;
        EXPECT_EQ(loaded[made - 1].value, c.last_value) << "count " << c.codepointCount;
        UnloadFontData(loaded, made);
    }
    GlyphInfo* unreported = LoadFontData(data.get(), size, 16, one, 1, FONT_SDF, nullptr);
    ASSERT_NE(unreported, nullptr);
    EXPECT_EQ(unreported[0].value, 'A');
    // With no count reported, the caller has to know from its own request that there is one glyph
    // to release.
    UnloadFontData(unreported, 1);
}

TEST_F(RealFont, TruncatedDataIsRefusedWithNoGlyphsMade) {
    // The buffer stays whole and only the stated length shrinks, from 16 bytes, which end inside
    // the font's table directory, to a single byte short. Starting `made` at -1 shows that refusal
    // really writes 0, so a loop over the result does nothing.
    for (const int kept : {16, 1000, size / 2, size - 1}) {
        int made = -1;
        EXPECT_EQ(LoadFontData(data.get(), kept, 32, nullptr, 0, FONT_SDF, &made), nullptr) << kept << " bytes";
        EXPECT_EQ(made, 0) << kept << " bytes";
    }
}

TEST(LoadFontData, RejectsMissingOrForeignData) {
    int made = -1;
    EXPECT_EQ(LoadFontData(nullptr, 100, 32, nullptr, 0, FONT_SDF, &made), nullptr);
    EXPECT_EQ(made, 0);
    const unsigned char not_a_font[64] = "this is plainly not a TrueType file";
    made = -1;
    EXPECT_EQ(LoadFontData(not_a_font, sizeof not_a_font, 32, nullptr, 0, FONT_SDF, &made), nullptr);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(LoadFontData(not_a_font, sizeof not_a_font, 32, nullptr, 0, FONT_SDF, nullptr), nullptr);
    // The pointer is aimed at itself merely to be non-null and is never followed. Finding it null
    // afterwards proves that the failed call overwrote it, so a caller cannot free a stale
    // pointer.
    Rectangle* recs = reinterpret_cast<Rectangle*>(&recs);
    const Image atlas = GenImageFontAtlas(nullptr, &recs, 95, 32, 0, 1);
    EXPECT_EQ(atlas.data, nullptr);
    EXPECT_EQ(recs, nullptr);
    EXPECT_EQ(GenImageFontAtlas(nullptr, nullptr, 0, 32, 0, 1).data, nullptr);
    // Nothing to compare here: these two calls pass by returning, with no glyphs and with a font
    // that owns none.
    UnloadFontData(nullptr, 95);
    UnloadFont(GetFontDefault());
}

// ---- Text helpers -------------------------------------------------------------------

TEST(TextFormat, FormatsIntoFourRotatingBuffersAndMarksTruncation) {
    EXPECT_STREQ(TextFormat("assets/shader/font/sdf_glsl%i.vs", 330), "assets/shader/font/sdf_glsl330.vs");
    // The pointer leads into a buffer that TextFormat keeps, so what it shows changes with later
    // calls. Numbering the buffers from 0, the call above took 0, this one takes 1, "a", "b" and
    // "c" take 2, 3 and 0, and "d" comes back to 1.
    const char* first = TextFormat("screenshot%03i.png", 7);
    TextFormat("a");
    TextFormat("b");
    TextFormat("c");
    EXPECT_STREQ(first, "screenshot007.png") << "still intact three calls later";
    TextFormat("d");
    EXPECT_STREQ(first, "d") << "the fifth call reuses the first buffer";

    const std::string long_text(2000, 'x');
    // Copied into a string, so the checks do not depend on the rotating buffer. The cut text is
    // 1023 characters plus the closing zero, with the dots at 1020 to 1022 in place of text.
    const std::string cut = TextFormat("%s", long_text.c_str());
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(cut.substr(1020), "...");
    EXPECT_STREQ(TextFormat(nullptr), "");
}

TEST(DecodeUtf8, CodepointsAndMalformedSequences) {
    struct Case {
        const char* text;
        int codepoint;
        int length;
    };
    // A malformed sequence yields "?" and uses up one byte, so decoding resumes at the very next
    // one: 0xC3 before "A" gives "?" and then "A". That literal is split because A is a hex digit
    // and would join the escape. The empty text reports length 1 with codepoint 0, so a loop must
    // stop on the codepoint, before stepping past the terminator.
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},             // é
        {"\xE2\x82\xAC", 0x20AC, 3},       // €
        {"\xF0\x9F\x98\x80", 0x1F600, 4},  // an emoji
        {"\x80rest", '?', 1},              // stray continuation byte
        {"\xE2\x82", '?', 1},              // cut short by the terminating zero
        {"\xC3"
         "A",
         '?', 1},  // lead byte followed by a plain byte
        {"\xFF", '?', 1},
        {"", 0, 1},
    };
    for (const Case& c : cases) {
        const platform::DecodedCodepoint decoded = platform::decode_utf8(c.text);
        EXPECT_EQ(decoded.codepoint, c.codepoint) << c.text;
        EXPECT_EQ(decoded.length, c.length) << c.text;
    }
}

// ---- Files -------------------------------------------------------------------------

TEST(LoadFileData, ReadsWholeFilesAndReportsMissingOnes) {
    const auto path = std::filesystem::temp_directory_path() / "fernhollow_platform_load_file.bin";
    // Zeros at the start and in the middle would cut the data short if it were treated as text, so
    // the size must come from the file.
    const unsigned char bytes[] = {0, 1, 2, 255, 0, 42};
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes, 1, sizeof bytes, file);
        std::fclose(file);
    }
    int size = -1;
    FileData data(LoadFileData(path.c_str(), &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, static_cast<int>(sizeof bytes));
    EXPECT_EQ(std::memcmp(data.get(), bytes, sizeof bytes), 0);
    // Removing the file tidies up and also sets up the next case, a path that is known to be
    // missing.
    std::filesystem::remove(path);

    size = -1;
    EXPECT_EQ(LoadFileData(path.c_str(), &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(LoadFileData(nullptr, &size), nullptr);
    size = -1;
    // On Linux, fopen can open a directory for reading and only the read itself fails, so a
    // successful open is not enough to report a file.
    EXPECT_EQ(LoadFileData(std::filesystem::temp_directory_path().c_str(), &size), nullptr) << "a directory";
    EXPECT_EQ(size, 0);
    FileData without_size(LoadFileData(PLATFORM_TEST_FONT, nullptr));
    EXPECT_NE(without_size, nullptr);
}

// ---- Without a window --------------------------------------------------------------

TEST(NoWindow, WindowFunctionsAnswerEmptyAndDoNothing) {
    EXPECT_FALSE(IsWindowReady());
    // True without a window, so that a main loop running until the window should close ends at
    // once instead of spinning.
    EXPECT_TRUE(WindowShouldClose());
    EXPECT_EQ(GetScreenWidth(), 0);
    EXPECT_EQ(GetFrameTime(), 0.0f);
    EXPECT_FALSE(IsMouseButtonPressed(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(IsKeyPressed(KEY_ESCAPE));
    // Without a graphics context nothing can be compiled, so the shader comes back with id 0 and
    // no location table, and the lookup below has to answer -1 without reading that table.
    const Shader shader =
        LoadShader(PLATFORM_TEST_SHADER_DIR "/sdf_glsl330.vs", PLATFORM_TEST_SHADER_DIR "/sdf_glsl330.fs");
    EXPECT_EQ(shader.id, 0u);
    EXPECT_EQ(shader.locs, nullptr);
    EXPECT_EQ(GetShaderLocation(shader, "shownCharacterCount"), -1);
    const unsigned char pixel[2] = {255, 128};
    // One pixel of two bytes, gray and alpha. The cast is needed only because Image holds a
    // non-const pointer; the array itself is const, so loading must not write to it.
    const Texture2D texture =
        LoadTextureFromImage(Image{const_cast<unsigned char*>(pixel), 1, 1, 1, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA});
    EXPECT_EQ(texture.id, 0u);

    // None of these may touch a graphics context that is not there.
    BeginDrawing();
    ClearBackground({0, 0, 0, 255});
    BeginMode2D({{0, 0}, {0, 0}, 0.0f, 1.0f});
    DrawRectangleRec({0, 0, 10, 10}, {20, 20, 20, 255});
    BeginShaderMode(shader);
    const int count = 3;
    // Location 0 is used rather than the -1 found above, so the call cannot be skipped merely for
    // an unknown location.
    SetShaderValue(shader, 0, &count, SHADER_UNIFORM_INT);
    DrawTextEx(GetFontDefault(), "text", {0, 0}, 14.0f, 0.0f, {255, 255, 255, 255});
    DrawTextPro(GetFontDefault(), "text", {0, 0}, {0, 0}, 0.0f, 14.0f, 0.0f, {255, 255, 255, 255});
    EndShaderMode();
    EndMode2D();
    TakeScreenshot("never_written.png");
    EndDrawing();
    SetMouseCursor(MOUSE_CURSOR_POINTING_HAND);
    SetTextureFilter(texture, TEXTURE_FILTER_BILINEAR);
    UnloadTexture(texture);
    UnloadShader(shader);
    CloseWindow();
    // Checked after EndDrawing and CloseWindow, so a picture written late, at the end of the frame
    // or on closing, would be noticed too.
    EXPECT_FALSE(std::filesystem::exists("never_written.png"));
}

// ---- GIF palette --------------------------------------------------------------------

TEST(GifPalette, GreysStayGreyAndColoursFindTheirCube) {
    // Cube colours are numbered 36 * red + 6 * green + blue with levels 0 to 5: white is 180 + 30
    // + 5 = 215 and pure red 5 * 36 = 180. The cube fills 0 to 215, so the grey ramp starts at
    // 216.
    EXPECT_EQ(platform::gif_palette_index(0, 0, 0), 0);          // cube corner, black
    EXPECT_EQ(platform::gif_palette_index(255, 255, 255), 215);  // cube corner, white
    EXPECT_EQ(platform::gif_palette_index(255, 0, 0), 180);      // pure red: level 5, 0, 0
    // Only the range is pinned for greys between black and white; which step of the ramp they get
    // is left open.
    EXPECT_GE(platform::gif_palette_index(20, 20, 20), 216) << "the panel's dark grey uses the grey ramp";
    EXPECT_GE(platform::gif_palette_index(128, 128, 128), 216);
}

}  // namespace

// The reveal path end to end: the real font as SDF, the real shader pair, a
// camera like the player's, and "shownCharacterCount" hiding every glyph of a
// shader section from the N-th on.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "support/window_fixture.h"

namespace platform_test {
namespace {

constexpr float kFontSize = 14.0f;
constexpr float kZoom = static_cast<float>(kWidth) / 1080.0f;
constexpr const char* kLetters = "A B C D E F G H";  // eight glyphs; spaces are not glyphs
constexpr Vector2 kLettersAt{100.0f, 100.0f};
constexpr const char* kSecondSection = "I J";
constexpr Vector2 kSecondAt{100.0f, 140.0f};
constexpr const char* kProse =
    "The lantern swung above the ferry as Mara counted the lights of Fernhollow, "
    "hyphenation and kerning; quick brown foxes jump over lazy dogs.";

// The player's font: the default font's fields replaced by SDF glyphs of
// codepoints 32..126 at size 32 and a bilinear atlas texture.
class RevealTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        int size = 0;
        unsigned char* data = LoadFileData(PLATFORM_TEST_FONT, &size);
        ASSERT_NE(data, nullptr);
        font = GetFontDefault();
        font.baseSize = 32;
        font.glyphs = LoadFontData(data, size, 32, nullptr, 95, FONT_SDF, &font.glyphCount);
        Image atlas = GenImageFontAtlas(font.glyphs, &font.recs, font.glyphCount, 32, 0, 1);
        font.texture = LoadTextureFromImage(atlas);
        SetTextureFilter(font.texture, TEXTURE_FILTER_BILINEAR);
        UnloadImage(atlas);
        UnloadFileData(data);
        shader = LoadShader(PLATFORM_TEST_SHADER_DIR "/sdf_glsl330.vs", PLATFORM_TEST_SHADER_DIR "/sdf_glsl330.fs");
    }
    void TearDown() override {
        UnloadFont(font);
        UnloadShader(shader);
        WindowTest::TearDown();
    }

    void begin_section(int shown) const {
        SetShaderValue(shader, GetShaderLocation(shader, "shownCharacterCount"), &shown, SHADER_UNIFORM_INT);
        BeginShaderMode(shader);
    }

    // Draws the letters with `shown` of them revealed, a second section
    // revealing one glyph, and a fully shown paragraph of prose; reads it back.
    Frame draw_frame(int shown) const {
        const Color white{255, 255, 255, 255};
        BeginDrawing();
        ClearBackground({0, 0, 0, 255});
        BeginMode2D({{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, kZoom});
        begin_section(shown);
        DrawTextPro(font, kLetters, kLettersAt, {0.0f, 0.0f}, 0.0f, kFontSize, 0.0f, white);
        EndShaderMode();
        begin_section(1);
        DrawTextPro(font, kSecondSection, kSecondAt, {0.0f, 0.0f}, 0.0f, kFontSize, 0.0f, white);
        EndShaderMode();
        begin_section(100000);
        DrawTextPro(font, kProse, {100.0f, 200.0f}, {0.0f, 0.0f}, 0.0f, kFontSize, 0.0f, white);
        DrawTextPro(font, kProse, {100.0f, 240.0f}, {0.0f, 0.0f}, 0.0f, 2.0f * kFontSize, 0.0f, white);
        EndShaderMode();
        EndMode2D();
        Frame frame = read_frame();
        TakeScreenshot(TextFormat("reveal_%i.png", shown));
        EndDrawing();
        return frame;
    }

    // Screen-pixel box around the ink of each glyph of `text` drawn at `at`:
    // the glyph's atlas rectangle less its 4-pixel distance padding, shrunk
    // by one more pixel against anti-aliasing.
    std::vector<std::array<int, 4>> ink_boxes(const char* text, Vector2 at) const {
        const float scale = kFontSize / 32.0f;
        std::vector<std::array<int, 4>> boxes;
        float pen = at.x;
        for (const char* c = text; *c != '\0'; ++c) {
            const GlyphInfo& g = font.glyphs[GetGlyphIndex(font, *c)];
            if (*c != ' ') {
                const float left = (pen + (g.offsetX + 4) * scale) * kZoom + 1.0f;
                const float right = (pen + (g.offsetX + g.image.width - 4) * scale) * kZoom - 1.0f;
                const float top = (at.y + (g.offsetY + 4) * scale) * kZoom + 1.0f;
                const float bottom = (at.y + (g.offsetY + g.image.height - 4) * scale) * kZoom - 1.0f;
                boxes.push_back({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right) + 1,
                                 static_cast<int>(bottom) + 1});
            }
            pen += static_cast<float>(g.advanceX) * scale;
        }
        return boxes;
    }

    // Which glyphs of `text` have lit pixels; -1 for one that is neither
    // clearly lit nor clearly dark.
    std::vector<int> lit_glyphs(const Frame& frame, const char* text, Vector2 at) const {
        std::vector<int> lit;
        for (const auto& box : ink_boxes(text, at)) {
            const int brightest = frame.brightest(box[0], box[1], box[2], box[3]);
            lit.push_back(brightest > 100 ? 1 : brightest < 8 ? 0 : -1);
        }
        return lit;
    }

    Font font{};
    Shader shader{0, nullptr};
};

TEST_F(RevealTest, FontIsThePlayersSdfFont) {
    EXPECT_EQ(font.baseSize, 32);
    EXPECT_EQ(font.glyphCount, 95);
    EXPECT_EQ(font.glyphPadding, 0);
    ASSERT_NE(font.texture.id, 0u);
    EXPECT_EQ(font.texture.format, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA);
    GLint min_filter = 0, mag_filter = 0;
    glBindTexture(GL_TEXTURE_2D, font.texture.id);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    EXPECT_EQ(min_filter, GL_LINEAR);
    EXPECT_EQ(mag_filter, GL_LINEAR);
    EXPECT_NE(shader.locs, nullptr);
    EXPECT_GE(GetShaderLocation(shader, "shownCharacterCount"), 0) << "the SDF shader pair did not load";
}

TEST_F(RevealTest, ExactlyTheFirstNGlyphsOfEachSectionShow) {
    for (const int shown : {0, 1, 3, 7, 8, 100000}) {
        const Frame frame = draw_frame(shown);
        std::vector<int> expected;
        for (int glyph = 0; glyph < 8; ++glyph) expected.push_back(glyph < shown ? 1 : 0);
        EXPECT_EQ(lit_glyphs(frame, kLetters, kLettersAt), expected) << "shownCharacterCount " << shown;
        EXPECT_EQ(lit_glyphs(frame, kSecondSection, kSecondAt), (std::vector<int>{1, 0}))
            << "the numbering starts again in the next section";
    }
}

TEST_F(RevealTest, TintColoursTheGlyphs) {
    BeginDrawing();
    ClearBackground({0, 0, 0, 255});
    BeginMode2D({{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, kZoom});
    begin_section(100000);
    DrawTextPro(font, kLetters, kLettersAt, {0.0f, 0.0f}, 0.0f, kFontSize, 0.0f, {255, 161, 0, 255});
    EndShaderMode();
    EndMode2D();
    const Frame frame = read_frame();
    EndDrawing();
    const auto box = ink_boxes(kLetters, kLettersAt).front();
    int best_red = 0, best_blue = 0;
    for (int y = box[1]; y < box[3]; ++y)
        for (int x = box[0]; x < box[2]; ++x) {
            best_red = std::max<int>(best_red, frame.at(x, y).r);
            best_blue = std::max<int>(best_blue, frame.at(x, y).b);
        }
    EXPECT_GT(best_red, 200);
    EXPECT_EQ(best_blue, 0);
}

#ifdef PLATFORM_TEST_OWN_PLATFORM
// More quads than the batch first makes room for (8192): our buffer grows
// instead of drawing early, so the numbering does not start again. raylib
// draws and empties its batch there and the numbering restarts, which the
// player never meets (a passage that fits the panel is far smaller).
TEST_F(RevealTest, NumberingRunsOnPastAFullBuffer) {
    constexpr int kQuads = 9000;
    constexpr int kShown = 8500;
    constexpr int kColumns = 100;  // one quad per 2 x 2 pixel cell, 100 cells a row
    BeginDrawing();
    ClearBackground({0, 0, 0, 255});
    BeginMode2D({{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 1.0f});
    begin_section(kShown);
    for (int quad = 0; quad < kQuads; ++quad)
        DrawRectangleRec({2.0f * (quad % kColumns), 2.0f * (quad / kColumns), 1.0f, 1.0f}, {255, 255, 255, 255});
    EndShaderMode();
    EndMode2D();
    const Frame frame = read_frame();
    EndDrawing();
    int wrong = 0;
    for (int quad = 0; quad < kQuads; ++quad) {
        const bool lit = frame.at(2 * (quad % kColumns), 2 * (quad / kColumns)).r > 128;
        wrong += lit != (quad < kShown) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
}
#endif

}  // namespace
}  // namespace platform_test

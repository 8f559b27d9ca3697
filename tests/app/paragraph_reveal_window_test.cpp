// The reveal on real pixels: a paragraph drawn with the player's SDF font,
// shader and camera, with "shownCharacterCount" set as the frame sets it.
// Glyphs count from the section's first piece in reading order and spaces
// are not glyphs, so with a count of 5 and the words "Owl" and "hoots" the
// whole first word and "ho" show, and nothing after them.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/camera_space.h"
#include "app/frame.h"
#include "app/sdf_font.h"
#include "app/shader_guard.h"
#include "app/window_guard.h"
#include "typeset/Typesetter.h"
#include "view/Paragraph.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr Vector2 kAt{100.0f, 100.0f};  // camera units

class PiecePositions final : public PieceSink {
public:
    void piece(const std::string& text, Vector2 position) override {
        texts.push_back(text);
        positions.push_back(position);
    }
    std::vector<std::string> texts;
    std::vector<Vector2> positions;
};

// A window with the player's font, shader and camera.
class ParagraphReveal : public testing::Test {
protected:
    void SetUp() override {
        font_ = app::load_sdf_font(FERNHOLLOW_SOURCE_DIR "/assets/font/JosefinSans-Regular.ttf");
        shader_ =
            std::make_unique<app::ShaderGuard>(LoadShader(FERNHOLLOW_SOURCE_DIR "/assets/shader/font/sdf_glsl330.vs",
                                                          FERNHOLLOW_SOURCE_DIR "/assets/shader/font/sdf_glsl330.fs"));
        const typeset::Typesetter typesetter(font_, nullptr);
        paragraph_.text = "Owl hoots at dusk.";
        paragraph_.layout = typesetter.typeset(paragraph_.text, app::kLineWidth, app::kFontSize);
    }
    void TearDown() override {
        shader_.reset();
        font_.reset();
    }

    // Draws the paragraph in a section showing `shown` glyphs and reads the frame back.
    std::vector<std::uint8_t> draw(int shown) {
        BeginDrawing();
        ClearBackground(app::kBackgroundColour);
        BeginMode2D(space_.camera);
        SetShaderValue(shader_->get(), GetShaderLocation(shader_->get(), app::kRevealUniform), &shown,
                       SHADER_UNIFORM_INT);
        BeginShaderMode(shader_->get());
        paragraph_.draw(font_, kAt, app::kLineWidth, app::kFontSize, app::kLineHeight, app::kStoryColour);
        EndShaderMode();
        EndMode2D();
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EndDrawing();
        return pixels;
    }

    // Brightest red value over camera x from `left` to `right`, across the first line.
    int brightest(const std::vector<std::uint8_t>& pixels, float left, float right) const {
        const float zoom = space_.camera.zoom;
        const int x0 = static_cast<int>(left * zoom + 0.5f);
        const int x1 = static_cast<int>(right * zoom + 0.5f);
        const int y0 = static_cast<int>(kAt.y * zoom);
        const int y1 = static_cast<int>((kAt.y + app::kLineHeight) * zoom);
        int best = 0;
        for (int y = y0; y < y1; ++y) {
            const int row = kHeight - 1 - y;  // read back bottom row first
            for (int x = x0; x < x1; ++x) {
                best = std::max<int>(best, pixels[(static_cast<std::size_t>(row) * kWidth + x) * 4]);
            }
        }
        return best;
    }

    // Advance of one glyph at the paragraph's size, camera units.
    float advance(char c) const {
        return static_cast<float>(font_->glyphs[c - 32].advanceX) * app::kFontSize /
               static_cast<float>(font_->baseSize);
    }

    app::WindowGuard window_{app::Resolution{kWidth, kHeight}, "window"};
    app::CameraSpace space_ = app::make_camera_space(app::Resolution{kWidth, kHeight});
    std::shared_ptr<raylib::Font> font_;
    std::unique_ptr<app::ShaderGuard> shader_;
    Paragraph paragraph_;
};

TEST_F(ParagraphReveal, ShowsTheFirstGlyphsInReadingOrder) {
    PiecePositions pieces;
    paragraph_.place(kAt, app::kLineWidth, app::kFontSize, app::kLineHeight, pieces);
    ASSERT_EQ(pieces.texts, (std::vector<std::string>{"Owl", "hoots", "at", "dusk."}));
    // Regions, shrunk by one unit where they meet hidden glyphs so that the
    // smoothed edge of a shown glyph does not count.
    const float owl = pieces.positions[0].x;
    const float hoots = pieces.positions[1].x;
    const float ots = hoots + advance('h') + advance('o');
    const float at = pieces.positions[2].x;
    struct Region {
        const char* name;
        float left, right;
    };
    const Region first_word{"Owl", owl, owl + advance('O') + advance('w') + advance('l')};
    const Region ho{"ho", hoots, ots - 1.0f};
    const Region rest{"ots and after", ots + 1.0f, 500.0f};
    const Region after_hoots{"after hoots", at - 1.0f, 500.0f};

    struct Case {
        int shown;
        std::vector<Region> inked;
        std::vector<Region> blank;
    };
    const Case cases[] = {
        {0, {}, {Region{"everything", 90.0f, 500.0f}}},
        {3, {first_word}, {Region{"hoots and after", hoots, 500.0f}}},
        {5, {first_word, ho}, {rest}},
        {8, {first_word, Region{"hoots", hoots, at - 4.0f}}, {after_hoots}},
        {100000, {first_word, Region{"at dusk.", at, at + 40.0f}}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << test.shown);
        const std::vector<std::uint8_t> pixels = draw(test.shown);
        for (const Region& region : test.inked) {
            EXPECT_GT(brightest(pixels, region.left, region.right), 128) << region.name;
        }
        for (const Region& region : test.blank) {
            EXPECT_EQ(brightest(pixels, region.left, region.right), 0) << region.name;
        }
    }
}

// A curly quote is one glyph though it takes three bytes: the reveal counts
// to the paragraph's glyph count and no further, so one less than that
// count hides exactly the last glyph, and the count itself shows it.
TEST_F(ParagraphReveal, CountsCurlyQuotesOnceAndEndsAtTheLastGlyph) {
    const typeset::Typesetter typesetter(font_, nullptr);
    paragraph_.text = "\xE2\x80\x9COwl\xE2\x80\x9D hoots.";
    paragraph_.layout = typesetter.typeset(paragraph_.text, app::kLineWidth, app::kFontSize);
    ASSERT_EQ(paragraph_.glyph_count(), 11);  // “ O w l ” and h o o t s .
    PiecePositions pieces;
    paragraph_.place(kAt, app::kLineWidth, app::kFontSize, app::kLineHeight, pieces);
    ASSERT_EQ(pieces.texts.size(), 2u);
    const float stop = pieces.positions[1].x + advance('h') + 2.0f * advance('o') + advance('t') + advance('s');

    EXPECT_EQ(brightest(draw(10), stop + 1.0f, stop + advance('.') + 2.0f), 0) << "the full stop hidden";
    EXPECT_GT(brightest(draw(10), pieces.positions[1].x, stop - 1.0f), 128) << "hoots shown";
    EXPECT_GT(brightest(draw(11), stop, stop + advance('.') + 1.0f), 128) << "the full stop shown";
}

}  // namespace

// The shared font as the player loads it, checked through a real window
// (the atlas lives in a texture, so loading needs a graphics context).
#include "app/sdf_font.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/window_guard.h"

namespace {

const std::string kFontFile = FERNHOLLOW_SOURCE_DIR "/assets/font/JosefinSans-Regular.ttf";

class SdfFont : public testing::Test {
protected:
    // The window is a member so that it opens before a test's body and closes after it. A font
    // held in a local of the body is therefore released while the graphics context still exists.
    app::WindowGuard window_{app::Resolution{1280, 720}, "window"};
};

// Asks OpenGL itself, since raylib's Font has no field for the filter. Leaves no texture bound
// afterwards.
GLint texture_parameter(unsigned int texture, GLenum parameter) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

TEST_F(SdfFont, HasAsciiLatin1AndTypographicGlyphsAtSize32WithBilinearFiltering) {
    const std::shared_ptr<raylib::Font> font = app::load_sdf_font(kFontFile);
    EXPECT_EQ(font->baseSize, 32);
    // 32 to 126, 160 to 255, and ‘ ’ “ ” – — …
    std::vector<int> expected;
    for (int codepoint = 32; codepoint <= 126; ++codepoint) expected.push_back(codepoint);
    for (int codepoint = 160; codepoint <= 255; ++codepoint) expected.push_back(codepoint);
    // In ascending order, unlike the comment above, because the glyphs are compared with this list
    // index by index.
    for (const int codepoint : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026}) expected.push_back(codepoint);
    // 95 + 96 + 7 = 198 glyphs. A mismatch has to stop the test here, as the loop below indexes
    // `expected` by the font's own count.
    ASSERT_EQ(font->glyphCount, static_cast<int>(expected.size()));
    EXPECT_EQ(font->glyphPadding, 0);
    ASSERT_NE(font->glyphs, nullptr);
    ASSERT_NE(font->recs, nullptr);
    for (int index = 0; index < font->glyphCount; ++index) {
        EXPECT_EQ(font->glyphs[index].value, expected[static_cast<std::size_t>(index)]);
        // Every one but the two spaces has an outline to draw.
        const int codepoint = expected[static_cast<std::size_t>(index)];
        // 0xA0 is the no-break space, which has no outline either.
        if (codepoint != ' ' && codepoint != 0xA0) {
            EXPECT_GT(font->recs[index].width, 0.0f) << "codepoint " << codepoint;
        }
    }
    // Zero is OpenGL's name for no texture at all.
    EXPECT_NE(font->texture.id, 0u);
    EXPECT_EQ(font->texture.format, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA);
    EXPECT_EQ(texture_parameter(font->texture.id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texture_parameter(font->texture.id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

TEST_F(SdfFont, UnreadableFileIsAnErrorNamingIt) {
    const std::string missing = FERNHOLLOW_SOURCE_DIR "/assets/font/NoSuchFont.ttf";
    try {
        (void)app::load_sdf_font(missing);
        // Without this a load that succeeded would skip the handler and pass the test.
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to read font file: " + missing);
    }
}

// This file exists and can be read, so the error comes from the later step, loading the glyphs,
// and has that step's message.
TEST_F(SdfFont, FileThatIsNotAFontIsAnErrorNamingIt) {
    const std::string not_a_font = FERNHOLLOW_SOURCE_DIR "/assets/lua/config.lua";
    try {
        (void)app::load_sdf_font(not_a_font);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to load glyphs from font file: " + not_a_font);
    }
}

}  // namespace

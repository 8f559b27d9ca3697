// raylib::Font's ownership rule, checked against a recording UnloadFont: this
// program is linked with app/raylib_font.cpp alone, not with raylib.
#include "app/raylib_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
std::vector<int> unloaded_base_sizes;  // base size of each font given to UnloadFont
}  // namespace

extern "C" void UnloadFont(Font font) {
    unloaded_base_sizes.push_back(font.baseSize);
}

namespace {

class RaylibFont : public testing::Test {
protected:
    void SetUp() override { unloaded_base_sizes.clear(); }

    static ::Font loaded_font() {
        ::Font font{};
        font.baseSize = 32;
        font.glyphCount = 95;
        return font;
    }
};

TEST_F(RaylibFont, LastSharedOwnerUnloadsExactlyOnce) {
    auto font = std::make_shared<raylib::Font>(loaded_font());
    std::shared_ptr<::Font> typesetter = font;  // a holder that only knows raylib's struct
    font.reset();
    EXPECT_TRUE(unloaded_base_sizes.empty());
    typesetter.reset();
    EXPECT_EQ(unloaded_base_sizes, std::vector<int>{32});
}

TEST_F(RaylibFont, FontWithBaseSizeZeroIsNeverUnloaded) {
    ::Font empty = loaded_font();
    empty.baseSize = 0;
    { raylib::Font font(empty); }
    {
        raylib::Font font(loaded_font());
        font.forget();
        EXPECT_EQ(font.baseSize, 0);
    }
    EXPECT_TRUE(unloaded_base_sizes.empty());
}

}  // namespace

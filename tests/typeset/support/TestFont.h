#pragma once
// Fonts built in memory for typesetting tests: glyphs for the codepoints the
// player loads (typeset::font_codepoints()) with chosen advances, atlas rectangles but no
// bitmaps or texture, so no window is needed. Base size 32, as the player's font.

#include <functional>
#include <memory>

#include "raylib.h"

namespace typeset::testing {

constexpr int test_base_size = 32;

// advance(codepoint) gives each glyph's advance in pixels at the base size.
std::shared_ptr<const Font> make_font(const std::function<int(int)>& advance);

// Letters and punctuation advance 16 (7 px at size 14), Latin-1 letters and
// quotes and dashes too, but for "’" 12 (5.25 px); "-" 8 (3.5 px); "?", the
// fallback for characters the font lacks and malformed bytes, 24 (10.5 px);
// " " 40, which the glue model must ignore.
int plain_advance(int codepoint);
std::shared_ptr<const Font> make_plain_font();

// Varied advances, 10 to 30, so that real prose produces uneven lines.
std::shared_ptr<const Font> make_varied_font();

}  // namespace typeset::testing

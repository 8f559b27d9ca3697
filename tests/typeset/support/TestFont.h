#pragma once
// Fonts built in memory for typesetting tests: glyphs for the codepoints 32 to
// 126 (as the player loads them) with chosen advances, atlas rectangles but no
// bitmaps or texture, so no window is needed. Base size 32, as the player's font.

#include <functional>
#include <memory>

#include "raylib.h"

namespace typeset::testing {

constexpr int test_base_size = 32;

// advance(codepoint) gives each glyph's advance in pixels at the base size.
std::shared_ptr<const Font> make_font(const std::function<int(int)>& advance);

// Letters and punctuation advance 16 (7 px at size 14); "-" 8 (3.5 px);
// "?", the fallback for unknown bytes, 24 (10.5 px); " " 40, which the glue
// model must ignore.
int plain_advance(int codepoint);
std::shared_ptr<const Font> make_plain_font();

// Varied advances, 10 to 30, so that real prose produces uneven lines.
std::shared_ptr<const Font> make_varied_font();

}  // namespace typeset::testing

#pragma once
// The height of a passage in the player's text column, in lines.
//
// The player typesets every story line and every choice 400 units wide at
// size 14 and stacks them from the top of its panel: a story line takes every
// line it draws (the short last line the line breaker leaves unrecorded
// included) and one empty line after it, and a choice takes all of its lines
// with nothing after it. A story line that breaks nowhere is one line. The
// height is the sum; the panel holds 29 such lines above the place where the
// player draws its sample paragraph.
//
// The line breaker keeps every line within the column except one that holds
// a single fragment wider than the column by itself; such a line runs past
// the panel's edge, which the size reports.
//
// Without a real font every character the player loads is measured as the
// same width, 15/32 of the font size (6.5625 at size 14), about 60 to a line.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "raylib.h"
#include "tools/explorer.h"
#include "typeset/HyphenDictionary.h"
#include "typeset/Typesetter.h"

namespace fernhollow::tools {

class passage_measure {
public:
    static constexpr float line_width = 400.0f;  // units, the player's text column
    static constexpr float font_size = 14.0f;

    passage_measure(std::shared_ptr<const Font> font, typeset::SharedHyphenDictionary dictionary);

    passage_size size(const std::vector<std::string>& story_lines, const std::vector<std::string>& choices);

private:
    struct shape {
        std::uint32_t drawn = 0;     // lines drawn, the unrecorded last line included
        bool too_wide = false;       // some line is wider than the column
    };
    const shape& shape_of(const std::string& text);

    typeset::Typesetter _typesetter;
    std::unordered_map<std::string, shape> _shapes;  // stories repeat their lines along many paths
};

// The glyph advances of the TrueType font at `path`, loaded as the player
// loads its font (base size 32, typeset::font_codepoints()); no window is needed.
// Throws std::runtime_error when the file cannot be read or is not a font.
std::shared_ptr<const Font> load_measuring_font(const std::string& path);

// A font whose characters (those the player loads) all advance 15 at base size 32.
std::shared_ptr<const Font> make_even_font();

}  // namespace fernhollow::tools

#include "typeset/DrawnLines.h"

namespace typeset {

std::vector<DrawnLine> drawn_lines(const ParagraphLayout& layout, float line_width, float font_size,
                                   float hyphen_width) {
    std::vector<DrawnLine> drawn;
    const float natural_gap = font_size / 3.0f;
    const auto& lines = layout.lines;
    std::size_t k = 0;  // current record; lines.size() on the last, unrecorded line
    float x = 0.0f;
    for (std::size_t j = 0; j < layout.fragments.size(); ++j) {
        const Fragment& fragment = layout.fragments[j];
        if (drawn.size() <= k) {
            DrawnLine line;
            line.justified = k < lines.size() && layout.justified(k, line_width, font_size);
            drawn.push_back(line);
        }
        DrawnLine& line = drawn.back();
        const bool ends_record = k < lines.size() && j == static_cast<std::size_t>(lines[k].last_fragment);
        const bool hyphen = ends_record && fragment.adds_hyphen();
        line.pieces.push_back(DrawnPiece{static_cast<std::int32_t>(j), x, hyphen});
        line.width = x + fragment.width + (hyphen ? hyphen_width : 0.0f);
        if (ends_record) {
            line.recorded = true;
            ++k;
            x = 0.0f;
            continue;
        }
        x += fragment.width;
        if (fragment.hyphenated) continue;  // the next piece continues the word
        // A record without glue cannot hold a gap; a layout that puts one in
        // it anyway gets a natural gap rather than a division by zero.
        const bool spread = line.justified && lines[k].glue_count > 0;
        x += spread ? (line_width - lines[k].width) / static_cast<float>(lines[k].glue_count) : natural_gap;
    }
    return drawn;
}

}  // namespace typeset

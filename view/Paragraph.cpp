#include "view/Paragraph.h"

#include <algorithm>
#include <string_view>

#include "typeset/Typesetter.h"

namespace {

// Hands each piece to raylib: no rotation, no letter spacing.
class RaylibPieces final : public PieceSink {
public:
    RaylibPieces(const Font& font, float font_size, Color colour)
        : font_(font), font_size_(font_size), colour_(colour) {}

    void piece(const std::string& text, Vector2 position) override {
        DrawTextPro(font_, text.c_str(), position, Vector2{0.0f, 0.0f}, 0.0f, font_size_, 0.0f, colour_);
    }

private:
    const Font& font_;
    float font_size_;
    Color colour_;
};

// The bytes of a fragment, clipped to what the trimmed text holds.
std::string piece_of(std::string_view trimmed, const typeset::Fragment& fragment) {
    const auto first = static_cast<std::size_t>(std::max(fragment.first, 0));
    if (first >= trimmed.size()) return {};
    const auto length = static_cast<std::size_t>(fragment.last - fragment.first + 1);
    return std::string(trimmed.substr(first, length));
}

}  // namespace

Vector2 Paragraph::draw(std::shared_ptr<const Font> font, Vector2 position, float line_width, float font_size,
                        float line_height, Color colour) const {
    RaylibPieces pieces(*font, font_size, colour);
    return place(position, line_width, font_size, line_height, pieces);
}

std::int32_t Paragraph::glyph_count() const {
    std::int32_t count = 0;
    for (const typeset::Fragment& fragment : layout.fragments) count += fragment.last - fragment.first + 1;
    for (const typeset::LayoutLine& line : layout.lines) {
        if (layout.fragments[static_cast<std::size_t>(line.last_fragment)].adds_hyphen()) ++count;
    }
    return count;
}

Vector2 Paragraph::place(Vector2 position, float line_width, float font_size, float line_height,
                         PieceSink& sink) const {
    const std::string_view trimmed = typeset::trim_paragraph(text);
    const auto& lines = layout.lines;
    const std::size_t line_records = lines.size();
    const float natural_gap = font_size / 3.0f;
    // The gap after a word on line k: the justified space of a record that
    // spreads its glue, else the natural one (always on the last, unrecorded line).
    const auto gap_on = [&](std::size_t k) {
        if (k >= line_records || lines[k].glue_count == 0 || !layout.justified(k, line_width, font_size)) {
            return natural_gap;
        }
        return (line_width - lines[k].width) / static_cast<float>(lines[k].glue_count);
    };

    std::size_t k = 0;  // current line record; equals line_records past the last one
    float x = 0.0f;     // offset of the next piece from the line's left edge
    float widest = 0.0f;
    for (std::size_t j = 0; j < layout.fragments.size(); ++j) {
        const typeset::Fragment& fragment = layout.fragments[j];
        std::string piece = piece_of(trimmed, fragment);
        const bool ends_line =
            k < line_records && j == static_cast<std::size_t>(lines[k].last_fragment);
        if (ends_line && fragment.adds_hyphen()) piece += '-';
        const float row = static_cast<float>(k) * line_height;
        sink.piece(piece, Vector2{position.x + x, position.y + row});

        if (ends_line) {
            widest = std::max(widest, x + fragment.width);
            ++k;
            x = 0.0f;
            continue;
        }
        x += fragment.width;
        if (!fragment.hyphenated) x += gap_on(k);
        widest = std::max(widest, x);
    }
    const float rows = line_records == 0 ? 1.0f : static_cast<float>(k);
    return Vector2{widest, line_height * rows};
}

#include "view/Paragraph.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "typeset/DrawnLines.h"
#include "typeset/Typesetter.h"
#include "typeset/Utf8.h"

namespace {

// Hands each piece to raylib: no rotation, no letter spacing.
class RaylibPieces final : public PieceSink {
public:
    RaylibPieces(const Font& font, float font_size, Color colour)
        : font_(font),
          font_size_(font_size),
          colour_(colour) {}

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
    const std::string_view trimmed = typeset::trim_paragraph(text);
    std::int32_t count = 0;
    // A fragment holds no space or tab, the two characters drawn without a glyph.
    for (const typeset::Fragment& fragment : layout.fragments)
        count += typeset::character_count(piece_of(trimmed, fragment));
    for (const typeset::LayoutLine& line : layout.lines) {
        if (layout.fragments[static_cast<std::size_t>(line.last_fragment)].adds_hyphen()) ++count;
    }
    return count;
}

Vector2 Paragraph::place(Vector2 position, float line_width, float font_size, float line_height,
                         PieceSink& sink) const {
    const std::string_view trimmed = typeset::trim_paragraph(text);
    // The extents returned leave an added hyphen out, so the lines are
    // measured as if it had no width.
    const std::vector<typeset::DrawnLine> lines = typeset::drawn_lines(layout, line_width, font_size, 0.0f);
    const float natural_gap = font_size / 3.0f;
    float widest = 0.0f;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const typeset::DrawnLine& line = lines[k];
        const float row = static_cast<float>(k) * line_height;
        for (const typeset::DrawnPiece& placed : line.pieces) {
            const typeset::Fragment& fragment = layout.fragments[static_cast<std::size_t>(placed.fragment)];
            std::string piece = piece_of(trimmed, fragment);
            if (placed.adds_hyphen) piece += '-';
            sink.piece(piece, Vector2{position.x + placed.x, position.y + row});
        }
        // A record ends at its last glyph; the unrecorded last line also
        // takes the gap after its last word.
        const bool joined = layout.fragments[static_cast<std::size_t>(line.pieces.back().fragment)].hyphenated;
        widest = std::max(widest, line.recorded || joined ? line.width : line.width + natural_gap);
    }
    // Every line drawn, the unrecorded last one included; an empty paragraph
    // still takes its line.
    const float rows = static_cast<float>(std::max<std::size_t>(lines.size(), 1));
    return Vector2{widest, line_height * rows};
}

#pragma once
// Paragraph: one piece of text with its typeset layout, and its drawing.
//
// A paragraph is a story line, the text of one choice, or the sample
// sentence. It is built once (text and layout together) and never changed.
// Drawing walks the layout's fragments and puts each on screen as one piece:
// the fragment's bytes (UTF-8, decoded by the window library into one glyph
// per character), cut from the trimmed text, plus a hyphen where a recorded
// line ends inside a word.
//
// Placement is the layout's own drawing rule (typeset/ParagraphLayout.h),
// worked out by typeset::drawn_lines, all in camera units:
// - a recorded line spreads its glue to fill the line width when more text
//   follows it, or when it is the paragraph's last line and fits only shrunk;
//   only the paragraph's real last line is set with natural gaps of font
//   size / 3;
// - fragments after the last record (the typesetter may leave a short final
//   line unrecorded) continue on the line below it, with natural gaps and
//   never an added hyphen: a hyphenated fragment there joins the next piece
//   of its word;
// - a hyphen is added only where a record ends inside a word that has no
//   hyphen of its own there.
// The size returned is the widest line extent and the height of every line
// drawn, the unrecorded last line included (one line for an empty paragraph):
// the frame stacks story paragraphs and choices on it, so nothing drawn ever
// lies below the height a paragraph reports.
//
// The reveal: glyphs are drawn in the order of the pieces, one quad per
// character, so a shader counting quads within its section shows the first N
// characters of the paragraph in reading order (spaces are never drawn).

#include <cstdint>
#include <memory>
#include <string>

#include "raylib.h"
#include "typeset/ParagraphLayout.h"

// Receives the pieces of a paragraph in drawing order. The drawing routine
// hands them to raylib; tests record them.
class PieceSink {
public:
    // `text` is the piece's bytes; `position` its top-left corner.
    virtual void piece(const std::string& text, Vector2 position) = 0;

protected:
    ~PieceSink() = default;
};

struct Paragraph {
    std::string text;                 // as received: a runner line keeps its line end
    typeset::ParagraphLayout layout;  // fragment indices count from the trimmed text

    // Draws with `font` (held for the call) at `position`, the top-left corner
    // of the first line; returns the drawn (width, height).
    Vector2 draw(std::shared_ptr<const Font> font, Vector2 position, float line_width, float font_size,
                 float line_height, Color colour) const;

    // The glyphs draw puts on screen: every character of every fragment (a
    // curly quote is one, though it takes three bytes) and each hyphen added
    // at a line end. The reveal must count to exactly this: counting bytes
    // would hold it past the last glyph, and leaving out the added hyphens
    // would never show a passage's last characters.
    std::int32_t glyph_count() const;

    // The placement of draw without the drawing: each piece goes to `sink`.
    Vector2 place(Vector2 position, float line_width, float font_size, float line_height, PieceSink& sink) const;
};

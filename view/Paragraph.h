#pragma once
// Paragraph: one piece of text with its typeset layout, and its drawing.
//
// A paragraph is a story line, the text of one choice, or the sample
// sentence. It is built once (text and layout together) and never changed.
// Drawing walks the layout's fragments and puts each on screen as one piece:
// the fragment's bytes, cut from the trimmed text, plus a hyphen when a
// hyphenated fragment ends a recorded line.
//
// Placement rules, all in camera units:
// - every recorded line but the last spreads its glue to fill the line width;
// - the last recorded line is set with natural gaps of font size / 3;
// - fragments after the last record (the typesetter leaves a short final line
//   unrecorded) continue on the line below it, with natural gaps and never a
//   hyphen: a hyphenated fragment there joins the next piece of its word.
// The size returned is the widest line extent and the height of the recorded
// lines only (one line when there are none), which is what the story
// paragraphs are stacked by. The unrecorded last line lies below that height;
// `covered_line_count` counts it, for callers that must not let the next
// paragraph overlap it (the choices).
//
// The reveal: glyphs are drawn in the order of the pieces, one quad per
// glyph, so a shader counting quads within its section shows the first N
// glyphs of the paragraph in reading order (spaces are never drawn).

#include <cstddef>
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
    std::string text;                // as received: a runner line keeps its line end
    typeset::ParagraphLayout layout; // fragment indices count from the trimmed text

    // Draws with `font` (held for the call) at `position`, the top-left corner
    // of the first line; returns the drawn (width, height).
    Vector2 draw(std::shared_ptr<const Font> font, Vector2 position, float line_width, float font_size,
                 float line_height, Color colour) const;

    // The placement of draw without the drawing: each piece goes to `sink`.
    Vector2 place(Vector2 position, float line_width, float font_size, float line_height,
                  PieceSink& sink) const;

    // Lines the drawing occupies: the recorded lines, plus the unrecorded
    // final line when fragments follow the last record; at least 1.
    std::size_t covered_line_count() const;
};

#pragma once
// Where each fragment of a layout goes when it is drawn.
//
// This is the drawing rule of ParagraphLayout.h worked out once, for anyone
// who must place a paragraph's pieces (the story view, the command-line
// typesetting tool) without drawing anything here: every record followed by
// more text is justified, the real last line has natural gaps, and a hyphen
// is added only where a record ends inside a word that has no hyphen of its
// own there.

#include <cstdint>
#include <vector>

#include "typeset/ParagraphLayout.h"

namespace typeset {

struct DrawnPiece {
    std::int32_t fragment = 0;  // index in the layout's fragments
    float x = 0.0f;             // offset from the line's left edge
    bool adds_hyphen = false;   // draw "-" after the fragment's bytes

    friend bool operator==(const DrawnPiece&, const DrawnPiece&) = default;
};

struct DrawnLine {
    std::vector<DrawnPiece> pieces;
    float width = 0.0f;      // where the line's last glyph ends, its added hyphen included
    bool justified = false;  // its gaps fill the line width
    bool recorded = false;   // a record of the layout, drawn to its last fragment; false for the
                             // last line the typesetter left unrecorded
};

// The lines of `layout` drawn at the line width and font size it was typeset
// with; `hyphen_width` is the width of "-" at that size. A layout without
// fragments draws no line.
std::vector<DrawnLine> drawn_lines(const ParagraphLayout& layout, float line_width, float font_size,
                                   float hyphen_width);

}  // namespace typeset

// ErrorPanel: what the preview shows instead of the story while the story
// cannot be played: a heading and then, for each problem, where it is
// (file, line, column) with its message, and the source line quoted under
// it, all typeset like story text in the text panel.
//
// Messages are split at their line ends into paragraphs; lines holding only
// a caret (a console's pointer under a column) are left out, since a caret
// cannot line up under proportional type.
#pragma once

#include <string>
#include <vector>

#include "app/frame.h"
#include "compiler/compiler.h"
#include "typeset/Typesetter.h"
#include "view/Paragraph.h"

namespace preview {

inline constexpr Color kErrorColour{255, 96, 80, 255};
inline constexpr Color kQuotedSourceColour{170, 170, 170, 255};

class ErrorPanel {
public:
    ErrorPanel() = default;
    // The errors among `diagnostics` (warnings are left to the console).
    static ErrorPanel from_diagnostics(const typeset::Typesetter& typesetter,
                                       const std::vector<ink::compiler::diagnostic>& diagnostics);
    // A runtime error of the story in `file`, with the runtime's message.
    static ErrorPanel from_runtime_error(const typeset::Typesetter& typesetter, const std::string& file,
                                         const std::string& message);

    // Draws the background, the panel and the paragraphs from its top, as
    // far as the panel reaches.
    void draw(app::FrameCanvas& canvas, const app::CameraSpace& space) const;

    bool empty() const { return lines_.empty(); }

private:
    struct Line {
        Paragraph paragraph;
        Color colour;
    };
    void add(const typeset::Typesetter& typesetter, const std::string& text, Color colour);

    std::vector<Line> lines_;
};

}  // namespace preview

/*
 * Turns a failed compile or a stopped run into typeset paragraphs and paints them in place of the
 * story. Both factories put a heading first and pass each further line through `add`, which
 * typesets it there and then, so `draw` only places finished layouts. Diagnostics arrive already
 * split into fields, while a runtime message is one string that has to be cut into lines here.
 */
#include "preview/error_panel.h"

#include <sstream>

namespace preview {
namespace {

constexpr const char* kCompileHeading = "The story does not compile. Save a fix and it plays again.";
constexpr const char* kRuntimeHeading = "The story stopped on an error. Save a fix and it plays again.";

// Whether `line` only points at a column: spaces, tabs and a caret.
bool is_caret_line(const std::string& line) {
    // The second search turns away blank lines, which the first alone would accept: "  ^" is a
    // caret line, "  " and "" are not.
    return line.find_first_not_of(" \t^") == std::string::npos && line.find('^') != std::string::npos;
}

}  // namespace

void ErrorPanel::add(const typeset::Typesetter& typesetter, const std::string& text, Color colour) {
    Paragraph paragraph;
    paragraph.text = text;
    paragraph.layout = typesetter.typeset(paragraph.text, app::kLineWidth, app::kFontSize);
    lines_.push_back(Line{std::move(paragraph), colour});
}

ErrorPanel ErrorPanel::from_diagnostics(const typeset::Typesetter& typesetter,
                                        const std::vector<ink::compiler::diagnostic>& diagnostics) {
    ErrorPanel panel;
    panel.add(typesetter, kCompileHeading, kErrorColour);
    for (const ink::compiler::diagnostic& d : diagnostics) {
        if (d.level != ink::compiler::diagnostic::severity::error) continue;
        panel.add(typesetter, d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message,
                  kErrorColour);
        if (!d.source_line.empty()) panel.add(typesetter, d.source_line, kQuotedSourceColour);
    }
    return panel;
}

ErrorPanel ErrorPanel::from_runtime_error(const typeset::Typesetter& typesetter, const std::string& file,
                                          const std::string& message) {
    ErrorPanel panel;
    panel.add(typesetter, kRuntimeHeading, kErrorColour);
    std::istringstream lines(message);
    bool first = true;
    for (std::string line; std::getline(lines, line);) {
        // Skipped before `first` is cleared, so a caret line at the start does not use up the
        // message's place.
        if (is_caret_line(line)) continue;
        // The first line is the message itself; a message that does not say
        // where it comes from is put under the story's file.
        if (first && line.find(": error: ") == std::string::npos) line = file + ": error: " + line;
        panel.add(typesetter, line, first ? kErrorColour : kQuotedSourceColour);
        first = false;
    }
    return panel;
}

void ErrorPanel::draw(app::FrameCanvas& canvas, const app::CameraSpace& space) const {
    canvas.begin(space, app::kBackgroundColour);
    const Rectangle panel = app::text_panel(space);
    canvas.rectangle(panel, app::kTextPanelColour);
    canvas.begin_text(app::kShowAllCharacters);
    float y = 0.0f;
    for (const Line& line : lines_) {
        // Tests where the paragraph starts, not where it ends. Breaking out instead of returning
        // still closes the text section and the frame below.
        if (y + app::kTopMargin >= panel.height) break;
        const Vector2 size =
            canvas.paragraph(line.paragraph, Vector2{app::kTextColumnLeft, y + app::kTopMargin}, line.colour);
        y = y + size.y + app::kLineHeight;
    }
    canvas.end_text();
    canvas.end();
    canvas.cursor(MOUSE_CURSOR_DEFAULT);
}

}  // namespace preview

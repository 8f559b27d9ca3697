// Preview: the player's window playing an ink story straight from its
// sources, for the story's author.
//
// The story is compiled in memory (with its INCLUDEs) and played exactly as
// the player plays it: the same presentation, frame, keys, rewind and
// "Begin again". Every reading starts at the story's top, or at the knot the
// author named, with one random seed for the whole session, so that a
// reading played again makes the same draws where the story is unchanged.
//
// Every few frames the preview looks at the files the last compile read.
// When one has changed it compiles again, makes a new story view and plays
// again the choices the author had taken (preview/replay.h), stopping at
// the first that no longer exists; the passage reached is shown fully
// revealed, so an edit is seen at once. A reading after a reload can still
// be rewound to its first passage.
//
// A compile error, or an error of the story as it runs (in its first
// passage, during a replay, or after a choice), never closes the window:
// the panel shows it (ErrorPanel), the console gets it too, and the next
// change on disk compiles again. The author's choices are kept through an
// error, so the fix plays on to where the reading had got.
//
// Members are released in reverse order of declaration: the view before the
// story it reads, both before the typesetter and the presentation.
#pragma once

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/presentation.h"
#include "preview/error_panel.h"
#include "preview/preview_options.h"
#include "preview/source_watch.h"
#include "runtime/story.h"
#include "story_format/position_table.h"
#include "typeset/Typesetter.h"
#include "view/Paragraph.h"
#include "view/StoryView.h"

namespace preview {

// Frames between two looks at the story's files: a tenth of a second at 60
// frames per second, so an edit shows well within a second.
inline constexpr int kFramesBetweenPolls = 6;

class Preview {
public:
    // Opens the window and plays the story's first passage (or shows why
    // it cannot). Throws only what opening the window raises.
    Preview(PreviewOptions options, std::ostream& out, std::ostream& err);

    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    // Frames until the window is asked to close.
    void run();
    // One frame: the look at the files when it is due, then the story's
    // frame, or the error panel.
    void frame();

private:
    // How the passage reached after a compile is shown.
    enum class Reveal { animated, at_once };

    // Compiles and plays the author's reading again.
    void reload(Reveal reveal);
    // Makes the view and replays; shows the error when the story fails.
    void play(Reveal reveal);
    // Where every reading starts.
    void start_reading(ink::runtime::runner_interface& runner) const;
    // Keeps the reading's choices, drops the view and shows the error, at
    // its ink line when the story's positions name one.
    void show_runtime_error(const std::exception& failure);
    // Takes the view's choices as the author's path when the author has
    // chosen or rewound since the last replay.
    void keep_the_authors_choices();

    PreviewOptions options_;
    std::ostream& err_;
    app::Presentation presentation_;
    typeset::Typesetter typesetter_;
    Paragraph sample_;
    SourceWatch watch_;
    std::uint32_t seed_;             // of every runner this session makes
    std::vector<TakenChoice> path_;      // the author's choices, kept across compiles and errors
    std::vector<TakenChoice> replayed_;  // the part of them the last replay could take
    int frames_until_poll_ = kFramesBetweenPolls;
    ErrorPanel error_;
    std::unique_ptr<ink::runtime::story> story_;
    std::optional<ink::story_format::position_table> positions_;  // of the story's last compile
    std::unique_ptr<StoryView> view_;  // none while an error is shown
};

// Runs the preview and returns its exit status (0).
int run_preview(PreviewOptions options);

}  // namespace preview

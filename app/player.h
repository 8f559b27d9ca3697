// The player's whole life: start-up, the frame loop, shutdown.
//
// Start-up, in order: the presentation (configuration, window, shader, font;
// app/presentation.h), the story ("assets/ink/Fernhollow.bin"), the story
// view (which already pulls the first passage from the knot "Fall"), the
// sample paragraph. All paths are relative to the working directory.
//
// With `config.save_file` set, the reading resumes from that saved game at
// start-up when the file exists (a file that cannot be used is reported on
// the error stream, kept as FILE.unusable, and the reading starts at the
// beginning), and the file is rewritten, atomically, after every choice,
// "Begin again" and rewind. A save that cannot be written is reported on the
// error stream and the reading goes on.
//
// Player holds each of them as a member declared in that order, so shutdown
// (normal, or by an exception at any step of start-up) releases them in
// reverse: the sample paragraph, the view (its runner, globals, typesetter
// and their references to the font and dictionary), the story, then the
// presentation. An error is thus reported only after the window has closed.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/frame.h"
#include "app/presentation.h"
#include "runtime/story.h"
#include "view/Paragraph.h"
#include "view/StoryView.h"

namespace app {

// The story the player plays, relative to the working directory. Its source
// positions, when the build made them, lie next to it (runtime/failure_report.h).
inline constexpr const char* kStoryFile = "assets/ink/Fernhollow.bin";

class Player {
public:
    // Start-up. The status line goes to `out`, configuration failures and
    // saved-game troubles to `err`, which must outlive the player. Throws
    // what a step raises (no window, no font, a missing or invalid story
    // file, a story error in the first passage).
    Player(std::ostream& out, std::ostream& err);

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Frames until the window is asked to close.
    void run();
    // One frame with the current input.
    void frame();
    // One frame with the given input, drawn on `canvas` (benchmarks wrap canvas()).
    void frame(FrameCanvas& canvas, const FrameInput& input);

    StoryView& view() { return view_; }
    RaylibCanvas& canvas() { return presentation_.canvas(); }

private:
    // Resumes from `file` if it holds a usable reading, and keeps it there.
    void keep_reading_in(const std::filesystem::path& file, std::ostream& err);

    Presentation presentation_;
    std::optional<std::string> save_file_;  // config.save_file
    std::unique_ptr<ink::runtime::story> story_;
    StoryView view_;
    Paragraph sample_;
};

// Runs the player and returns its exit status (0). Throws what start-up or a
// frame raises; main reports it.
int run_player();

}  // namespace app

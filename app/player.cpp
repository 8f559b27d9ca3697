/*
 * Builds the story, its view and the sample paragraph on an open presentation, then passes them to
 * the frame functions. Each initialiser uses members made before it, so their declaration order
 * matters. Saving hangs on a callback in the view, so the frame code takes no part in it.
 */
#include "app/player.h"

#include <iostream>
#include <stdexcept>

#include "app/configuration.h"
#include "app/sample_paragraph.h"
#include "raylib.h"
#include "saves/saved_game.h"
#include "typeset/HyphenDictionary.h"
#include "typeset/Typesetter.h"

namespace app {

Player::Player(std::ostream& out, std::ostream& err)
    : presentation_(out, err),
      save_file_(read_save_file(presentation_.lua(), err)),
      story_(ink::runtime::story::load_file(kStoryFile)),
      // A dictionary's trouble is reported on `err`, as the player's other troubles are.
      view_(*story_,
            typeset::Typesetter(presentation_.font(), typeset::load_hyphen_dictionary(kDictionaryFile, err)),
            kLineWidth, kFontSize),
      sample_(make_sample_paragraph(view_.typesetter(), kLineWidth, kFontSize)) {
    // Waits for the constructor body because resuming needs both the story and the finished view.
    if (save_file_) keep_reading_in(*save_file_, err);
}

void Player::keep_reading_in(const std::filesystem::path& file, std::ostream& err) {
    if (std::optional<fernhollow::saves::resumed_game> resumed =
            fernhollow::saves::resume_saved_game(*story_, file, err)) {
        view_.resume(std::move(*resumed));
    }
    // The path is captured by copy: `file` refers to a temporary converted from the string in
    // `save_file_`, which is gone once the constructor's call ends. `err` is captured by
    // reference, so the stream must outlive the callback.
    view_.on_move([file, &err](const StoryView& view) {
        try {
            fernhollow::saves::write_saved_game(file, view.reading_point());
        } catch (const std::runtime_error& failure) {
            // Losing the save is no reason to end the reading.
            err << failure.what() << "; the reading goes on unsaved\n" << std::flush;
        }
    });
}

void Player::run() {
    run_frame_loop(presentation_.canvas(), presentation_.space(), view_, sample_);
}

void Player::frame() {
    frame(presentation_.canvas(), read_frame_input(presentation_.space()));
}

void Player::frame(FrameCanvas& canvas, const FrameInput& input) {
    run_frame(canvas, presentation_.space(), view_, sample_, input);
}

int run_player() {
    Player player(std::cout, std::cerr);
    player.run();
    return 0;
}

}  // namespace app

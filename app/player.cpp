#include "app/player.h"

#include <iostream>
#include <stdexcept>

#include "app/configuration.h"
#include "app/sample_paragraph.h"
#include "app/sdf_font.h"
#include "raylib.h"
#include "saves/saved_game.h"

namespace app {
namespace {

constexpr const char* kConfigurationFile = "assets/lua/config.lua";
constexpr const char* kFontFile = "assets/font/JosefinSans-Regular.ttf";
constexpr const char* kDictionaryFile = "assets/hyph_en_US.dic";
constexpr const char* kWindowTitle = "window";
constexpr int kTargetFramesPerSecond = 60;
constexpr int kGlslVersion = 330;

}  // namespace

Player::FramePacing::FramePacing(int frames_per_second) {
    SetTargetFPS(frames_per_second);
}

Player::Player(std::ostream& out, std::ostream& err)
    : resolution_(read_configuration(lua_.get(), kConfigurationFile, out, err)),
      save_file_(read_save_file(lua_.get(), err)),
      window_(resolution_, kWindowTitle),
      pacing_(kTargetFramesPerSecond),
      space_(make_camera_space(resolution_)),
      shader_(load_sdf_shader(kGlslVersion)),
      font_(load_sdf_font(kFontFile)),
      story_(ink::runtime::story::load_file(kStoryFile)),
      view_(*story_, font_, kDictionaryFile, kLineWidth, kFontSize),
      sample_(make_sample_paragraph(view_.typesetter(), kLineWidth, kFontSize)),
      canvas_(shader_.get(), font_) {
    if (save_file_) keep_reading_in(*save_file_, err);
}

void Player::keep_reading_in(const std::filesystem::path& file, std::ostream& err) {
    if (std::optional<fernhollow::saves::resumed_game> resumed =
            fernhollow::saves::resume_saved_game(*story_, file, err)) {
        view_.resume(std::move(*resumed));
    }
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
    run_frame_loop(canvas_, space_, view_, sample_);
}

void Player::frame() {
    frame(canvas_, read_frame_input(space_));
}

void Player::frame(FrameCanvas& canvas, const FrameInput& input) {
    run_frame(canvas, space_, view_, sample_, input);
}

int run_player() {
    Player player(std::cout, std::cerr);
    player.run();
    return 0;
}

}  // namespace app

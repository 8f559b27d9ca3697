#include "app/player.h"

#include <iostream>

#include "app/configuration.h"
#include "app/sample_paragraph.h"
#include "app/sdf_font.h"
#include "raylib.h"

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
      window_(resolution_, kWindowTitle),
      pacing_(kTargetFramesPerSecond),
      space_(make_camera_space(resolution_)),
      shader_(load_sdf_shader(kGlslVersion)),
      font_(load_sdf_font(kFontFile)),
      story_(ink::runtime::story::load_file(kStoryFile)),
      view_(*story_, font_, kDictionaryFile, kLineWidth, kFontSize),
      sample_(make_sample_paragraph(view_.typesetter(), kLineWidth, kFontSize)),
      canvas_(shader_.get(), font_) {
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

/*
 * Turns the configured resolution into an open window and a canvas ready to draw on.
 */
#include "app/presentation.h"

#include "app/sdf_font.h"
#include "raylib.h"

namespace app {
namespace {

constexpr const char* kConfigurationFile = "assets/lua/config.lua";
constexpr const char* kFontFile = "assets/font/JosefinSans-Regular.ttf";
constexpr const char* kWindowTitle = "window";
constexpr int kTargetFramesPerSecond = 60;
constexpr int kGlslVersion = 330;

}  // namespace

// Wrapping the call in a member's constructor lets it run between two other initialisers.
Presentation::FramePacing::FramePacing(int frames_per_second) {
    SetTargetFPS(frames_per_second);
}

// `canvas_` holds the shader by reference but shares ownership of the font.
Presentation::Presentation(std::ostream& out, std::ostream& err)
    : resolution_(read_configuration(lua_.get(), kConfigurationFile, out, err)),
      window_(resolution_, kWindowTitle),
      pacing_(kTargetFramesPerSecond),
      space_(make_camera_space(resolution_)),
      shader_(load_sdf_shader(kGlslVersion)),
      font_(load_sdf_font(kFontFile)),
      canvas_(shader_.get(), font_) {
}

}  // namespace app

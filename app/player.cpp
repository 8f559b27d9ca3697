#include "app/player.h"

#include <iostream>

#include "app/camera_space.h"
#include "app/configuration.h"
#include "app/frame.h"
#include "app/lua_state.h"
#include "app/sample_paragraph.h"
#include "app/sdf_font.h"
#include "app/shader_guard.h"
#include "app/window_guard.h"
#include "raylib.h"
#include "runtime/story.h"
#include "view/StoryView.h"

namespace app {
namespace {

constexpr const char* kConfigurationFile = "assets/lua/config.lua";
constexpr const char* kFontFile = "assets/font/JosefinSans-Regular.ttf";
constexpr const char* kStoryFile = "assets/ink/Fernhollow.bin";
constexpr const char* kDictionaryFile = "assets/hyph_en_US.dic";
constexpr const char* kWindowTitle = "window";
constexpr int kTargetFramesPerSecond = 60;
constexpr int kGlslVersion = 330;

}  // namespace

int run_player()
{
    const LuaState lua;
    const Resolution resolution = read_configuration(lua.get(), kConfigurationFile, std::cout, std::cerr);

    WindowGuard window(resolution, kWindowTitle);
    SetTargetFPS(kTargetFramesPerSecond);
    const CameraSpace space = make_camera_space(resolution);
    const ShaderGuard shader = load_sdf_shader(kGlslVersion);
    const std::shared_ptr<raylib::Font> font = load_sdf_font(kFontFile);

    const std::unique_ptr<ink::runtime::story> story = ink::runtime::story::load_file(kStoryFile);
    StoryView view(*story, font, kDictionaryFile, kLineWidth, kFontSize);
    const Paragraph sample = make_sample_paragraph(view.typesetter(), kLineWidth, kFontSize);

    RaylibCanvas canvas(shader.get(), font);
    run_frame_loop(canvas, space, view, sample);
    return 0;
}

}  // namespace app

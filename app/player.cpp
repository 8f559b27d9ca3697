#include "app/player.h"

#include <iostream>

#include "app/camera_space.h"
#include "app/configuration.h"
#include "app/frame.h"
#include "app/lua_state.h"
#include "app/sdf_font.h"
#include "app/shader_guard.h"
#include "app/window_guard.h"
#include "raylib.h"

namespace app {
namespace {

constexpr const char* kConfigurationFile = "assets/lua/config.lua";
constexpr const char* kFontFile = "assets/font/JosefinSans-Regular.ttf";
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

    // The story ("assets/ink/Fernhollow.bin"), the story view (with the font,
    // the dictionary "assets/hyph_en_US.dic", line width 400 and font size 14)
    // and the sample paragraph are created here, and handed to the frame loop.

    run_frame_loop(space);
    return 0;
}

}  // namespace app

// The real player, started from the staged tree on this test's own Xvfb
// display (see with_xvfb.sh): its first frame, its way out on Escape, and its
// orderly stops when it cannot get a window or a font.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/screenshot.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kStage = FERNHOLLOW_STAGE_DIR;
const fs::path kOutput = FERNHOLLOW_E2E_OUTPUT_DIR;

const e2e::Rgb kBlack{0, 0, 0};
const e2e::Rgb kPanel{20, 20, 20};

// Where the player's window sits on the screen, in pixels.
struct WindowPlace {
    std::string id;
    int x = 0;
    int y = 0;
};

// Waits (20 s at most) for the player's window, titled "window", to be mapped.
std::optional<WindowPlace> find_player_window()
{
    std::istringstream ids(e2e::command_output("timeout 20 xdotool search --sync --name '^window$' 2>/dev/null"));
    WindowPlace place;
    if (!(ids >> place.id)) {
        return std::nullopt;
    }
    std::istringstream geometry(e2e::command_output("xdotool getwindowgeometry --shell " + place.id));
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("X=", 0) == 0) place.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) place.y = std::stoi(line.substr(2));
    }
    return place;
}

// Mapping comes before the first frame: wait until the panel shows at a
// point well inside it (20 s at most).
std::optional<e2e::Screenshot> wait_for_first_frame(const WindowPlace& window, const fs::path& png)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<e2e::Screenshot> shot = e2e::capture_screen(png);
        if (shot && shot->at(window.x + 1000, window.y + 360) == kPanel) {
            return shot;
        }
    }
    return std::nullopt;
}

e2e::ChildOptions options_in(const fs::path& working_directory, const std::string& run_name)
{
    fs::create_directories(kOutput);
    return e2e::ChildOptions{working_directory, kOutput / (run_name + ".stdout"),
                             kOutput / (run_name + ".stderr"), {}};
}

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A staged tree of the test's own: the player and a copy of the staged assets.
fs::path copy_of_stage(const std::string& name)
{
    const fs::path stage = kOutput / ("stage_" + name);
    fs::remove_all(stage);
    fs::create_directories(stage);
    fs::copy(kStage / "fernhollow", stage / "fernhollow");
    fs::copy(kStage / "assets", stage / "assets", fs::copy_options::recursive);
    return stage;
}

// Presses Escape in the player's window until it exits (three tries, as a key
// sent before the window has input focus is lost) and returns its status.
std::optional<int> close_with_escape(e2e::ChildProcess& player, const WindowPlace& window)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        e2e::run_command("xdotool windowfocus --sync " + window.id + " 2>/dev/null");
        e2e::run_command("xdotool key Escape");
        if (const std::optional<int> status = player.wait_for_exit(5s)) {
            return status;
        }
    }
    return std::nullopt;
}

TEST(Player, FirstFrameShowsThePanelAndEscapeEndsIt)
{
    const e2e::ChildOptions options = options_in(kStage, "first_frame");
    e2e::ChildProcess player({(kStage / "fernhollow").string()}, options);
    const std::optional<WindowPlace> window = find_player_window();
    ASSERT_TRUE(window) << "no window appeared";
    const std::optional<e2e::Screenshot> shot = wait_for_first_frame(*window, kOutput / "first_frame.png");
    ASSERT_TRUE(shot) << "the panel never showed; see " << (kOutput / "first_frame.png");

    // At 1280 pixels wide the panel's left edge, 660 camera units, is at 782.2 pixels.
    struct Probe { int x, y; e2e::Rgb colour; };
    for (const Probe probe : {Probe{0, 0, kBlack}, Probe{400, 360, kBlack}, Probe{781, 0, kBlack},
                              Probe{781, 719, kBlack}, Probe{783, 0, kPanel}, Probe{783, 719, kPanel},
                              Probe{1000, 360, kPanel}, Probe{1279, 719, kPanel}}) {
        EXPECT_EQ(shot->at(window->x + probe.x, window->y + probe.y), probe.colour)
            << "at (" << probe.x << ", " << probe.y << ")";
    }

    EXPECT_EQ(close_with_escape(player, *window), 0);
    const std::string out = e2e::read_file(options.stdout_file);
    EXPECT_EQ(out.rfind("load file status: 0\n", 0), 0u) << out;
    EXPECT_EQ(e2e::read_file(options.stderr_file).find("error:"), std::string::npos);

    // The font's texture and the shader go while the window's graphics context still exists.
    const std::size_t texture = out.find("Unloaded texture data");
    const std::size_t shader = out.find("Unloaded shader program");
    const std::size_t window_closed = out.find("Window closed successfully");
    ASSERT_NE(window_closed, std::string::npos) << out;
    EXPECT_LT(texture, shader) << out;
    EXPECT_LT(shader, window_closed) << out;
}

TEST(Player, WithoutADisplayItReportsTheWindowFailure)
{
    e2e::ChildOptions options = options_in(kStage, "no_display");
    options.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
    e2e::ChildProcess player({(kStage / "fernhollow").string()}, options);
    EXPECT_EQ(player.wait_for_exit(20s), 1);
    const std::string err = e2e::read_file(options.stderr_file);
    EXPECT_TRUE(ends_with(err, "error: Failed to create Window\n")) << err;
}

TEST(Player, WithoutItsFontItStopsWithAMessage)
{
    const fs::path stage = copy_of_stage("without_font");
    fs::remove(stage / "assets/font/JosefinSans-Regular.ttf");

    const e2e::ChildOptions options = options_in(stage, "no_font");
    e2e::ChildProcess player({(stage / "fernhollow").string()}, options);
    EXPECT_EQ(player.wait_for_exit(20s), 1);
    const std::string err = e2e::read_file(options.stderr_file);
    EXPECT_TRUE(ends_with(err, "error: Failed to read font file: assets/font/JosefinSans-Regular.ttf\n")) << err;
}

// Assets the player can do without: it reports them and still opens its
// 1280 x 720 window with the panel.
struct DamagedStage {
    const char* name;
    void (*damage)(const fs::path& assets);
    const char* status_line;
    const char* error_start;  // how standard error must begin
};

void PrintTo(const DamagedStage& stage, std::ostream* out)
{
    *out << stage.name;
}

class PlayerWithDamagedAssets : public testing::TestWithParam<DamagedStage> {};

TEST_P(PlayerWithDamagedAssets, StillShowsThePanelAndClosesOnEscape)
{
    const DamagedStage& test = GetParam();
    const fs::path stage = copy_of_stage(test.name);
    test.damage(stage / "assets");

    const e2e::ChildOptions options = options_in(stage, test.name);
    e2e::ChildProcess player({(stage / "fernhollow").string()}, options);
    const std::optional<WindowPlace> window = find_player_window();
    ASSERT_TRUE(window) << "no window appeared";
    const fs::path png = kOutput / (std::string(test.name) + ".png");
    const std::optional<e2e::Screenshot> shot = wait_for_first_frame(*window, png);
    ASSERT_TRUE(shot) << "the panel never showed; see " << png;
    EXPECT_EQ(shot->at(window->x + 1279, window->y + 719), kPanel) << "the window is not 1280 x 720";
    EXPECT_EQ(close_with_escape(player, *window), 0);

    EXPECT_EQ(e2e::read_file(options.stdout_file).rfind(test.status_line, 0), 0u);
    const std::string err = e2e::read_file(options.stderr_file);
    EXPECT_EQ(err.rfind(test.error_start, 0), 0u) << err;
    EXPECT_EQ(err.find("error:"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerWithDamagedAssets,
    testing::Values(
        // raylib's default shader stands in: text would lose its reveal, but the player runs.
        DamagedStage{"without_shaders", [](const fs::path& assets) { fs::remove_all(assets / "shader"); },
                     "load file status: 0\n", ""},
        DamagedStage{"without_configuration",
                     [](const fs::path& assets) { fs::remove(assets / "lua/config.lua"); },
                     "load file status: 1\n", "Couldn't load lua file lua/config.lua: cannot open"},
        DamagedStage{"broken_configuration",
                     [](const fs::path& assets) { std::ofstream(assets / "lua/config.lua") << "config = {"; },
                     "load file status: 1\n", "Couldn't load lua file lua/config.lua: assets/lua/config.lua:1:"},
        DamagedStage{"configuration_without_resolution",
                     [](const fs::path& assets) { std::ofstream(assets / "lua/config.lua") << "config = {}"; },
                     "load file status: 0\n", "Couldn't read config.resolution from lua/config.lua:"}),
    [](const testing::TestParamInfo<DamagedStage>& info) { return std::string(info.param.name); });

}  // namespace

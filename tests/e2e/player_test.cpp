// The real player, started from the staged tree on this test's own Xvfb
// display (see with_xvfb.sh): its first frame, its way out on Escape, and its
// orderly stops when it cannot get a window or a font.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "story_format/content_hash.h"
#include "story_format/position_table.h"
#include "support/child_process.h"
#include "support/player_window.h"
#include "support/screenshot.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using e2e::WindowPlace;

// Shared by the tests, so one that changes an asset works on a copy of it.
const fs::path kStage = FERNHOLLOW_STAGE_DIR;
const fs::path kOutput = FERNHOLLOW_E2E_OUTPUT_DIR;

const e2e::Rgb kBlack{0, 0, 0};
const e2e::Rgb kPanel{20, 20, 20};

// Mapping comes before the first frame: wait until the panel shows at a
// point well inside it (20 s at most).
std::optional<e2e::Screenshot> wait_for_first_frame(const WindowPlace& window, const fs::path& png) {
    // The steady clock keeps the 20 s limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<e2e::Screenshot> shot = e2e::capture_screen(png);
        // A capture that fails counts as "not yet" and is tried again. Each round writes the same
        // png, so after a timeout it holds the last screen captured.
        if (shot && shot->at(window.x + 1000, window.y + 360) == kPanel) {
            return shot;
        }
    }
    return std::nullopt;
}

// The working directory has to be the root of a stage, because the player opens its files by
// relative paths such as assets/font. The run name keeps one run's output files from overwriting
// another's.
e2e::ChildOptions options_in(const fs::path& working_directory, const std::string& run_name) {
    fs::create_directories(kOutput);
    return e2e::ChildOptions{working_directory, kOutput / (run_name + ".stdout"), kOutput / (run_name + ".stderr"), {}};
}

bool ends_with(const std::string& text, const std::string& end) {
    // The size check comes first because the subtraction is unsigned: with a text shorter than
    // `end` it would wrap round to a huge position and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A staged tree of the test's own, with the writer-made test story.
fs::path copy_of_stage(const std::string& name) {
    // The name picks the copy's folder, so each test needs its own. The story is written after
    // copying, and callers do their damage after that, so it is the test story they remove or
    // replace.
    const fs::path stage = e2e::copy_of_stage(kStage, kOutput, name);
    e2e::write_test_story(stage / "assets");
    return stage;
}

TEST(Player, FirstFrameShowsThePanelAndEscapeEndsIt) {
    const fs::path stage = copy_of_stage("first_frame");
    const e2e::ChildOptions options = options_in(stage, "first_frame");
    e2e::ChildProcess player({(stage / "fernhollow").string()}, options);
    const std::optional<WindowPlace> window = e2e::find_player_window();
    ASSERT_TRUE(window) << "no window appeared";
    const std::optional<e2e::Screenshot> shot = wait_for_first_frame(*window, kOutput / "first_frame.png");
    ASSERT_TRUE(shot) << "the panel never showed; see " << (kOutput / "first_frame.png");

    // At 1280 pixels wide the panel's left edge, 660 camera units, is at 782.2 pixels.
    struct Probe {
        int x, y;
        e2e::Rgb colour;
    };
    // The edge is 660 x 1280 / 1080 = 782.2, so column 782 is part black, part panel and is left
    // out; 781 and 783 must have the pure colours. Rows 0 and 719 show that the panel spans the
    // full height, column 1279 that it reaches the right side.
    for (const Probe probe :
         {Probe{0, 0, kBlack}, Probe{400, 360, kBlack}, Probe{781, 0, kBlack}, Probe{781, 719, kBlack},
          Probe{783, 0, kPanel}, Probe{783, 719, kPanel}, Probe{1000, 360, kPanel}, Probe{1279, 719, kPanel}}) {
        EXPECT_EQ(shot->at(window->x + probe.x, window->y + probe.y), probe.colour)
            << "at (" << probe.x << ", " << probe.y << ")";
    }

    // The output is read only after the player has ended, when the closing messages are in it.
    EXPECT_EQ(e2e::close_with_escape(player, *window), 0);
    const std::string out = e2e::read_file(options.stdout_file);
    // rfind with position 0 can match only at the very start, so this asks whether the output
    // begins with the text.
    EXPECT_EQ(out.rfind("load file status: 0\n", 0), 0u) << out;
    EXPECT_EQ(e2e::read_file(options.stderr_file).find("error:"), std::string::npos);

    // The font's texture and the shader go while the window's graphics context still exists.
    const std::size_t texture = out.find("Unloaded texture data");
    const std::size_t shader = out.find("Unloaded shader program");
    const std::size_t window_closed = out.find("Window closed successfully");
    // Only this message needs its own check for being found. npos is the largest size_t, so a
    // missing texture or shader message already fails its "less than" below, while a missing
    // closing message would let the last comparison pass.
    ASSERT_NE(window_closed, std::string::npos) << out;
    EXPECT_LT(texture, shader) << out;
    EXPECT_LT(shader, window_closed) << out;
}

TEST(Player, WithoutADisplayItReportsTheWindowFailure) {
    e2e::ChildOptions options = options_in(kStage, "no_display");
    // Both variables go, so that the player can reach neither an X nor a Wayland display.
    options.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
    e2e::ChildProcess player({(kStage / "fernhollow").string()}, options);
    EXPECT_EQ(player.wait_for_exit(20s), 1);
    const std::string err = e2e::read_file(options.stderr_file);
    // Only the end is compared, as other messages may come before the error.
    EXPECT_TRUE(ends_with(err, "error: Failed to create Window\n")) << err;
}

TEST(Player, WithoutItsFontItStopsWithAMessage) {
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
    // Serves as the stage folder, the run name, the screenshot's name and the test's name, so it
    // must be unique and hold only letters, digits and underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the rows cannot capture anything; all they get
    // is the assets folder of the test's own copy.
    void (*damage)(const fs::path& assets);
    const char* status_line;
    // An empty text matches any output, which leaves such a row only the check that no "error:"
    // appears.
    const char* error_start;  // how standard error must begin
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failing case would be printed as raw bytes.
void PrintTo(const DamagedStage& stage, std::ostream* out) {
    *out << stage.name;
}

class PlayerWithDamagedAssets : public testing::TestWithParam<DamagedStage> {};

TEST_P(PlayerWithDamagedAssets, StillShowsThePanelAndClosesOnEscape) {
    const DamagedStage& test = GetParam();
    const fs::path stage = copy_of_stage(test.name);
    // Has to happen before the player starts, as it reads its assets while starting.
    test.damage(stage / "assets");

    const e2e::ChildOptions options = options_in(stage, test.name);
    e2e::ChildProcess player({(stage / "fernhollow").string()}, options);
    const std::optional<WindowPlace> window = e2e::find_player_window();
    ASSERT_TRUE(window) << "no window appeared";
    const fs::path png = kOutput / (std::string(test.name) + ".png");
    const std::optional<e2e::Screenshot> shot = wait_for_first_frame(*window, png);
    ASSERT_TRUE(shot) << "the panel never showed; see " << png;
    // The last pixel of a 1280 x 720 window; a smaller window would end before it.
    EXPECT_EQ(shot->at(window->x + 1279, window->y + 719), kPanel) << "the window is not 1280 x 720";
    EXPECT_EQ(e2e::close_with_escape(player, *window), 0);

    EXPECT_EQ(e2e::read_file(options.stdout_file).rfind(test.status_line, 0), 0u);
    const std::string err = e2e::read_file(options.stderr_file);
    EXPECT_EQ(err.rfind(test.error_start, 0), 0u) << err;
    // The damage may be reported as a warning or a "Couldn't" line, but not as an error, which is
    // how the failures that stop the player are reported.
    EXPECT_EQ(err.find("error:"), std::string::npos) << err;
}

// The status line tells whether the configuration file loaded, not whether its content was usable:
// a missing or unparsable file gives 1, while "config = {}" is valid Lua and gives 0 although the
// resolution is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerWithDamagedAssets,
    testing::Values(
        // raylib's default shader stands in: text would lose its reveal, but the player runs.
        DamagedStage{"without_shaders", [](const fs::path& assets) { fs::remove_all(assets / "shader"); },
                     "load file status: 0\n", ""},
        DamagedStage{"without_configuration", [](const fs::path& assets) { fs::remove(assets / "lua/config.lua"); },
                     "load file status: 1\n", "Couldn't load lua file lua/config.lua: cannot open"},
        DamagedStage{"broken_configuration",
                     [](const fs::path& assets) { std::ofstream(assets / "lua/config.lua") << "config = {"; },
                     "load file status: 1\n", "Couldn't load lua file lua/config.lua: assets/lua/config.lua:1:"},
        DamagedStage{"configuration_without_resolution",
                     [](const fs::path& assets) { std::ofstream(assets / "lua/config.lua") << "config = {}"; },
                     "load file status: 0\n", "Couldn't read config.resolution from lua/config.lua:"},
        // Once an X error that ended the process.
        DamagedStage{"resolution_larger_than_a_display",
                     [](const fs::path& assets) {
                         // Opening the stream truncates the file, so this line becomes the whole
                         // configuration. 100000 is over the limit of 16384, and the player falls
                         // back to 1280 x 720, which the test's corner pixel confirms.
                         std::ofstream(assets / "lua/config.lua")
                             << "config = { resolution = { x = 100000, y = 100000 } }";
                     },
                     "load file status: 0\n",
                     "Couldn't read config.resolution from lua/config.lua: x and y must be at most 16384, the largest "
                     "window a display holds; using 1280 x 720\n"},
        // Words are then typeset without hyphenation points.
        DamagedStage{"without_dictionary", [](const fs::path& assets) { fs::remove(assets / "hyph_en_US.dic"); },
                     "load file status: 0\n",
                     "warning: cannot read the hyphenation dictionary assets/hyph_en_US.dic; hyphenation is off\n"},
        // Once heap corruption inside the hyphen library.
        DamagedStage{
            "dictionary_the_library_cannot_handle",
            [](const fs::path& assets) { std::ofstream(assets / "hyph_en_US.dic") << "UTF-8\n.1/^2c2^^-3^3\n"; },
            "load file status: 0\n",
            "warning: assets/hyph_en_US.dic:2: a non-standard pattern (\"/\" replacement) in the hyphenation "
            "dictionary; hyphenation is off\n"}),
    [](const testing::TestParamInfo<DamagedStage>& info) { return std::string(info.param.name); });

// Source positions for the staged story, all of its instructions from the
// start of line `line` of `file`.
void write_positions_of_story(const fs::path& assets, const char* file, std::uint32_t line, const char* text) {
    const fs::path story = assets / "ink/Fernhollow.bin";
    std::ifstream in(story, std::ios::binary);
    // Stream buffer iterators copy every byte, whitespace included. The extra parentheses keep the
    // line from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ink::story_format::position_table table;
    // A single entry at offset 0 is enough to cover the whole story; the 1 is the column, which
    // the error shows after the line.
    table.add(0, file, line, 1, text);
    // The hash is that of the story file as it is on disk now, so the story must be in its final
    // form before this function is called.
    table.set_story_hash(ink::story_format::content_hash(bytes));
    const std::vector<std::uint8_t> positions = table.bytes();
    std::ofstream(ink::story_format::positions_path(story), std::ios::binary)
        .write(reinterpret_cast<const char*>(positions.data()), static_cast<std::streamsize>(positions.size()));
}

// Stories the player cannot play: it closes its window, reports the
// story's error and exits with status 1.
struct BadStory {
    const char* name;
    // Runs after the working test story has been written, and removes or replaces it.
    void (*stage)(const fs::path& assets);
    // Compared with the end of standard error, so it may span several lines, as in the row with
    // source positions.
    const char* error;  // the whole of standard error's last line
};

void PrintTo(const BadStory& story, std::ostream* out) {
    *out << story.name;
}

class PlayerWithABadStory : public testing::TestWithParam<BadStory> {};

TEST_P(PlayerWithABadStory, ReportsItAfterClosingTheWindow) {
    const BadStory& test = GetParam();
    const fs::path stage = copy_of_stage(test.name);
    test.stage(stage / "assets");

    const e2e::ChildOptions options = options_in(stage, test.name);
    e2e::ChildProcess player({(stage / "fernhollow").string()}, options);
    // No Escape is sent: the player has to stop by itself, and with status 1.
    EXPECT_EQ(player.wait_for_exit(20s), 1);
    const std::string err = e2e::read_file(options.stderr_file);
    EXPECT_TRUE(ends_with(err, test.error)) << err;
    // Shows that the window was closed in an orderly way and not just dropped when the process
    // ended.
    EXPECT_NE(e2e::read_file(options.stdout_file).find("Window closed successfully"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerWithABadStory,
    testing::Values(BadStory{"without_story", [](const fs::path& assets) { fs::remove(assets / "ink/Fernhollow.bin"); },
                             "error: Failed to open file: assets/ink/Fernhollow.bin\n"},
                    BadStory{"story_that_is_not_a_story",
                             [](const fs::path& assets) { std::ofstream(assets / "ink/Fernhollow.bin") << "abc"; },
                             "error: Story file truncated: header runs past the end of the file\n"},
                    BadStory{
                        "story_failing_at_its_start",
                        [](const fs::path& assets) { e2e::write_failing_story(assets, e2e::StoryFault::at_start); },
                        "error: Unrecognized command!\n"},
                    // With source positions next to the story, the error names its ink line.
                    BadStory{"story_failing_with_its_positions",
                             [](const fs::path& assets) {
                                 // The order matters: the positions carry the hash of the story
                                 // found on disk, so the failing story has to be there first.
                                 e2e::write_failing_story(assets, e2e::StoryFault::at_start);
                                 write_positions_of_story(assets, "fall.ink", 3, "A broken line.");
                             },
                             "fall.ink:3:1: error: Unrecognized command!\nA broken line.\n^\n"}),
    [](const testing::TestParamInfo<BadStory>& info) { return std::string(info.param.name); });

}  // namespace

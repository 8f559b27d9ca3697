// Playing the real player with the mouse, on the test's own Xvfb display:
// the first passage revealing, a click in the panel completing it, the
// choices arriving, the pointing hand over a choice, a click choosing it,
// then choices clicked until the story ends, and Escape.
//
// The screen is read in camera units (1080 across a 1280-pixel window).
// Story text is white on the dark panel, choices orange; a band of the panel
// "has text" when some pixel in it is clearly lighter than the panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/cursor.h"
#include "support/player_window.h"
#include "support/screenshot.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kStage = FERNHOLLOW_STAGE_DIR;
const fs::path kOutput = FERNHOLLOW_E2E_OUTPUT_DIR;
const e2e::Rgb kPanel{20, 20, 20};

bool is_white_text(e2e::Rgb colour) {
    return colour.r > 120 && colour.g > 120 && colour.b > 120;
}

// Orange (255, 161, 0) blended over the panel at any coverage.
bool is_orange_text(e2e::Rgb colour) {
    return colour.r > 90 && colour.g > colour.b + 25 && colour.r > colour.g + 25;
}

// A horizontal band of the text column, in camera units.
struct Band {
    float top;
    float bottom;
};

// Pixels of the band (x 670 to 1070) that pass `test`.
int count_in(const e2e::Screenshot& shot, const e2e::WindowPlace& window, Band band, bool (*test)(e2e::Rgb)) {
    int count = 0;
    for (int y = window.screen_y(band.top); y < window.screen_y(band.bottom); ++y) {
        for (int x = window.screen_x(670.0f); x < window.screen_x(1070.0f); ++x) {
            if (test(shot.at(x, y))) ++count;
        }
    }
    return count;
}

// The first row (camera units) of orange text in the column above the
// sample paragraph, if there is one.
std::optional<float> first_orange_row(const e2e::Screenshot& shot, const e2e::WindowPlace& window) {
    for (int y = window.screen_y(0.0f); y < window.screen_y(495.0f); ++y) {
        for (int x = window.screen_x(670.0f); x < window.screen_x(1070.0f); ++x) {
            if (is_orange_text(shot.at(x, y))) return static_cast<float>(y - window.y) * 1080.0f / 1280.0f;
        }
    }
    return std::nullopt;
}

// Rows (camera units) of the middles of the bands of orange text above the
// sample paragraph: one band per line of choice text, in screen order.
std::vector<float> orange_bands(const e2e::Screenshot& shot, const e2e::WindowPlace& window) {
    std::vector<float> middles;
    int band_start = -1;
    for (int y = window.screen_y(0.0f); y <= window.screen_y(495.0f); ++y) {
        bool orange = false;
        for (int x = window.screen_x(670.0f); x < window.screen_x(1070.0f) && !orange; ++x) {
            orange = y < window.screen_y(495.0f) && is_orange_text(shot.at(x, y));
        }
        if (orange && band_start < 0) band_start = y;
        if (!orange && band_start >= 0) {
            middles.push_back(static_cast<float>((band_start + y) / 2 - window.y) * 1080.0f / 1280.0f);
            band_start = -1;
        }
    }
    return middles;
}

e2e::Screenshot screenshot(const std::string& name) {
    std::optional<e2e::Screenshot> shot = e2e::capture_screen(kOutput / (name + ".png"));
    if (!shot) throw std::runtime_error("no screenshot " + name);
    return *shot;
}

// Waits for the panel to show (20 s at most).
bool wait_for_panel(const e2e::WindowPlace& window) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Named by process: the tests of this file run at once, and one must
        // not read the file while another rewrites it.
        const e2e::Screenshot shot = screenshot("waiting_" + std::to_string(getpid()));
        if (shot.at(window.x + 1000, window.y + 700) == kPanel) return true;
    }
    return false;
}

// Low in the panel, below every choice and the sample paragraph: a click
// there only ever completes the reveal.
constexpr float kQuietX = 1000.0f;
constexpr float kQuietY = 590.0f;

// The first passage of the test story: six one-line paragraphs at tops
// 10 + 33.600002 k, then two one-line choices from top 211.6.
constexpr Band kFirstLine{10.0f, 26.8f};
constexpr Band kSixthLine{178.0f, 194.8f};
constexpr Band kFirstChoice{211.6f, 228.4f};
constexpr Band kSecondChoice{228.4f, 245.2f};

class Play : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(kOutput);
        stage_ = e2e::copy_of_stage(kStage, kOutput, "play");
        e2e::write_test_story(stage_ / "assets");
        options_ = e2e::ChildOptions{stage_, kOutput / "play.stdout", kOutput / "play.stderr", {}};
        player_.emplace(std::vector<std::string>{(stage_ / "fernhollow").string()}, options_);
        window_ = e2e::find_player_window();
        ASSERT_TRUE(window_) << "no window appeared";
        ASSERT_TRUE(wait_for_panel(*window_)) << "the panel never showed";
    }

    fs::path stage_;
    e2e::ChildOptions options_;
    std::optional<e2e::ChildProcess> player_;
    std::optional<e2e::WindowPlace> window_;
};

TEST_F(Play, RevealClickHoverChooseAndPlayToTheEnd) {
    const e2e::WindowPlace& window = *window_;
    e2e::move_pointer(window, kQuietX, kQuietY);

    // 232 bytes at 30 a second: eight seconds of reveal. Early on the first
    // line shows and the sixth does not; no choice is visible yet.
    std::this_thread::sleep_for(600ms);
    const e2e::Screenshot revealing = screenshot("1_revealing");
    EXPECT_GT(count_in(revealing, window, kFirstLine, is_white_text), 0);
    EXPECT_EQ(count_in(revealing, window, kSixthLine, is_white_text), 0);
    EXPECT_EQ(count_in(revealing, window, kFirstChoice, is_orange_text), 0);

    // A click in the panel shows the whole passage at once.
    e2e::click(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(count_in(screenshot("2_complete"), window, kSixthLine, is_white_text), 0);

    // The second choice is fully in after 350 ms.
    std::this_thread::sleep_for(600ms);
    const e2e::Screenshot with_choices = screenshot("3_first_passage_with_choices");
    EXPECT_GT(count_in(with_choices, window, kFirstChoice, is_orange_text), 0);
    EXPECT_GT(count_in(with_choices, window, kSecondChoice, is_orange_text), 0);

    // The pointing hand over a choice, the arrow again away from it.
    const std::optional<e2e::CursorImage> arrow = e2e::current_cursor();
    ASSERT_TRUE(arrow);
    e2e::move_pointer(window, 700.0f, 220.0f);
    std::this_thread::sleep_for(150ms);
    const std::optional<e2e::CursorImage> over_choice = e2e::current_cursor();
    ASSERT_TRUE(over_choice);
    EXPECT_NE(*over_choice, *arrow);
    e2e::move_pointer(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(e2e::current_cursor(), arrow);

    // Choosing the first choice: its one-line passage replaces the six lines.
    e2e::click(window, 700.0f, 220.0f);
    e2e::move_pointer(window, kQuietX, kQuietY);
    e2e::click(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(100ms);
    const e2e::Screenshot chosen = screenshot("4_after_choosing");
    EXPECT_GT(count_in(chosen, window, kFirstLine, is_white_text), 0);
    EXPECT_EQ(count_in(chosen, window, kSixthLine, is_white_text), 0);

    // On to an ending: complete each passage and click its first choice
    // until a passage offers none (a bound keeps a looping story finite).
    int passages = 1;
    for (; passages < 40; ++passages) {
        e2e::click(window, kQuietX, kQuietY);
        std::this_thread::sleep_for(900ms);
        const e2e::Screenshot shot = screenshot("5_passage_" + std::to_string(passages));
        const std::optional<float> choice_row = first_orange_row(shot, window);
        if (!choice_row) break;
        e2e::click(window, 700.0f, *choice_row + 4.0f);
        e2e::move_pointer(window, kQuietX, kQuietY);
    }
    EXPECT_LT(passages, 40) << "no ending reached";
    // The test story ends after two choices, with two lines and no sample paragraph.
    EXPECT_EQ(passages, 2);
    const e2e::Screenshot ending = screenshot("6_ending");
    EXPECT_GT(count_in(ending, window, kFirstLine, is_white_text), 0);
    EXPECT_EQ(count_in(ending, window, Band{495.0f, 520.0f}, is_white_text), 0);

    EXPECT_EQ(e2e::close_with_escape(*player_, window), 0);
    EXPECT_EQ(e2e::read_file(options_.stderr_file), "");
}

// A story error raised by a choice ends the player: window closed, the
// message on standard error, status 1.
TEST(PlayWithAFailingStory, ChoosingIntoABrokenInstructionEndsWithTheError) {
    fs::create_directories(kOutput);
    const fs::path stage = e2e::copy_of_stage(kStage, kOutput, "failing_play");
    e2e::write_failing_story(stage / "assets", e2e::StoryFault::after_first_choice);
    const e2e::ChildOptions options{stage, kOutput / "failing_play.stdout", kOutput / "failing_play.stderr", {}};
    e2e::ChildProcess player({(stage / "fernhollow").string()}, options);
    const std::optional<e2e::WindowPlace> window = e2e::find_player_window();
    ASSERT_TRUE(window) << "no window appeared";
    ASSERT_TRUE(wait_for_panel(*window)) << "the panel never showed";

    // One line at top 10, so the choice's top is 10 + 2 x 16.800001.
    e2e::click(*window, kQuietX, kQuietY);
    std::this_thread::sleep_for(500ms);
    e2e::click(*window, 700.0f, 52.0f);

    EXPECT_EQ(player.wait_for_exit(20s), 1);
    const std::string err = e2e::read_file(options.stderr_file);
    EXPECT_EQ(err, "error: Unrecognized command!\n");
    EXPECT_NE(e2e::read_file(options.stdout_file).find("Window closed successfully"), std::string::npos);
}

// The real story as the build stages it: its first passage revealing and
// completed by a click, its choices, the pointing hand, then choices clicked
// (each passage's band number `passage` modulo the bands shown, so that the
// route varies) until a passage offers none.
TEST(PlayFernhollow, FromFallToAnEnding) {
    ASSERT_TRUE(fs::exists(kStage / "assets/ink/Fernhollow.bin")) << "the build staged no story";
    fs::create_directories(kOutput);
    const e2e::ChildOptions options{kStage, kOutput / "fernhollow.stdout", kOutput / "fernhollow.stderr", {}};
    e2e::ChildProcess player({(kStage / "fernhollow").string()}, options);
    const std::optional<e2e::WindowPlace> found = e2e::find_player_window();
    ASSERT_TRUE(found) << "no window appeared";
    const e2e::WindowPlace& window = *found;
    ASSERT_TRUE(wait_for_panel(window)) << "the panel never showed";
    e2e::move_pointer(window, kQuietX, kQuietY);

    const Band story_area{0.0f, 495.0f};
    std::this_thread::sleep_for(500ms);
    const e2e::Screenshot revealing = screenshot("fernhollow_1_revealing");
    const int shown_early = count_in(revealing, window, story_area, is_white_text);
    EXPECT_GT(shown_early, 0);
    EXPECT_TRUE(orange_bands(revealing, window).empty());

    e2e::click(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(900ms);
    const e2e::Screenshot first = screenshot("fernhollow_2_first_passage_with_choices");
    EXPECT_GT(count_in(first, window, story_area, is_white_text), shown_early);
    const std::vector<float> bands = orange_bands(first, window);
    ASSERT_FALSE(bands.empty()) << "no choices after the first passage";

    const std::optional<e2e::CursorImage> arrow = e2e::current_cursor();
    ASSERT_TRUE(arrow);
    e2e::move_pointer(window, 700.0f, bands.front());
    std::this_thread::sleep_for(150ms);
    EXPECT_NE(e2e::current_cursor(), arrow);
    e2e::move_pointer(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(e2e::current_cursor(), arrow);

    e2e::click(window, 700.0f, bands.front());
    e2e::move_pointer(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(screenshot("fernhollow_3_chosen").pixels == first.pixels) << "the passage did not change";

    int passage = 1;
    for (; passage < 150; ++passage) {
        e2e::click(window, kQuietX, kQuietY);
        std::this_thread::sleep_for(900ms);
        const e2e::Screenshot shot = screenshot("fernhollow_4_passage");
        const std::vector<float> offered = orange_bands(shot, window);
        if (offered.empty()) break;
        e2e::click(window, 700.0f, offered[static_cast<std::size_t>(passage) % offered.size()]);
        e2e::move_pointer(window, kQuietX, kQuietY);
    }
    EXPECT_LT(passage, 150) << "no ending reached";
    const e2e::Screenshot ending = screenshot("fernhollow_5_ending");
    EXPECT_GT(count_in(ending, window, story_area, is_white_text), 0);

    EXPECT_EQ(e2e::close_with_escape(player, window), 0);
    EXPECT_EQ(e2e::read_file(options.stderr_file), "");
}

}  // namespace

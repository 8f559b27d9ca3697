// Playing the real player with the mouse, on the test's own Xvfb display:
// the first passage revealing, a click in the panel completing it, the
// choices arriving, the pointing hand over a choice, a click choosing it,
// then choices clicked until the story ends, and Escape.
//
// The screen is read in camera units (1080 across a 1280-pixel window).
// Story text is white on the dark panel, choices orange; a band of the panel
// "has text" when some pixel in it is clearly lighter than the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/cursor.h"
#include "support/player_window.h"
#include "support/screenshot.h"
#include "support/text_colours.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kStage = FERNHOLLOW_STAGE_DIR;
const fs::path kOutput = FERNHOLLOW_E2E_OUTPUT_DIR;
const e2e::Rgb kPanel{20, 20, 20};

using e2e::is_orange_text;
using e2e::is_white_text;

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

// Waits for the panel to show (20 s at most); the screenshots taken while
// waiting are named after `name`, as tests run side by side.
bool wait_for_panel(const e2e::WindowPlace& window, const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        const e2e::Screenshot shot = screenshot(name + "_waiting");
        if (shot.at(window.x + 1000, window.y + 700) == kPanel) return true;
    }
    return false;
}

// The test story's ending: lines at tops 10 and 43.600002, then "Begin
// again" alone from top 77.200005, one line high.
void expect_only_begin_again(const e2e::Screenshot& shot, const e2e::WindowPlace& window) {
    const std::vector<float> bands = orange_bands(shot, window);
    ASSERT_EQ(bands.size(), 1u) << "the ending should offer one choice";
    EXPECT_GT(bands[0], 77.2f);
    EXPECT_LT(bands[0], 94.0f);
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
        // Each test has a stage of its own: ctest runs them side by side.
        name_ = std::string("play_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        stage_ = e2e::copy_of_stage(kStage, kOutput, name_);
        prepare(stage_ / "assets");
        options_ = e2e::ChildOptions{stage_, kOutput / (name_ + ".stdout"), kOutput / (name_ + ".stderr"), {}};
        start_player();
    }

    // Puts the story (and anything else the test needs) into the staged assets.
    virtual void prepare(const fs::path& assets) { e2e::write_test_story(assets); }

    void start_player() {
        player_.emplace(std::vector<std::string>{(stage_ / "fernhollow").string()}, options_);
        window_ = e2e::find_player_window();
        ASSERT_TRUE(window_) << "no window appeared";
        ASSERT_TRUE(wait_for_panel(*window_, name_)) << "the panel never showed";
    }

    // A screenshot named after the test and `step`.
    e2e::Screenshot shot(const std::string& step) const { return screenshot(name_ + "_" + step); }

    // Presses `key` and waits (5 s at most) until the screen changes, so that
    // a key pressed next cannot fall into the same frame.
    void press_and_wait(const std::string& key, const std::string& step) {
        const e2e::Screenshot before = shot(step + "_before");
        e2e::press_key(*window_, key);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline && shot(step + "_after").pixels == before.pixels) {}
    }

    std::string name_;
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

    // On to the ending: the mill passage's one choice leads there.
    e2e::click(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(900ms);
    const std::optional<float> choice_row = first_orange_row(screenshot("5_mill"), window);
    ASSERT_TRUE(choice_row) << "the mill passage shows no choice";
    e2e::click(window, 700.0f, *choice_row + 4.0f);
    e2e::move_pointer(window, kQuietX, kQuietY);
    e2e::click(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(900ms);
    // Two lines, then the one choice "Begin again" (with the sample paragraph under it).
    const e2e::Screenshot ending = screenshot("6_ending");
    EXPECT_GT(count_in(ending, window, kFirstLine, is_white_text), 0);
    expect_only_begin_again(ending, window);
    EXPECT_GT(count_in(ending, window, Band{495.0f, 520.0f}, is_white_text), 0);

    EXPECT_EQ(e2e::close_with_escape(*player_, window), 0);
    EXPECT_EQ(e2e::read_file(options_.stderr_file), "");
}

// The rightmost column (pixels) of white text in `band`, or -1 when none.
int right_edge(const e2e::Screenshot& shot, const e2e::WindowPlace& window, Band band) {
    int edge = -1;
    for (int y = window.screen_y(band.top); y < window.screen_y(band.bottom); ++y) {
        for (int x = window.screen_x(670.0f); x < window.screen_x(1070.0f); ++x) {
            if (is_white_text(shot.at(x, y))) edge = std::max(edge, x);
        }
    }
    return edge;
}

// The same play with keys only: Space completes each reveal, a digit (top
// row or keypad) takes its choice, a digit with no choice does nothing,
// Backspace goes back, and at the ending Enter takes "Begin again", which
// shows the first passage afresh.
TEST_F(Play, KeysCompleteChooseAndBeginAgain) {
    const e2e::WindowPlace& window = *window_;
    e2e::move_pointer(window, kQuietX, kQuietY);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(count_in(shot("1_revealing"), window, kSixthLine, is_white_text), 0);

    e2e::press_key(window, "space");
    std::this_thread::sleep_for(700ms);
    const e2e::Screenshot first = shot("2_first_passage");
    EXPECT_GT(count_in(first, window, kSixthLine, is_white_text), 0);
    EXPECT_GT(count_in(first, window, kSecondChoice, is_orange_text), 0);

    // The second choice leads to the lit house: one line and one choice.
    press_and_wait("KP_2", "3_choosing");
    e2e::press_key(window, "space");
    std::this_thread::sleep_for(600ms);
    const e2e::Screenshot house = shot("3_house");
    EXPECT_GT(count_in(house, window, kFirstLine, is_white_text), 0);
    EXPECT_EQ(count_in(house, window, kSixthLine, is_white_text), 0);
    EXPECT_EQ(orange_bands(house, window).size(), 1u);

    e2e::press_key(window, "3");  // no third choice
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(shot("4_after_3").pixels == house.pixels);

    // Back, and the first choice: the mill, whose line "The mill door hangs
    // open on one hinge." is narrower than the house's "A woman opens the
    // door and looks past you.", so it was the second choice that 2 took.
    press_and_wait("BackSpace", "4_back");
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(shot("4_back").pixels == first.pixels);
    press_and_wait("1", "4_choosing");
    e2e::press_key(window, "space");
    std::this_thread::sleep_for(600ms);
    const e2e::Screenshot mill = shot("4_mill");
    EXPECT_EQ(orange_bands(mill, window).size(), 1u);
    EXPECT_LT(right_edge(mill, window, kFirstLine), right_edge(house, window, kFirstLine));

    press_and_wait("1", "5_choosing");
    e2e::press_key(window, "space");
    std::this_thread::sleep_for(600ms);
    expect_only_begin_again(shot("5_ending"), window);

    press_and_wait("Return", "6_beginning_again");
    EXPECT_EQ(count_in(shot("6_begun_again"), window, kSixthLine, is_white_text), 0);  // revealing again
    e2e::press_key(window, "Return");
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(shot("7_first_passage_again").pixels == first.pixels);

    EXPECT_EQ(e2e::close_with_escape(*player_, window), 0);
    EXPECT_EQ(e2e::read_file(options_.stderr_file), "");
}

// Digging shows a count kept in a global and a random number; after three
// digs the story ends.
constexpr const char* kGoldStory = R"(VAR gold = 0
== Fall ==
The ferns were already turning brown.
Wind came down from the old quarry.
Somewhere a gate banged twice and stopped.
The mill wheel stood still in the race.
Gold {gold}, luck {RANDOM(1, 1000000)}.
~ gold = gold + 1
{gold < 4: -> choices}
You have enough.
-> END
= choices
+ [Dig] -> Fall
+ [Rest] -> Fall
)";

class PlayGold : public Play {
protected:
    void prepare(const fs::path& assets) override { e2e::write_ink_story(assets, kGoldStory); }

    // Completes the reveal with Space and waits for the choices to be in.
    e2e::Screenshot settled(const std::string& step) {
        e2e::press_key(*window_, "space");
        std::this_thread::sleep_for(700ms);
        return shot(step);
    }

    // Takes the first choice and waits for the next passage to settle.
    e2e::Screenshot dig(const std::string& step) {
        press_and_wait("1", step);
        return settled(step);
    }
};

// Backspace shows the previous passage again exactly as it was shown with its
// choices; the next choice from there draws the very passage (gold and luck
// included) it drew the first time, and at the first passage Backspace does
// nothing.
TEST_F(PlayGold, BackspaceGoesBackAndTheStoryPlaysOnAsIfForTheFirstTime) {
    const e2e::WindowPlace& window = *window_;
    e2e::move_pointer(window, kQuietX, kQuietY);
    const e2e::Screenshot first = settled("1_first");
    const e2e::Screenshot second = dig("2_second");
    const e2e::Screenshot third = dig("3_third");
    EXPECT_FALSE(second.pixels == third.pixels);

    e2e::press_key(window, "BackSpace");
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(shot("4_back_to_second").pixels == second.pixels);
    EXPECT_TRUE(dig("5_third_again").pixels == third.pixels);

    struct Back {
        const char* step;
        const e2e::Screenshot& expected;
    };
    for (const Back back : {Back{"6_back", second}, Back{"7_back_again", first}, Back{"8_at_the_first", first}}) {
        e2e::press_key(window, "BackSpace");
        std::this_thread::sleep_for(700ms);
        EXPECT_TRUE(shot(back.step).pixels == back.expected.pixels) << back.step;
    }
    EXPECT_TRUE(dig("9_second_again").pixels == second.pixels);

    EXPECT_EQ(e2e::close_with_escape(*player_, window), 0);
    EXPECT_EQ(e2e::read_file(options_.stderr_file), "");
}

// The gold story with a saved game: config.save_file names "reading.save" in
// the working directory.
class PlaySaved : public PlayGold {
protected:
    void prepare(const fs::path& assets) override {
        PlayGold::prepare(assets);
        std::ofstream(assets / "lua/config.lua")
            << "config = { resolution = { x = 1280, y = 720 }, save_file = 'reading.save' }\n";
    }

    // Escape, then the player started again on the same stage.
    void restart() {
        ASSERT_EQ(e2e::close_with_escape(*player_, *window_), 0);
        start_player();
    }

    fs::path save() const { return stage_ / "reading.save"; }
};

// Closing and starting again shows the passage last shown, with its choices,
// pixel for pixel, and the story goes on from there as it would have.
TEST_F(PlaySaved, ClosingAndStartingAgainShowsTheSamePassageAndChoices) {
    e2e::move_pointer(*window_, kQuietX, kQuietY);
    settled("1_first");
    EXPECT_FALSE(fs::exists(save())) << "nothing is saved before the first choice";
    const e2e::Screenshot second = dig("2_second");
    EXPECT_TRUE(fs::exists(save()));
    const e2e::Screenshot third = dig("3_third");
    e2e::press_key(*window_, "BackSpace");  // the save follows the rewind
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(shot("4_back_to_second").pixels == second.pixels);

    restart();
    e2e::move_pointer(*window_, kQuietX, kQuietY);
    std::this_thread::sleep_for(700ms);  // no reveal to wait for: only the choices slide in
    EXPECT_TRUE(shot("5_resumed").pixels == second.pixels);
    EXPECT_TRUE(dig("6_third_again").pixels == third.pixels);

    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(stage_)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"assets", "fernhollow", "reading.save"})) << "no temporary file stays";
    EXPECT_EQ(e2e::close_with_escape(*player_, *window_), 0);
    EXPECT_EQ(e2e::read_file(options_.stderr_file), "");
}

// A save file that is not a saved game is reported and kept aside, and the
// reading starts at the beginning, revealing.
TEST_F(PlaySaved, AnUnusableSaveIsKeptAsideAndTheReadingStartsAtTheBeginning) {
    ASSERT_EQ(e2e::close_with_escape(*player_, *window_), 0);
    std::ofstream(save()) << "not a saved game";
    start_player();
    // The four lines before the gold take 4.3 s to reveal: right after the
    // first frame the fifth line (top 144.4) is not shown yet, as it
    // would be in a resumed passage.
    EXPECT_EQ(count_in(shot("1_start"), *window_, Band{144.4f, 161.2f}, is_white_text), 0);

    EXPECT_FALSE(fs::exists(save()));
    EXPECT_EQ(e2e::read_file(stage_ / "reading.save.unusable"), "not a saved game");
    EXPECT_EQ(e2e::read_file(options_.stderr_file),
              "The save file reading.save cannot be used (the file is not a saved game); it is kept as "
              "reading.save.unusable and the story starts at the beginning.\n");
    settled("2_first");
    dig("3_second");
    EXPECT_TRUE(fs::exists(save()));
    EXPECT_EQ(e2e::close_with_escape(*player_, *window_), 0);
}

// A save that cannot be written (its folder does not exist) is reported at
// every choice, and the reading goes on.
TEST_F(PlayGold, ASaveThatCannotBeWrittenIsReportedAndTheReadingGoesOn) {
    ASSERT_EQ(e2e::close_with_escape(*player_, *window_), 0);
    std::ofstream(stage_ / "assets/lua/config.lua")
        << "config = { resolution = { x = 1280, y = 720 }, save_file = 'no-such-folder/reading.save' }\n";
    start_player();
    e2e::move_pointer(*window_, kQuietX, kQuietY);
    const e2e::Screenshot first = settled("1_first");
    const e2e::Screenshot second = dig("2_second");
    EXPECT_FALSE(second.pixels == first.pixels);
    EXPECT_FALSE(dig("3_third").pixels == second.pixels);
    const std::string report =
        "Cannot write the save file no-such-folder/reading.save.tmp: No such file or directory; the reading goes on "
        "unsaved\n";
    EXPECT_EQ(e2e::read_file(options_.stderr_file), report + report);
    EXPECT_EQ(e2e::close_with_escape(*player_, *window_), 0);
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
    ASSERT_TRUE(wait_for_panel(*window, "failing_play")) << "the panel never showed";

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
    ASSERT_TRUE(wait_for_panel(window, "fernhollow")) << "the panel never showed";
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

    // An ending offers the one choice "Begin again", which leads back to the
    // first passage: the loop ends when the screen is that passage again,
    // pixel for pixel.
    int passage = 1;
    std::optional<e2e::Screenshot> last;
    for (; passage < 150; ++passage) {
        e2e::click(window, kQuietX, kQuietY);
        std::this_thread::sleep_for(900ms);
        const e2e::Screenshot shot = screenshot("fernhollow_4_passage_" + std::to_string(passage));
        if (shot.pixels == first.pixels) break;
        const std::vector<float> offered = orange_bands(shot, window);
        ASSERT_FALSE(offered.empty()) << "a passage without choices";
        e2e::click(window, 700.0f, offered[static_cast<std::size_t>(passage) % offered.size()]);
        e2e::move_pointer(window, kQuietX, kQuietY);
        last = shot;
    }
    EXPECT_LT(passage, 150) << "no ending reached";
    ASSERT_TRUE(last);
    EXPECT_GT(count_in(*last, window, story_area, is_white_text), 0);
    EXPECT_EQ(orange_bands(*last, window).size(), 1u) << "an ending offers only \"Begin again\"";

    EXPECT_EQ(e2e::close_with_escape(player, window), 0);
    EXPECT_EQ(e2e::read_file(options.stderr_file), "");
}

}  // namespace

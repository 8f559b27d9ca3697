// The live preview under Xvfb, as an author uses it: a story's ink on disk
// played in the player's window, then edited while the window is open.
//
// The screen is read in camera units (1080 across a 1280-pixel window):
// story text is white on the dark panel, choices orange, the preview's
// error text a light red. Each test writes its story into a folder of its
// own and runs the preview from the staged tree (it only reads assets/).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/player_window.h"
#include "support/screenshot.h"
#include "support/text_colours.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kStage = FERNHOLLOW_STAGE_DIR;
const fs::path kOutput = FERNHOLLOW_E2E_OUTPUT_DIR;

// The error colour (255, 96, 80) over the panel: blue rises with red, far
// below it; white text never differs that much between red and green, and
// orange keeps its green above its blue.
bool is_red(e2e::Rgb colour) {
    return colour.r > 100 && colour.b > 35 && colour.r > colour.g + 60;
}

// What the text column (x 670 to 1070) shows above the sample paragraph at
// 500: for each screen row from the window's top, whether it holds white,
// orange or red.
struct Column {
    std::vector<bool> white, orange, red;

    bool any(const std::vector<bool>& rows, float top, float bottom) const {
        for (std::size_t y = 0; y < rows.size(); ++y) {
            const float camera_y = static_cast<float>(y) * 1080.0f / 1280.0f;
            if (camera_y >= top && camera_y < bottom && rows[y]) return true;
        }
        return false;
    }
    // Separate runs of rows with `rows` set: one per line of text.
    static int bands(const std::vector<bool>& rows) {
        int count = 0;
        for (std::size_t y = 0; y < rows.size(); ++y) {
            if (rows[y] && (y == 0 || !rows[y - 1])) ++count;
        }
        return count;
    }
};

Column read_column(const e2e::Screenshot& shot, const e2e::WindowPlace& window) {
    Column column;
    for (int y = window.screen_y(0.0f); y < window.screen_y(495.0f); ++y) {
        bool white = false, orange = false, red = false;
        for (int x = window.screen_x(670.0f); x < window.screen_x(1070.0f); ++x) {
            const e2e::Rgb colour = shot.at(x, y);
            white = white || e2e::is_white_text(colour);
            orange = orange || e2e::is_orange_text(colour);
            red = red || is_red(colour);
        }
        column.white.push_back(white);
        column.orange.push_back(orange);
        column.red.push_back(red);
    }
    return column;
}

// Lines are 16.8 units apart from top 10; a one-line paragraph is followed
// by a gap of a line, so its first choice starts at 43.6.
constexpr float kFirstLineTop = 10.0f;
constexpr float kSecondLineTop = 26.8f;
constexpr float kThirdLineTop = 43.6f;

// The road passage, short: one line, then its one choice.
const std::string kShortRoad = "== road ==\nOaks.\n+ [Rest] -> END\n";
// The road passage after the author's edit: the same place, a line long
// enough to take at least two lines of the column.
const std::string kLongRoad =
    "== road ==\n"
    "The road bends under old oaks whose roots have lifted the stones, and the lantern light goes thin and pale "
    "among the trunks as far as the eye can follow it.\n"
    "+ [Rest] -> END\n";
// A divert to a knot that does not exist: a compile error.
const std::string kBrokenRoad = "== road ==\nOaks.\n+ [Rest] -> nowhere\n";

// The main file: one line, two choices; "Walk on" leads to the road, in a
// file of its own, "Count" divides by a variable.
std::string main_story(int divisor) {
    return "INCLUDE road.ink\n"
           "VAR divisor = " +
           std::to_string(divisor) +
           "\n"
           "The lantern hangs in the hollow.\n"
           "* [Walk on] -> road\n"
           "* [Count] -> count\n"
           "== count ==\n"
           "Ten lanterns make {10 / divisor} pairs.\n"
           "+ [Rest] -> END\n";
}

void write_file(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

class Preview : public testing::Test {
protected:
    void SetUp() override {
        name_ = std::string("preview_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = kOutput / name_;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        write_file(folder_ / "main.ink", main_story(5));
        write_file(folder_ / "road.ink", kShortRoad);
    }

    void start(const std::vector<std::string>& extra_arguments = {}) {
        std::vector<std::string> arguments{(kStage / "fernhollow-preview").string(), (folder_ / "main.ink").string()};
        arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
        preview_.emplace(arguments,
                         e2e::ChildOptions{kStage, kOutput / (name_ + ".stdout"), kOutput / (name_ + ".stderr"), {}});
        window_ = e2e::find_player_window();
        ASSERT_TRUE(window_) << "no window appeared";
        // The pointer low in the panel, away from every choice.
        e2e::move_pointer(*window_, 1000.0f, 590.0f);
    }

    Column column(const std::string& step, e2e::PngCopy copy = e2e::PngCopy::yes) const {
        std::optional<e2e::Screenshot> shot = e2e::capture_screen(kOutput / (name_ + "_" + step + ".png"), copy);
        if (!shot) throw std::runtime_error("no screenshot " + step);
        return read_column(*shot, *window_);
    }

    // Screenshots until `shows` holds for the column; the time from the call
    // to the end of the capture that showed it (an upper bound of when the
    // window showed it), or nothing after `limit`. The screenshot that
    // showed it is then kept as a PNG too.
    template <typename Condition>
    std::optional<std::chrono::milliseconds> wait_until(Condition shows, const std::string& step,
                                                        std::chrono::milliseconds limit) const {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < limit) {
            const bool shown = shows(column(step, e2e::PngCopy::no));
            const auto captured = std::chrono::steady_clock::now();
            if (shown) {
                column(step);
                return std::chrono::duration_cast<std::chrono::milliseconds>(captured - start);
            }
        }
        return std::nullopt;
    }

    // Waits for a passage with `choices` choices all in, then presses `key`.
    void choose_when_offered(int choices, const std::string& key, const std::string& step) {
        e2e::press_key(*window_, "space");  // completes the reveal
        ASSERT_TRUE(wait_until([&](const Column& c) { return Column::bands(c.orange) == choices; }, step, 10s))
            << "the passage never offered " << choices << " choices";
        // The last choice shows from about a third of its fade; a key takes
        // it only past half, 200 ms of fade at most from there.
        std::this_thread::sleep_for(300ms);
        e2e::press_key(*window_, key);
    }

    std::string error_output() const { return e2e::read_file(kOutput / (name_ + ".stderr")); }

    std::string name_;
    fs::path folder_;
    std::optional<e2e::ChildProcess> preview_;
    std::optional<e2e::WindowPlace> window_;
};

// A passage of one short line (as kShortRoad's road) and its one choice;
// 30 leaves room for the descenders of the first line.
bool shows_one_line_passage(const Column& c) {
    return c.any(c.white, kFirstLineTop, kSecondLineTop) && !c.any(c.white, 30.0f, 495.0f) &&
           Column::bands(c.orange) == 1 && !c.any(c.red, 0.0f, 495.0f);
}

// The road passage as kLongRoad shows it: a second line of text, and still
// the passage's one choice below the text.
bool shows_long_road(const Column& c) {
    return c.any(c.white, kSecondLineTop, kThirdLineTop) && Column::bands(c.orange) == 1 &&
           !c.any(c.orange, 0.0f, kThirdLineTop + 16.8f) && !c.any(c.red, 0.0f, 495.0f);
}

// The error panel: its red heading on the first line and no choices (the
// quoted source line is grey, which reads as white here).
bool shows_an_error(const Column& c) {
    return c.any(c.red, kFirstLineTop, kSecondLineTop) && Column::bands(c.orange) == 0;
}

TEST_F(Preview, AnEditShowsAtTheSamePlaceWithinASecondAndRewindStillWorks) {
    start();
    choose_when_offered(2, "1", "first_passage");
    ASSERT_TRUE(wait_until(shows_one_line_passage, "road", 15s)) << "the first choice did not lead to the road";

    write_file(folder_ / "road.ink", kLongRoad);
    const std::optional<std::chrono::milliseconds> took = wait_until(shows_long_road, "edited", 10s);
    ASSERT_TRUE(took) << "the edited road never showed";
    RecordProperty("edit_shown_after_ms", static_cast<int>(took->count()));
    EXPECT_LT(took->count(), 1000) << "the edit took " << took->count() << " ms to show";

    // The replayed reading goes back to its first passage and its two choices.
    e2e::press_key(*window_, "BackSpace");
    EXPECT_TRUE(wait_until([](const Column& c) { return Column::bands(c.orange) == 2; }, "rewound", 10s));
}

TEST_F(Preview, ACompileErrorShowsInThePanelUntilAFixIsSaved) {
    start();
    choose_when_offered(2, "1", "first_passage");
    ASSERT_TRUE(wait_until(shows_one_line_passage, "road", 15s));

    write_file(folder_ / "road.ink", kBrokenRoad);
    EXPECT_TRUE(wait_until(shows_an_error, "broken", 10s)) << "the error never showed in the panel";
    EXPECT_NE(error_output().find("road.ink:3:13: error: there is no knot, stitch or label named 'nowhere'"),
              std::string::npos)
        << error_output();
    EXPECT_FALSE(preview_->wait_for_exit(0ms)) << "the preview closed on the error";

    write_file(folder_ / "road.ink", kLongRoad);
    EXPECT_TRUE(wait_until(shows_long_road, "fixed", 10s)) << "the fix did not return to the road";
}

TEST_F(Preview, ARuntimeErrorShowsInThePanelAndTheFixPlaysOnFromTheChoice) {
    write_file(folder_ / "main.ink", main_story(0));
    start();
    choose_when_offered(2, "2", "first_passage");
    EXPECT_TRUE(wait_until(shows_an_error, "divided", 15s)) << "the division by zero never showed in the panel";
    EXPECT_FALSE(preview_->wait_for_exit(0ms)) << "the preview closed on the error";
    // The error names its ink line: the division's sign in "{10 / divisor}".
    EXPECT_NE(error_output().find("main.ink:7:23: error: Division by zero"), std::string::npos) << error_output();

    // A save caught half written, without the choice, stops the replay at
    // the first passage; the author's choices are kept all the same.
    // (Its passage has a second line, so that it cannot pass for the one
    // after the choice.)
    std::string half_written = main_story(5);
    half_written.erase(half_written.find("* [Count]"));
    half_written.insert(half_written.find("* [Walk on]"),
                        "It is late, the road is long, and the lanterns along it are few and far apart.\n");
    write_file(folder_ / "main.ink", half_written);
    EXPECT_TRUE(wait_until(
        [](const Column& c) { return c.any(c.white, kSecondLineTop, kThirdLineTop) && Column::bands(c.orange) == 1; },
        "half_written", 10s))
        << "the half-written story did not show its passage";

    // With a divisor the choice that failed is taken again: its passage, one
    // line and one choice, shows.
    write_file(folder_ / "main.ink", main_story(5));
    EXPECT_TRUE(wait_until(shows_one_line_passage, "fixed", 10s)) << "the fix did not show the passage after the choice";
    // Once the choices have slid in it is still so: the first passage, with
    // its second choice still faint, could pass for it for a moment.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(shows_one_line_passage(column("fixed_settled"))) << "the fix went back to the first passage";
}

TEST_F(Preview, KnotOptionStartsThereAndAMissingKnotIsAnError) {
    start({"--knot", "road"});
    EXPECT_TRUE(wait_until(shows_one_line_passage, "at_the_knot", 15s)) << "the preview did not start at the road";
    preview_.reset();

    start({"--knot", "river"});
    EXPECT_TRUE(wait_until(shows_an_error, "no_such_knot", 15s));
    EXPECT_NE(error_output().find("error: the story has no knot named \"river\""), std::string::npos) << error_output();
}

}  // namespace

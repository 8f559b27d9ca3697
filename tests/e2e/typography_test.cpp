// How the real player sets text, read from screenshots on the test's own Xvfb
// display: the gap after every story paragraph, whatever the length of its
// last line, and the typographic quotes and dashes drawn as themselves.
//
// The screen is read in pixels of the 1280-pixel-wide window (1080 camera
// units across: a line of 16.8 units is 19.9 pixels). White story text is
// told from the dark panel and from the orange choices by its grey level.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/player_window.h"
#include "support/screenshot.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kStage = FERNHOLLOW_STAGE_DIR;
const fs::path kOutput = FERNHOLLOW_E2E_OUTPUT_DIR;
const e2e::Rgb kPanel{20, 20, 20};
constexpr float kPixelsPerUnit = 1280.0f / 1080.0f;
constexpr float kLinePixels = 16.800001f * kPixelsPerUnit;  // 19.91

// Grey clearly lighter than the panel: white text at any coverage, and not
// orange, whose blue stays at the panel's.
bool is_white_text(e2e::Rgb colour) {
    return colour.b > 60 && colour.r - colour.b < 20;
}

// The rows of the screen (pixels) from camera y `top` to `bottom` that hold
// white text anywhere in the text column.
std::vector<int> white_rows(const e2e::Screenshot& shot, const e2e::WindowPlace& window, float top, float bottom) {
    std::vector<int> rows;
    for (int y = window.screen_y(top); y < window.screen_y(bottom); ++y) {
        for (int x = window.screen_x(670.0f); x < window.screen_x(1075.0f); ++x) {
            if (is_white_text(shot.at(x, y))) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// The player on a story of its own, its first passage fully revealed by a
// click low in the panel, where no choice is.
class Typography : public testing::Test {
protected:
    void start(const std::string& name, const std::vector<view_test::Passage>& passages) {
        fs::create_directories(kOutput);
        const fs::path stage = e2e::copy_of_stage(kStage, kOutput, name);
        e2e::write_story(stage / "assets", passages);
        const e2e::ChildOptions options{stage, kOutput / (name + ".stdout"), kOutput / (name + ".stderr"), {}};
        player_.emplace(std::vector<std::string>{(stage / "fernhollow").string()}, options);
        window_ = e2e::find_player_window();
        ASSERT_TRUE(window_) << "no window appeared";
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            const std::optional<e2e::Screenshot> shot = e2e::capture_screen(kOutput / (name + "_waiting.png"));
            shown = shot && shot->at(window_->x + 1000, window_->y + 700) == kPanel;
        }
        ASSERT_TRUE(shown) << "the panel never showed";
        e2e::click(*window_, 1000.0f, 590.0f);
        std::this_thread::sleep_for(600ms);  // the choices slide in over 200 ms each
        std::optional<e2e::Screenshot> shot = e2e::capture_screen(kOutput / (name + ".png"));
        ASSERT_TRUE(shot) << "no screenshot";
        shot_ = std::move(*shot);
    }

    void TearDown() override {
        if (player_ && window_) {
            EXPECT_EQ(e2e::close_with_escape(*player_, *window_), 0);
        }
    }

    std::optional<e2e::ChildProcess> player_;
    std::optional<e2e::WindowPlace> window_;
    e2e::Screenshot shot_;
};

// Two lines, the second short: the typesetter leaves such a line unrecorded.
const std::string kShortEnding =
    "The lamps along the lane were lit one by one as the carter passed, and the dogs barked after him.";

TEST_F(Typography, EveryParagraphIsFollowedByTheSameOneLineGap) {
    start("paragraph_gaps", {{{kShortEnding, kShortEnding, kShortEnding}, {{"Walk on", -1}}}});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> rows = white_rows(shot_, *window_, 0.0f, 300.0f);
    ASSERT_FALSE(rows.empty()) << "no story text on screen";

    // Paragraph starts: the first text row, and every one after a blank run
    // taller than the space between two lines of one paragraph (about 5
    // pixels) but as tall as the gap of a line after a paragraph (about 25).
    std::vector<int> starts{rows.front()};
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i] - rows[i - 1] - 1 > 12) starts.push_back(rows[i]);
    }
    ASSERT_EQ(starts.size(), 3u) << "the paragraphs run together";
    // Each paragraph takes its two lines and a line of gap: tops 50.4 units
    // (59.7 pixels) apart, give or take the rounding to whole pixels.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_NEAR(static_cast<float>(starts[i] - starts[i - 1]), 3.0f * kLinePixels, 1.0f) << "paragraph " << i;
    }
}

// The height in pixels of each run of columns holding white text in the
// screen rows [top, bottom): one run per glyph when glyphs stand apart.
std::vector<int> glyph_heights(const e2e::Screenshot& shot, const e2e::WindowPlace& window, int top, int bottom) {
    std::vector<int> heights;
    int run_top = bottom;
    int run_bottom = -1;
    for (int x = window.screen_x(670.0f); x < window.screen_x(1075.0f); ++x) {
        bool inked = false;
        for (int y = top; y < bottom; ++y) {
            if (!is_white_text(shot.at(x, y))) continue;
            inked = true;
            run_top = std::min(run_top, y);
            run_bottom = std::max(run_bottom, y);
        }
        if (!inked && run_bottom >= 0) {
            heights.push_back(run_bottom - run_top + 1);
            run_top = bottom;
            run_bottom = -1;
        }
    }
    return heights;
}

TEST_F(Typography, CurlyQuotesDashesAndEllipsisAreNotQuestionMarks) {
    // Line 1: “ ” ‘ ’ – — … apart; line 2 question marks to compare with;
    // line 3 the characters in use, for people looking at the screenshot.
    start("curly_quotes",
          {{{"\xE2\x80\x9C \xE2\x80\x9D \xE2\x80\x98 \xE2\x80\x99 \xE2\x80\x93 \xE2\x80\x94 \xE2\x80\xA6", "? ? ?",
             "\xE2\x80\x9CIt\xE2\x80\x99s late,\xE2\x80\x9D she said \xE2\x80\x93 \xE2\x80\x98"
             "far too "
             "late\xE2\x80\x99 \xE2\x80\x94 and the door shut\xE2\x80\xA6 Caf\xC3\xA9 cr\xC3\xA8me."},
            {{"Go in", -1}}}});
    ASSERT_FALSE(HasFatalFailure());
    // Paragraph tops 10, 43.6 and 77.2 units, one line each.
    const int line_one = window_->screen_y(10.0f), line_two = window_->screen_y(43.6f);
    const int line_three = window_->screen_y(77.2f);
    const std::vector<int> marks = glyph_heights(shot_, *window_, line_one, line_two);
    const std::vector<int> questions = glyph_heights(shot_, *window_, line_two, line_three);
    ASSERT_EQ(questions.size(), 3u);
    ASSERT_GE(marks.size(), 7u) << "seven characters drawn";
    const int question_height = *std::min_element(questions.begin(), questions.end());
    // Quotes sit high, dashes are thin, the ellipsis low: none is as tall as "?".
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_LT(marks[i] * 5, question_height * 3)
            << "mark " << i << " is " << marks[i] << " pixels tall, a \"?\" " << question_height;
    }
}

}  // namespace

// The frame's decisions, recorded through a canvas that draws nothing: where
// paragraphs and choices go, their colours and reveal counts, what a click
// does and what cursor results. Stories come from the story-file writer and
// are typeset with a font whose letters are all 7 wide at size 14, so a
// line of the 400-wide column holds ten five-letter words (350 of letters
// and 9 gaps of 4.6666665: 392).
#include "app/frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/sample_paragraph.h"
#include "support/TestFont.h"
#include "support/view_story.h"

namespace {

using view_test::Passage;

std::string words(const char* word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + std::string(word);
    return text;
}

// Story lines of one line (no line record: height 16.800001) and of exactly
// two full lines (two records: 33.600002); a first choice of one full line
// and a short unrecorded second line (two lines drawn: 33.600002) and a
// one-line second choice.
const std::vector<Passage> kPassages{
    {{"Dusk.", words("amber", 20)}, {{words("mossy", 15), 2}, {"Stay", 1}}},
    {{"Morning."}, {{"Rise", -1}, {"Sleep", -1}, {"Sing", -1}}},
    {{"Wrong way."}, {}},
};

struct Drawn {
    std::string text;
    Vector2 position;
    Color colour;
    Vector2 size;
    int shown;  // reveal count of the section it was drawn in
};

class DiscardedPieces final : public PieceSink {
public:
    void piece(const std::string&, Vector2) override {}
};

// Keeps what the last frame drew.
class RecordingCanvas final : public app::FrameCanvas {
public:
    void begin(const app::CameraSpace&, Color background) override {
        *this = RecordingCanvas{};
        this->background = background;
    }
    void rectangle(Rectangle area, Color colour) override {
        rectangles.push_back(area);
        rectangle_colours.push_back(colour);
    }
    void begin_text(int shown_characters) override {
        shown = shown_characters;
        sections.push_back(shown_characters);
    }
    void end_text() override { shown = -1; }
    Vector2 paragraph(const Paragraph& paragraph, Vector2 position, Color colour) override {
        DiscardedPieces pieces;
        const Vector2 size = paragraph.place(position, app::kLineWidth, app::kFontSize, app::kLineHeight, pieces);
        drawn.push_back(Drawn{paragraph.text, position, colour, size, shown});
        return size;
    }
    void end() override { ended = true; }
    void cursor(int shape) override { cursor_shape = shape; }

    // The draws of the sample paragraph, and of everything else.
    std::vector<Drawn> samples() const { return select(true); }
    std::vector<Drawn> others() const { return select(false); }

    Color background{};
    std::vector<Rectangle> rectangles;
    std::vector<Color> rectangle_colours;
    std::vector<int> sections;
    std::vector<Drawn> drawn;
    int shown = -1;
    bool ended = false;
    int cursor_shape = -1;

private:
    std::vector<Drawn> select(bool sample) const {
        std::vector<Drawn> result;
        for (const Drawn& draw : drawn) {
            if ((draw.text == app::kSampleSentence) == sample) result.push_back(draw);
        }
        return result;
    }
};

// A view on a story with the frame's canvas, driven one frame at a time.
struct FrameRig {
    explicit FrameRig(const std::vector<Passage>& passages = kPassages)
        : story_(view_test::load_story(passages)),
          view_(*story_, typeset::testing::make_plain_font(), "no-such-dictionary.dic", 400.0f, 14.0f),
          sample_(app::make_sample_paragraph(view_.typesetter(), 400.0f, 14.0f)) {}

    // One frame with `frame_time` seconds, the mouse at (x, y) in camera units.
    void frame(float frame_time, float x, float y, bool pressed) {
        app::run_frame(canvas_, space_, view_, sample_, app::FrameInput{frame_time, Vector2{x, y}, pressed});
    }
    // One frame with the mouse outside the panel and `keys` pressed.
    void frame(float frame_time, const app::FrameInput& keys) {
        app::FrameInput input = keys;
        input.frame_time = frame_time;
        input.mouse = Vector2{0.0f, 0.0f};
        app::run_frame(canvas_, space_, view_, sample_, input);
    }

    app::CameraSpace space_ = app::make_camera_space(app::Resolution{1280, 720});  // 607.5 high
    std::unique_ptr<ink::runtime::internal::story_impl> story_;
    StoryView view_;
    Paragraph sample_;
    RecordingCanvas canvas_;
};

class Frame : public testing::Test, public FrameRig {
protected:
    explicit Frame(const std::vector<Passage>& passages = kPassages) : FrameRig(passages) {}
};

TEST_F(Frame, FirstFrameLaysOutPanelStoryChoicesAndSample) {
    frame(0.0f, 0.0f, 0.0f, false);

    EXPECT_TRUE(canvas_.ended);
    EXPECT_EQ(canvas_.background.a, 255);
    EXPECT_EQ(canvas_.background.r + canvas_.background.g + canvas_.background.b, 0);
    ASSERT_EQ(canvas_.rectangles.size(), 1u);
    EXPECT_EQ(canvas_.rectangles[0].x, 660.0f);
    EXPECT_EQ(canvas_.rectangles[0].y, 0.0f);
    EXPECT_EQ(canvas_.rectangles[0].width, 420.0f);
    EXPECT_EQ(canvas_.rectangles[0].height, 607.5f);
    EXPECT_EQ(canvas_.rectangle_colours[0].r, 20);

    // One section for the story, then per choice one for it and one for the sample.
    EXPECT_EQ(canvas_.sections, (std::vector<int>{0, 100000, 100000, 100000, 100000}));

    const std::vector<Drawn> drawn = canvas_.others();
    ASSERT_EQ(drawn.size(), 4u);
    struct Expected {
        float x, top, height;
        unsigned char green, alpha;
        int shown;
    };
    // Tops: 10; 16.800001 + 16.800001 + 10; then + 33.600002 + 16.800001 for the first choice;
    // the second choice sits below both lines of the first.
    const Expected expected[] = {{670.0f, 10.0f, 16.800001f, 255, 255, 0},
                                 {670.0f, 43.600002f, 33.600002f, 255, 255, 0},
                                 {685.0f, 94.0f, 33.600002f, 161, 0, 100000},
                                 {685.0f, 127.6f, 16.800001f, 161, 0, 100000}};
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(drawn[i].text);
        EXPECT_FLOAT_EQ(drawn[i].position.x, expected[i].x);
        EXPECT_FLOAT_EQ(drawn[i].position.y, expected[i].top);
        EXPECT_FLOAT_EQ(drawn[i].size.y, expected[i].height);
        EXPECT_EQ(drawn[i].colour.g, expected[i].green);
        EXPECT_EQ(drawn[i].colour.a, expected[i].alpha);
        EXPECT_EQ(drawn[i].shown, expected[i].shown);
    }

    const std::vector<Drawn> samples = canvas_.samples();
    ASSERT_EQ(samples.size(), 2u);  // once after each choice
    for (const Drawn& sample : samples) {
        EXPECT_EQ(sample.position.x, 670.0f);
        EXPECT_EQ(sample.position.y, 500.0f);
        EXPECT_EQ(sample.shown, 100000);
        EXPECT_EQ(sample.colour.g, 255);
    }
    EXPECT_EQ(canvas_.cursor_shape, MOUSE_CURSOR_DEFAULT);
}

TEST_F(Frame, ClickInThePanelCompletesTheRevealAndChoicesMoveByThatFrameOnly) {
    // "Dusk." and twenty "amber": 5 + 100 bytes, so the reveal ends at 106.
    frame(0.05f, 1000.0f, 550.0f, true);
    EXPECT_EQ(view_.reveal().progress(), 1.0f);
    EXPECT_EQ(canvas_.sections.front(), 106);
    // 50 ms of the first choice's 200: progress 0.25.
    const Drawn first_choice = canvas_.others()[2];
    EXPECT_FLOAT_EQ(first_choice.position.x, 679.25977f);
    EXPECT_EQ(first_choice.colour.a, 63);

    frame(0.1f, 1000.0f, 550.0f, false);  // 150 ms: 0.75
    EXPECT_FLOAT_EQ(canvas_.others()[2].position.x, 671.14178f);
    EXPECT_EQ(canvas_.others()[2].colour.a, 191);
}

TEST_F(Frame, OnlyAClickInsideThePanelCompletesTheReveal) {
    struct Case {
        float x, y;
        bool pressed;
        bool completes;
    };
    // The panel spans x 660 to 1080 and y 0 to 607.5, its far edges excluded.
    const Case cases[] = {{659.9f, 300.0f, true, false},  {660.0f, 300.0f, true, true},  {1079.9f, 300.0f, true, true},
                          {1080.0f, 300.0f, true, false}, {900.0f, 607.4f, true, true},  {900.0f, 607.5f, true, false},
                          {900.0f, 0.0f, true, true},     {900.0f, 300.0f, false, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "(" << test.x << ", " << test.y << ") pressed " << test.pressed);
        view_.reveal().seek(0.0f, TweenNotify::no);  // revealing again
        frame(0.0f, test.x, test.y, test.pressed);
        EXPECT_EQ(view_.reveal().progress() == 1.0f, test.completes);
    }
}

TEST_F(Frame, ChoiceAtHalfProgressIsNotYetHoverable) {
    frame(0.0f, 1000.0f, 550.0f, true);  // completes the reveal; the choices stay at 0
    // The first choice's second line: below its top 94 by more than one line.
    frame(0.1f, 690.0f, 119.0f, true);  // progress exactly 0.5
    EXPECT_EQ(canvas_.cursor_shape, MOUSE_CURSOR_DEFAULT);
    EXPECT_EQ(view_.paragraphs().size(), 2u);  // nothing chosen

    frame(0.001f, 690.0f, 119.0f, false);  // 0.505
    EXPECT_EQ(canvas_.cursor_shape, MOUSE_CURSOR_POINTING_HAND);

    frame(0.001f, 400.0f, 119.0f, false);  // away from every choice
    EXPECT_EQ(canvas_.cursor_shape, MOUSE_CURSOR_DEFAULT);
}

TEST_F(Frame, ClickOnTheSecondLineOfAChoiceChoosesThatChoice) {
    frame(0.2f, 1000.0f, 550.0f, true);  // reveal complete, the first choice at 1
    frame(0.0f, 690.0f, 119.0f, true);
    // The first choice leads to "Wrong way."; the second choice's passage is not shown.
    ASSERT_EQ(view_.paragraphs().size(), 1u);
    EXPECT_EQ(view_.paragraphs()[0].text, "Wrong way.\n");
}

TEST_F(Frame, ClickingTheSecondChoiceChoosesIndexOne) {
    frame(0.2f, 1000.0f, 550.0f, true);  // second choice: 200 of 350 ms, past half
    const Drawn second = canvas_.others()[3];
    frame(0.0f, second.position.x + 5.0f, second.position.y + 8.0f, true);

    ASSERT_EQ(view_.paragraphs().size(), 1u);
    EXPECT_EQ(view_.paragraphs()[0].text, "Morning.\n");
    EXPECT_EQ(view_.choices().size(), 3u);
    EXPECT_EQ(canvas_.cursor_shape, MOUSE_CURSOR_POINTING_HAND);
    // In the same frame the loop goes on at index 2 of the new choices, unseen.
    const std::vector<Drawn> drawn = canvas_.others();
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[4].text, "Sing");
    EXPECT_EQ(drawn[4].colour.a, 0);
    EXPECT_EQ(drawn[4].position.x, 685.0f);
    EXPECT_EQ(canvas_.samples().size(), 3u);
}

// Paragraphs whose last lines are short (fifteen five-letter words: one full
// line of ten, five more left unrecorded) and one that is a line of its own:
// each is followed by the same one-line gap.
class FrameWithShortLastLines : public Frame {
protected:
    FrameWithShortLastLines() : Frame({{{words("mossy", 15), words("amber", 15), "Dusk."}, {}}}) {}
};

TEST_F(FrameWithShortLastLines, EveryStoryParagraphIsFollowedByOneLineOfGap) {
    frame(0.0f, 0.0f, 0.0f, false);
    const std::vector<Drawn> drawn = canvas_.others();
    ASSERT_EQ(drawn.size(), 4u);  // the story ends there: "Begin again" follows
    // Tops: 10; 33.600002 + 16.800001 + 10; twice that gap and height, + 10;
    // then the choice, a line and a gap below the one-line paragraph.
    const float tops[] = {10.0f, 60.400003f, 110.800006f, 144.40001f};
    const float heights[] = {33.600002f, 33.600002f, 16.800001f, 16.800001f};
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(drawn[i].text);
        EXPECT_FLOAT_EQ(drawn[i].position.y, tops[i]);
        EXPECT_FLOAT_EQ(drawn[i].size.y, heights[i]);
    }
}

app::FrameInput digit(int number) {
    app::FrameInput input;
    input.digit = number;
    return input;
}

app::FrameInput space() {
    app::FrameInput input;
    input.space_pressed = true;
    return input;
}

app::FrameInput enter() {
    app::FrameInput input;
    input.enter_pressed = true;
    return input;
}

TEST(FrameKeys, SpaceAndEnterCompleteTheRevealAsAClickInThePanelDoes) {
    for (const app::FrameInput& keys : {space(), enter()}) {
        FrameRig fresh;
        fresh.frame(0.05f, keys);
        EXPECT_EQ(fresh.view_.reveal().progress(), 1.0f);
        EXPECT_EQ(fresh.canvas_.sections.front(), 106);
        EXPECT_EQ(fresh.canvas_.others()[2].colour.a, 63);  // the choices moved by that frame only
        EXPECT_EQ(fresh.view_.paragraphs().size(), 2u);     // and nothing was chosen
    }
}

TEST(FrameKeys, ADigitTakesItsChoiceOnlyPastHalfItsProgress) {
    struct Case {
        int digit;
        float choices_time;  // seconds the choices have run
        const char* shown;   // the first paragraph afterwards
    };
    // The first choice takes 200 ms, the second 350 ms (a hold of 150, then 200).
    const Case cases[] = {{1, 0.2f, "Wrong way.\n"}, {2, 0.2f, "Morning.\n"},     {3, 0.5f, "Dusk.\n"},
                          {1, 0.1f, "Dusk.\n"},      {1, 0.101f, "Wrong way.\n"}, {2, 0.175f, "Dusk.\n"},
                          {2, 0.176f, "Morning.\n"}, {0, 0.5f, "Dusk.\n"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "digit " << test.digit << " after " << test.choices_time << " s");
        FrameRig fresh;
        fresh.frame(0.0f, space());
        fresh.frame(test.choices_time, app::FrameInput{});
        fresh.frame(0.0f, digit(test.digit));
        EXPECT_EQ(fresh.view_.paragraphs()[0].text, test.shown);
    }
}

TEST(FrameKeys, BackspaceShowsThePreviousPassageFullyRevealedWithItsChoicesComing) {
    FrameRig rig;
    rig.frame(0.0f, space());
    rig.frame(0.2f, digit(2));
    ASSERT_EQ(rig.view_.paragraphs()[0].text, "Morning.\n");

    app::FrameInput backspace;
    backspace.backspace_pressed = true;
    rig.frame(0.016f, backspace);
    EXPECT_EQ(rig.view_.paragraphs()[0].text, "Dusk.\n");
    EXPECT_EQ(rig.canvas_.sections.front(), 106);     // every glyph shown
    EXPECT_EQ(rig.canvas_.others()[2].colour.a, 20);  // 16 ms of 200: the choices slide in from this frame

    rig.frame(0.016f, backspace);  // the first passage: nothing to go back to
    EXPECT_EQ(rig.view_.paragraphs()[0].text, "Dusk.\n");
    EXPECT_EQ(rig.canvas_.others()[2].colour.a, 40);  // 32 ms: still sliding in, not restarted
}

// A two-passage story played to its end: "Sleep" is taken by its digit.
struct EndRig : FrameRig {
    EndRig() : FrameRig({{{"Dusk."}, {{"Sleep", 1}}}, {{"The end."}, {}}}) {
        frame(0.0f, space());
        frame(0.2f, digit(1));
    }
};

class FrameAtTheEnd : public testing::Test, public EndRig {};

TEST_F(FrameAtTheEnd, OffersBeginAgainOnceTheLastPassageIsRevealed) {
    ASSERT_EQ(view_.paragraphs()[0].text, "The end.\n");
    frame(0.0f, 1000.0f, 550.0f, false);
    // "The" and "end.": 7 bytes, revealed to 8; then the choice and the sample paragraph.
    EXPECT_EQ(canvas_.sections, (std::vector<int>{0, 100000, 100000}));
    ASSERT_EQ(canvas_.others().size(), 2u);
    const Drawn begin_again = canvas_.others()[1];
    EXPECT_EQ(begin_again.text, "Begin again");
    EXPECT_FLOAT_EQ(begin_again.position.y, 10.0f + 16.800001f + 16.800001f);
    EXPECT_EQ(begin_again.colour.a, 0);  // still revealing: it has not started to slide in

    frame(0.0f, space());
    frame(0.2f, 1000.0f, 550.0f, false);
    EXPECT_EQ(canvas_.others()[1].colour.a, 255);
    EXPECT_EQ(canvas_.samples().size(), 1u);
}

TEST_F(FrameAtTheEnd, BeginAgainIsTakenByAClickByOneAndByEnter) {
    struct Case {
        const char* name;
        app::FrameInput input;
    };
    app::FrameInput click;
    click.mouse = Vector2{700.0f, 10.0f + 2 * 16.800001f + 8.0f};
    click.left_pressed = true;
    for (const Case& test : {Case{"click", click}, Case{"1", digit(1)}, Case{"Enter", enter()}}) {
        SCOPED_TRACE(test.name);
        EndRig fresh;
        fresh.frame(0.0f, space());
        fresh.frame(0.2f, app::FrameInput{});
        app::run_frame(fresh.canvas_, fresh.space_, fresh.view_, fresh.sample_, test.input);
        ASSERT_EQ(fresh.view_.paragraphs().size(), 1u);
        EXPECT_EQ(fresh.view_.paragraphs()[0].text, "Dusk.\n");
        EXPECT_FALSE(fresh.view_.ended());
        EXPECT_EQ(fresh.view_.reveal().progress(), 0.0f);
    }
}

TEST_F(FrameAtTheEnd, EnterDoesNotTakeAChoiceOfTheStory) {
    view_.begin_again();
    frame(0.0f, space());
    frame(0.2f, enter());
    EXPECT_EQ(view_.paragraphs()[0].text, "Dusk.\n");
}

}  // namespace

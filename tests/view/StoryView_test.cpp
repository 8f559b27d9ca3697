// The story view on small writer-made stories and a font whose letters are
// all 7 wide at size 14: what a passage turns into (paragraphs, choices,
// reveal and choice tweens) and how updates move the animations.
#include "view/StoryView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFont.h"
#include "support/ink_story.h"
#include "support/view_story.h"

namespace {

using view_test::Passage;

// No dictionary: no hyphenation, so every word is one fragment.
constexpr const char* kNoDictionary = "no-such-dictionary.dic";

struct ViewOnStory {
    explicit ViewOnStory(const std::vector<Passage>& passages, const std::string& first_knot = "Fall")
        : story(view_test::load_story(passages, first_knot)),
          view(*story, typeset::testing::make_plain_font(), kNoDictionary, 400.0f, 14.0f) {}

    std::unique_ptr<ink::runtime::internal::story_impl> story;
    StoryView view;
};

// Copies the texts into plain strings, so one EXPECT_EQ checks count, order and content together
// and prints both sides when they differ.
std::vector<std::string> texts_of(const std::vector<Paragraph>& paragraphs) {
    std::vector<std::string> texts;
    for (const Paragraph& paragraph : paragraphs) texts.push_back(paragraph.text);
    return texts;
}

// The runner may hand out an empty line where a passage has no text (before
// its choices, or at an end right after a choice): nothing to show either way.
bool no_words(const std::vector<Paragraph>& paragraphs) {
    // Fragments decide, not the text, so a paragraph that holds only a line end still counts as
    // having no words. An empty list passes too.
    for (const Paragraph& paragraph : paragraphs) {
        if (!paragraph.layout.fragments.empty()) return false;
    }
    return true;
}

TEST(StoryView, StartsAtFallWithTheConstants) {
    ViewOnStory fixture({{{"Leaves drift down."}, {}}});
    const StoryView& view = fixture.view;
    EXPECT_EQ(view.reveal_speed(), 30.0f);
    EXPECT_EQ(view.choice_fade(), 0.2f);
    EXPECT_EQ(view.choice_stagger(), 0.15f);
    EXPECT_EQ(view.line_width(), 400.0f);
    EXPECT_EQ(view.font_size(), 14.0f);
    // The line as received, line end included.
    EXPECT_EQ(texts_of(view.paragraphs()), std::vector<std::string>{"Leaves drift down.\n"});
    // The story ends there: the one choice is the view's own.
    EXPECT_TRUE(view.ended());
    EXPECT_EQ(texts_of(view.choices()), std::vector<std::string>{"Begin again"});
    EXPECT_EQ(view.choice_tweens().size(), 1u);
}

// The only knot is "Spring", so the lookup of "Fall" finds nothing and the runner stays in the
// root container, which prints its one line and ends. A missing knot is therefore not an error for
// the view.
TEST(StoryView, WithoutAKnotNamedFallTheStoryRunsFromItsStart) {
    ViewOnStory fixture({{{"Leaves drift down."}, {}}}, "Spring");
    EXPECT_EQ(texts_of(fixture.view.paragraphs()), std::vector<std::string>{"Wrong start\n"});
}

TEST(StoryView, RevealCountsTheWordCharactersOfThePassage) {
    // 4 + 4 + 6 + 4 + 3 + 5 + 3 + 7 = 36 characters of words.
    ViewOnStory fixture({{{"Rain fell softly over the quiet old hollow."}, {}}});
    const Tween<std::int32_t>& reveal = fixture.view.reveal();
    ASSERT_EQ(reveal.points().size(), 2u);
    EXPECT_EQ(reveal.points()[0].value, 0);
    EXPECT_EQ(reveal.points()[1].value, 37);
    EXPECT_EQ(reveal.total(), 1200u);  // roundf(36 / 30 * 1000)
    EXPECT_EQ(reveal.progress(), 0.0f);
    EXPECT_EQ(reveal.value(), 0);
}

TEST(StoryView, RevealCountsCharactersNotBytes) {
    // “It’s late,” she said — … : the words hold 4 + 6 + 3 + 5 + 1 + 1 = 20
    // characters (in 34 bytes), so 0 to 21 over roundf(20 / 30 * 1000) ms.
    ViewOnStory fixture({{{"\xE2\x80\x9CIt\xE2\x80\x99s late,\xE2\x80\x9D she said \xE2\x80\x94 \xE2\x80\xA6"}, {}}});
    const Tween<std::int32_t>& reveal = fixture.view.reveal();
    EXPECT_EQ(reveal.points()[1].value, 21);
    EXPECT_EQ(reveal.total(), 667u);
}

// One tween covers the three paragraphs, so the extra one is added once for the passage and not
// once per line. The leading and doubled spaces in the second line add nothing to the count.
TEST(StoryView, RevealRunsAcrossAllLinesOfThePassage) {
    // 3 + 4, 6 + 2 + 4 and 5 bytes: 24, so 0 to 25 over roundf(800) ms.
    ViewOnStory fixture({{{"Two owls", "   called to  each", "other"}, {}}});
    const StoryView& view = fixture.view;
    EXPECT_EQ(view.paragraphs().size(), 3u);
    EXPECT_EQ(view.reveal().points()[1].value, 25);
    EXPECT_EQ(view.reveal().total(), 800u);
}

TEST(StoryView, ChoicesGetStaggeredTweens) {
    ViewOnStory fixture({{{"A fork in the path."}, {{"Left", -1}, {"Right", -1}, {"Back", -1}}}});
    const StoryView& view = fixture.view;
    EXPECT_EQ(texts_of(view.choices()), (std::vector<std::string>{"Left", "Right", "Back"}));
    ASSERT_EQ(view.choice_tweens().size(), 3u);
    // Choice i holds for i * 150 ms and then fades in for 200 ms, so the third takes 300 + 200 =
    // 500.
    const std::uint32_t totals[] = {200, 350, 500};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Tween<float>& tween = view.choice_tweens()[i];
        EXPECT_EQ(tween.total(), totals[i]);
        ASSERT_EQ(tween.points().size(), 3u);
        // For the first choice this is 0: it has the same three keyframes as the others, with a
        // hold of no length.
        EXPECT_EQ(tween.points()[0].duration, totals[i] - 200);  // the hold at 0
        EXPECT_EQ(tween.points()[1].value, 0.0f);
        EXPECT_EQ(tween.points()[2].value, 1.0f);
        EXPECT_EQ(tween.progress(), 0.0f);
    }
}

TEST(StoryView, ChoiceTweensMoveOnlyAfterTheRevealCompleted) {
    // "Dusk." is 5 bytes: 0 to 6 over roundf(166.66667) = 167 ms.
    ViewOnStory fixture({{{"Dusk."}, {{"Stay", -1}, {"Go", -1}, {"Sleep", -1}}}});
    StoryView& view = fixture.view;
    ASSERT_EQ(view.reveal().total(), 167u);

    view.update(0.1f);  // 100 ms of 167
    EXPECT_FLOAT_EQ(view.reveal().progress(), 100.0f / 167.0f);
    // The two updates add up to 200 ms, 33 more than the reveal needs. The surplus is dropped and
    // not passed on to the choices, which is why they still stand at 0 below.
    view.update(0.1f);  // completes the reveal; the choices do not move yet
    EXPECT_EQ(view.reveal().progress(), 1.0f);
    EXPECT_EQ(view.reveal().value(), 6);
    for (const Tween<float>& tween : view.choice_tweens()) EXPECT_EQ(tween.progress(), 0.0f);

    // A sixtieth of a second is 16.67 ms, rounded to 17. Every choice takes the same step; the
    // stagger comes only from the different holds, so the same 17 ms is a smaller share of a
    // longer tween.
    view.update(1.0f / 60.0f);  // 17 ms for each choice
    EXPECT_FLOAT_EQ(view.choice_tweens()[0].progress(), 17.0f / 200.0f);
    EXPECT_FLOAT_EQ(view.choice_tweens()[1].progress(), 17.0f / 350.0f);
    EXPECT_FLOAT_EQ(view.choice_tweens()[2].progress(), 17.0f / 500.0f);
    EXPECT_EQ(view.reveal().value(), 6);
}

TEST(StoryView, FrameTimeRoundsToWholeMilliseconds) {
    struct Case {
        float frame_time;  // seconds
        float milliseconds;
    };
    // Halves round up, so 16.5 ms counts as 17 and 0.5 ms as 1. A frame of 0.4 ms rounds to 0 and
    // leaves the reveal where it was.
    for (const Case test : {Case{0.0165f, 17.0f}, Case{0.0164f, 16.0f}, Case{0.0005f, 1.0f}, Case{0.0004f, 0.0f}}) {
        SCOPED_TRACE(test.frame_time);
        // A new view for each case, because progress adds up over updates and each expectation is
        // measured from 0.
        ViewOnStory fixture({{{"Rain fell softly over the quiet old hollow."}, {}}});  // 1200 ms
        fixture.view.update(test.frame_time);
        EXPECT_FLOAT_EQ(fixture.view.reveal().progress(), test.milliseconds / 1200.0f);
    }
}

// With no bytes to count, the reveal goes from 0 to 1 in 0 ms. It still needs one update to
// finish, and the choices wait for the one after that, just as they do behind a reveal with a real
// duration.
TEST(StoryView, PassageWithoutTextRevealsAtOnce) {
    ViewOnStory fixture({{{}, {{"Listen", -1}}}});
    StoryView& view = fixture.view;
    EXPECT_TRUE(no_words(view.paragraphs()));
    EXPECT_EQ(view.reveal().points()[1].value, 1);
    EXPECT_EQ(view.reveal().total(), 0u);

    view.update(0.016f);
    EXPECT_EQ(view.reveal().progress(), 1.0f);
    EXPECT_EQ(view.reveal().value(), 1);
    EXPECT_EQ(view.choice_tweens()[0].progress(), 0.0f);
    view.update(0.016f);
    EXPECT_FLOAT_EQ(view.choice_tweens()[0].progress(), 16.0f / 200.0f);
}

TEST(StoryView, AfterAChoiceOnlyTheNewPassageIsShown) {
    ViewOnStory fixture({{{"The gate is shut.", "A bell hangs by it."}, {{"Ring", 1}, {"Leave", 2}}},
                         {{"Nobody comes."}, {{"Wait", -1}}},
                         {{"You walk away.", "The road is long."}, {}}});
    StoryView& view = fixture.view;
    view.runner().choose(1);
    view.advance();
    EXPECT_EQ(texts_of(view.paragraphs()), (std::vector<std::string>{"You walk away.\n", "The road is long.\n"}));
    EXPECT_EQ(texts_of(view.choices()), std::vector<std::string>{"Begin again"});
    EXPECT_EQ(view.reveal().points()[1].value, 27);  // 3 + 4 + 5 and 3 + 4 + 2 + 5 bytes, plus one
    EXPECT_EQ(view.reveal().progress(), 0.0f);
}

TEST(StoryView, EndOfStoryRightAfterAChoiceLeavesThePanelEmpty) {
    ViewOnStory fixture({{{"Last light."}, {{"Close your eyes", -1}}}});
    StoryView& view = fixture.view;
    view.runner().choose(0);
    view.advance();
    EXPECT_TRUE(no_words(view.paragraphs()));
    EXPECT_EQ(texts_of(view.choices()), std::vector<std::string>{"Begin again"});
    EXPECT_EQ(view.reveal().points()[1].value, 1);
}

// Digging counts gold in a global, visits of "Fall", turns and a random
// number; resting ends the story. Digging goes back to "Fall" by way of a
// knot of its own, since a knot that diverts to itself from inside is not
// entered again and would not count the visit.
constexpr const char* kGoldStory = R"(VAR gold = 0
== Fall ==
Gold {gold}, visit {Fall}, turn {TURNS()}, luck {RANDOM(1, 1000000)}.
~ gold = gold + 1
+ [Dig] -> Dig
+ [Rest] -> Rest
== Dig ==
-> Fall
== Rest ==
You rest with {gold} gold.
-> END
)";

struct ViewOnInk {
    explicit ViewOnInk(const char* source)
        : story(view_test::compile_story(source)),
          view(*story, typeset::testing::make_plain_font(), kNoDictionary, 400.0f, 14.0f) {}

    std::unique_ptr<ink::runtime::internal::story_impl> story;
    StoryView view;
};

// The first line of the passage shown, without its luck: "Gold 1, visit 2, turn 1".
std::string counts_of(const StoryView& view) {
    const std::string line = view.paragraphs().at(0).text;
    return line.substr(0, line.find(", luck"));
}

TEST(StoryView, BeginAgainStartsANewReadingAtFallWithFreshGlobals) {
    ViewOnInk fixture(kGoldStory);
    StoryView& view = fixture.view;
    EXPECT_FALSE(view.ended());
    view.choose(0);
    EXPECT_EQ(counts_of(view), "Gold 1, visit 2, turn 1");
    view.choose(1);
    EXPECT_EQ(texts_of(view.paragraphs()), std::vector<std::string>{"You rest with 2 gold.\n"});
    ASSERT_TRUE(view.ended());
    view.update(1.0f);  // the reveal completes; "Begin again" then slides in like any choice
    EXPECT_EQ(view.choice_tweens()[0].progress(), 0.0f);
    view.update(0.2f);
    EXPECT_EQ(view.choice_tweens()[0].progress(), 1.0f);

    view.choose(0);
    EXPECT_FALSE(view.ended());
    EXPECT_EQ(counts_of(view), "Gold 0, visit 1, turn 0");
    EXPECT_EQ(texts_of(view.choices()), (std::vector<std::string>{"Dig", "Rest"}));
    EXPECT_EQ(view.reveal().progress(), 0.0f);
    EXPECT_FALSE(view.rewind()) << "a new reading has nothing to go back to";
}

// What the view shows of a passage: its lines and its choices.
struct Shown {
    std::vector<std::string> lines;
    std::vector<std::string> choices;
    bool operator==(const Shown&) const = default;
};

Shown shown(const StoryView& view) {
    return Shown{texts_of(view.paragraphs()), texts_of(view.choices())};
}

void expect_fully_revealed_with_choices_to_come(const StoryView& view) {
    EXPECT_EQ(view.reveal().progress(), 1.0f);
    EXPECT_EQ(view.reveal().value(), view.reveal().points().back().value);
    for (const Tween<float>& tween : view.choice_tweens()) EXPECT_EQ(tween.progress(), 0.0f);
}

TEST(StoryView, RewindShowsThePreviousPassageAndPlaysOnAsIfTheLaterChoicesNeverHappened) {
    ViewOnInk fixture(kGoldStory);
    StoryView& view = fixture.view;
    const Shown first = shown(view);
    view.choose(0);
    const Shown second = shown(view);
    view.choose(0);
    const Shown third = shown(view);
    view.choose(1);
    const Shown rest = shown(view);
    ASSERT_EQ(rest.lines, std::vector<std::string>{"You rest with 3 gold.\n"});

    // Back from the ending: the third passage again, as it was shown.
    ASSERT_TRUE(view.rewind());
    EXPECT_EQ(shown(view), third);
    EXPECT_FALSE(view.ended());
    expect_fully_revealed_with_choices_to_come(view);
    ASSERT_TRUE(view.rewind());
    EXPECT_EQ(shown(view), second);

    // Digging again gives the same gold, visits, turns and luck as the first time.
    view.choose(0);
    EXPECT_EQ(shown(view), third);
    view.update(1.0f);
    view.update(0.2f);
    EXPECT_EQ(view.choice_tweens()[0].progress(), 1.0f);

    ASSERT_TRUE(view.rewind());
    ASSERT_TRUE(view.rewind());
    EXPECT_EQ(shown(view), first);
    expect_fully_revealed_with_choices_to_come(view);
    EXPECT_FALSE(view.rewind());
    EXPECT_EQ(shown(view), first);

    view.choose(0);
    EXPECT_EQ(shown(view), second);
}

TEST(StoryView, EveryMoveOfTheReaderIsReportedOnceTheNewPassageIsIn) {
    ViewOnInk fixture(kGoldStory);
    StoryView& view = fixture.view;
    std::vector<std::string> reported;
    view.on_move([&reported](const StoryView& moved) { reported.push_back(counts_of(moved)); });
    view.choose(0);
    view.rewind();
    view.rewind();  // at the first passage: nothing happens, nothing is reported
    view.choose(1);
    view.choose(0);  // "Begin again"
    EXPECT_EQ(reported, (std::vector<std::string>{"Gold 1, visit 2, turn 1", "Gold 0, visit 1, turn 0",
                                                  "You rest with 1 gold.\n", "Gold 0, visit 1, turn 0"}));
}

TEST(StoryView, ResumeShowsTheSavedPassageAndContinuesFromIt) {
    ViewOnInk played(kGoldStory);
    played.view.choose(0);
    const fernhollow::saves::saved_game saved = played.view.reading_point();
    const Shown second = shown(played.view);
    played.view.choose(0);
    const Shown third = shown(played.view);

    ViewOnInk resumed(kGoldStory);
    resumed.view.resume({resumed.story->load_snapshot(saved.state), saved.passage});
    EXPECT_EQ(shown(resumed.view), second);
    expect_fully_revealed_with_choices_to_come(resumed.view);
    EXPECT_EQ(resumed.view.reading_point().passage, saved.passage);
    EXPECT_FALSE(resumed.view.rewind()) << "the saved passage is where the resumed reading starts";
    resumed.view.choose(0);
    EXPECT_EQ(shown(resumed.view), third);
}

TEST(StoryView, ChoicesTakenFollowChoosingRewindingAndBeginningAgain) {
    ViewOnInk fixture(kGoldStory);
    StoryView& view = fixture.view;
    EXPECT_TRUE(view.choices_taken().empty());
    view.choose(0);
    view.choose(0);
    EXPECT_EQ(view.choices_taken(), (std::vector<TakenChoice>{{0, "Dig"}, {0, "Dig"}}));
    view.rewind();
    view.choose(1);
    EXPECT_EQ(view.choices_taken(), (std::vector<TakenChoice>{{0, "Dig"}, {1, "Rest"}}));
    view.choose(0);  // "Begin again" is the view's own, not the story's
    EXPECT_TRUE(view.choices_taken().empty());
}

TEST(StoryView, AReadingStartsWhereItsStartPutsTheRunnerEveryTime) {
    const std::unique_ptr<ink::runtime::internal::story_impl> story = view_test::compile_story(kGoldStory);
    int starts = 0;
    StoryView view(*story, typeset::testing::make_plain_font(), kNoDictionary, 400.0f, 14.0f,
                   [&starts](ink::runtime::runner_interface& runner) {
                       ++starts;
                       ASSERT_TRUE(runner.move_to("Rest"));
                   });
    EXPECT_EQ(texts_of(view.paragraphs()), std::vector<std::string>{"You rest with 0 gold.\n"});
    ASSERT_TRUE(view.ended());
    view.choose(0);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(texts_of(view.paragraphs()), std::vector<std::string>{"You rest with 0 gold.\n"});
}

}  // namespace

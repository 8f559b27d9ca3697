// Lines, the look-ahead that decides where a line ends, tags at their levels,
// choices listed and taken, moving to a knot.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "runner_play.h"

namespace ink::test {
namespace {

using runtime::internal::name_hash;

// Each row pairs a small story with everything it should print, so one play and one comparison
// cover it. A new output rule can be tested by adding a row. The name is streamed into the failure
// message to tell the rows apart.
TEST(RunnerLines, WholeTranscripts) {
    struct example {
        const char* name;
        story_writer story;
        const char* expected;
    };
    example examples[] = {
        {"one line", story_of([](story_writer& w) { last_line(w, "Hello"); }), "Hello\n"},
        {"glue after a newline joins the lines", story_of([](story_writer& w) {
             // Here the glue comes after the newline and takes it back, so "A", newline, glue, "B"
             // prints as AB on one line. The runner therefore cannot treat a line as finished at
             // its newline: it must first look at what follows.
             line(w, "A");
             w.emit(Command::GLUE);
             last_line(w, "B");
         }),
         "AB\n"},
        {"a space printed after a value and before glue stays", story_of([](story_writer& w) {
             // Here the glue comes before the newline and cancels it. The pieces are "A ", 1, " "
             // and "B.", and the space after the number must survive, or the line would read "A
             // 1B.".
             text(w, "A ");
             w.emit(Command::START_EVAL);
             w.emit_int(1);
             w.emit(Command::OUTPUT);
             w.emit(Command::END_EVAL);
             text(w, " ");
             w.emit(Command::GLUE);
             w.emit(Command::NEWLINE);
             last_line(w, "B.");
         }),
         "A 1 B.\n"},
        {"two lines", story_of([](story_writer& w) {
             line(w, "A");
             last_line(w, "B");
         }),
         "A\nB\n"},
        {"repeated newlines print once", story_of([](story_writer& w) {
             // Three newlines follow A in a row, the one from line() and the two emitted here.
             // They must collapse into one, leaving no empty line before B.
             line(w, "A");
             w.emit(Command::NEWLINE);
             w.emit(Command::NEWLINE);
             last_line(w, "B");
         }),
         "A\nB\n"},
        {"a number and a bool print, int and void outside evaluation do not", story_of([](story_writer& w) {
             // The 5, the 1.5 and the void are emitted outside evaluation and leave no trace in
             // the output, while the bool emitted the same way prints as true. The 7 is pushed
             // before the last evaluation opens and is still on the stack when that evaluation
             // prints it.
             w.emit_int(5);
             w.emit_float(1.5f);
             w.emit(Command::VOID);
             text(w, "x");
             w.emit(Command::BOOL, 1u);
             push_int(w, 7);
             w.emit(Command::START_EVAL);
             print_and_end(w);
         }),
         "xtrue7\n"},
        {"content running out ends the story", story_of([](story_writer& w) { line(w, "A"); }), "A\n"},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so that a failing row does not keep the later ones from
    // running.
    for (example& e : examples) EXPECT_EQ(play(e.story), e.expected) << e.name;
}

// Prints RANDOM(1, `highest`) and ends the line.
void random_line(story_writer& w, std::int32_t highest) {
    // The lower bound is pushed first and the range includes both ends: with `highest` 6 the line
    // holds a number from 1 to 6. A call takes one number from the generator, which is what lets
    // the tests below tell a repeated draw from a single one.
    w.emit(Command::START_EVAL);
    w.emit_int(1);
    w.emit_int(highest);
    w.emit(Command::RANDOM);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    w.emit(Command::NEWLINE);
}

// Looking past a line's end runs the next line's draw, and that line runs it
// again once it is taken: each line must still see one draw. From seed 1 the
// generator's states are 1103527590, 377401575 and 662824084 (out of 2^31),
// so the draws are 1 + 6*s/2^31 = 4, then 1 + 100*s/2^31 = 18 and 31.
TEST(RunnerLines, EachLineDrawsItsRandomNumberOnce) {
    struct example {
        const char* name;
        std::uint32_t player_seed;
        bool story_seeds;
    };
    // The second row starts the player on 99, a different seed, so it gives the expected numbers
    // only if the story's own SEED replaces it.
    const example examples[] = {
        {"seeded by the player", 1, false},
        {"seeded by the story", 99, true},
    };
    for (const example& e : examples) {
        auto w = story_of([&](story_writer& w) {
            // This seeding has to run before the first random line. The POP removes the value SEED
            // leaves behind, so that nothing is left on the evaluation stack for the lines that
            // follow.
            if (e.story_seeds) {
                w.emit(Command::START_EVAL);
                w.emit_int(1);
                w.emit(Command::SEED);
                w.emit(Command::POP);
                w.emit(Command::END_EVAL);
            }
            // If looking past the first line used up a draw for good, the second line would be
            // computed from 662824084 instead of 377401575 and print 31 where 18 is expected. The
            // generator's state must go back together with the rest of the runner when the
            // look-ahead is undone.
            random_line(w, 6);
            random_line(w, 100);
            random_line(w, 100);
            w.emit(Command::END);
        });
        played_story played = load_played(w, e.player_seed);
        EXPECT_EQ(transcript(*played.handle), "4\n18\n31\n") << e.name;
    }
}

// A line holding only white space (what two false conditionals with a space
// between them leave) prints nothing and is no line: no empty line between
// A. and B., whichever form of taking lines is used.
TEST(RunnerLines, LineOfOnlyWhiteSpaceIsNoLine) {
    const char* const blanks[] = {" ", " \t "};
    for (const char* blank : blanks) {
        auto w = story_of([&](story_writer& w) {
            // The blank text has its own newline, so the runner meets two newlines with nothing
            // but white space between them. Dropping the space alone would not be enough: its
            // newline has to go too.
            line(w, "A.");
            line(w, blank);
            last_line(w, "B.");
        });
        EXPECT_EQ(play(w), "A.\nB.\n") << '"' << blank << '"';
        // The story is loaded afresh because play() has already run it to its end. Pulling lines
        // one by one checks something the joined transcript cannot: can_continue() must not
        // promise a line that then turns out to be blank.
        played_story played = load_played(w);
        std::vector<std::string> lines;
        while (played.handle->can_continue()) {
            // A new stream for every call keeps the entries apart, so an empty line would show up
            // as an extra element in the vector.
            std::ostringstream out;
            played.handle->getline(out);
            lines.push_back(out.str());
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"A.\n", "B.\n"})) << '"' << blank << '"';
    }
}

// Text after the last choice stays in the output when the passage stops, so
// its draw stands and the next draw, after choosing, moves on from it. From
// seed 1: 1 + 100*1103527590/2^31 = 52, then 1 + 100*377401575/2^31 = 18.
TEST(RunnerLines, DrawAfterTheLastChoiceStands) {
    story_writer w;
    auto go = w.make_label();
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    choice(w, "Go", go);
    // This draw runs after the choice is offered but before DONE, so its line belongs to the
    // passage and is printed ahead of the choice list. If the draw were undone when the passage
    // stops, the line after choosing would print 52 again; if it ran twice, that line would print
    // 31.
    random_line(w, 100);
    w.emit(Command::DONE);
    w.place(go);
    random_line(w, 100);
    w.emit(Command::END);
    w.end_container();
    EXPECT_EQ(play(w, {1}), "52\n?\n1: Go\n> 1\n18\n");
}

// can_continue() is asked before and after each line because the look-ahead must not affect its
// answer: after A there is still B to take, and after B the story has ended.
TEST(RunnerLines, LinesArePulledOneAtATime) {
    auto w = story_of([](story_writer& w) {
        line(w, "A");
        last_line(w, "B");
    });
    played_story played = load_played(w);
    auto& runner = *played.handle;
    EXPECT_TRUE(runner.can_continue());
    EXPECT_EQ(runner.getline(), "A\n");
    EXPECT_TRUE(runner.can_continue());
    EXPECT_EQ(runner.getline(), "B\n");
    EXPECT_FALSE(runner.can_continue());
    // Looking ahead needs a saved state to return to. Once the last line is taken, no such state
    // may remain.
    EXPECT_FALSE(played.runner().is_saved());
}

// The space at the end of "A " is trimmed before the newline, both when a single line is taken and
// when all are taken together. The second story is loaded separately because the first runner has
// already given out its first line.
TEST(RunnerLines, GetallAndAllocatedLines) {
    auto w = story_of([](story_writer& w) {
        line(w, "A ");
        last_line(w, "B");
    });
    played_story played = load_played(w);
    EXPECT_STREQ(played.handle->getline_alloc(), "A\n");
    played_story again = load_played(w);
    EXPECT_EQ(again.handle->getall(), "A\nB\n");
}

// A tag after a line's newline belongs to the next line; the first line's
// tags are global tags too.
TEST(RunnerLines, TagsAtTheirLevels) {
    auto w = story_of([](story_writer& w) {
        tag(w, "g");
        line(w, "A");
        tag(w, "t1");
        tag(w, "t2");
        line(w, "B");
        last_line(w, "C");
    });
    played_story played = load_played(w);
    auto& runner = *played.handle;
    EXPECT_EQ(runner.getline(), "A\n");
    // The tag stands before any text, so it is counted at two levels at once: for the line A and
    // for the whole story.
    ASSERT_EQ(runner.num_tags(), 1u);
    EXPECT_STREQ(runner.get_tag(0), "g");
    ASSERT_EQ(runner.num_global_tags(), 1u);
    EXPECT_STREQ(runner.get_global_tag(0), "g");
    EXPECT_EQ(runner.getline(), "B\n");
    ASSERT_EQ(runner.num_tags(), 2u);
    EXPECT_STREQ(runner.get_tag(0), "t1");
    EXPECT_STREQ(runner.get_tag(1), "t2");
    // Asking for a tag past the last one returns null instead of throwing, unlike get_choice(),
    // which throws for a position that is out of range.
    EXPECT_EQ(runner.get_tag(2), nullptr);
    EXPECT_EQ(runner.getline(), "C\n");
    // Line tags are replaced with every line, so the untagged C has none, while the global tag
    // stays for the whole story. No knot is entered here, so there is no knot tag to find.
    EXPECT_FALSE(runner.has_tags());
    EXPECT_TRUE(runner.has_global_tags());
    EXPECT_EQ(runner.get_global_tag(1), nullptr);
    EXPECT_EQ(runner.get_knot_tag(0), nullptr);
}

// Text between START_TAG and END_TAG goes into the tag and not into the line, which stays "A". The
// space at the end of "made " is trimmed. As the tag comes before the newline, it belongs to the
// line already begun.
TEST(RunnerLines, TagEvaluatedFromText) {
    auto w = story_of([](story_writer& w) {
        text(w, "A");
        w.emit(Command::START_TAG);
        text(w, "made ");
        w.emit(Command::END_TAG);
        newline_and_end(w);
    });
    played_story played = load_played(w);
    EXPECT_EQ(played.handle->getline(), "A\n");
    ASSERT_EQ(played.handle->num_tags(), 1u);
    EXPECT_STREQ(played.handle->get_tag(0), "made");
}

// Two knots, each starting with a tagged line: entering the second replaces
// the knot tags of the first; a knot whose first line has no tag leaves none.
TEST(RunnerLines, KnotTagsReplacedOnEnteringAKnot) {
    story_writer w;
    auto k1 = w.make_label(), k2 = w.make_label(), k3 = w.make_label();
    root_diverting_to(w, k1);
    const auto knot = CommandFlag::CONTAINER_MARKER_IS_KNOT | CommandFlag::CONTAINER_MARKER_TRACK_VISITS;
    w.place(k1);
    w.begin_container("k1", knot);
    tag(w, "one");
    line(w, "In one");
    line(w, "Still one");
    // The divert directly follows the newline of "Still one", so looking past that line already
    // enters k2 and meets its tag. The knot tag must nevertheless still read "one" when that line
    // is returned, as checked below.
    w.emit(Command::DIVERT, k2);
    w.end_container();
    w.place(k2);
    w.begin_container("k2", knot);
    tag(w, "two");
    line(w, "In two");
    w.emit(Command::DIVERT, k3);
    w.end_container();
    w.place(k3);
    w.begin_container("k3", knot);
    last_line(w, "In three");
    w.end_container();

    played_story played = load_played(w);
    auto& runner = *played.handle;
    EXPECT_EQ(runner.getline(), "In one\n");
    ASSERT_EQ(runner.num_knot_tags(), 1u);
    EXPECT_STREQ(runner.get_knot_tag(0), "one");
    EXPECT_STREQ(runner.get_tag(0), "one");
    EXPECT_EQ(runner.get_current_knot(), name_hash("k1"));
    EXPECT_EQ(runner.getline(), "Still one\n");
    // This line has no tag of its own: the line's tags are cleared while the knot's remain.
    EXPECT_FALSE(runner.has_tags());
    EXPECT_STREQ(runner.get_knot_tag(0), "one");
    EXPECT_EQ(runner.getline(), "In two\n");
    ASSERT_EQ(runner.num_knot_tags(), 1u);
    EXPECT_STREQ(runner.get_knot_tag(0), "two");
    EXPECT_EQ(runner.get_current_knot(), name_hash("k2"));
    EXPECT_EQ(runner.getline(), "In three\n");
    // k3 has no tags to put in place of "two", so entering it must clear the knot tags instead of
    // leaving the old ones.
    EXPECT_FALSE(runner.has_knot_tags());
    EXPECT_EQ(runner.get_current_knot(), name_hash("k3"));
}

// The tag is emitted between the two choices, so it goes to "Two" and not to "One" or to the line
// before them. Both targets finish with last_line(), which ends the story, so choosing the first
// does not run on into the second.
story_writer two_choices() {
    story_writer w;
    auto one = w.make_label(), two = w.make_label();
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    line(w, "Hello");
    choice(w, "One", one);
    tag(w, "second");
    choice(w, "Two", two);
    w.emit(Command::DONE);
    w.place(one);
    last_line(w, "Chose one");
    w.place(two);
    last_line(w, "Chose two");
    w.end_container();
    return w;
}

TEST(RunnerLines, ChoicesListedAndTaken) {
    // The picks given to play() count from 1, like the numbers in the printed list, whereas
    // runner.choose() further down counts from 0.
    EXPECT_EQ(play(two_choices(), {1}), "Hello\n?\n1: One\n2: Two\n> 1\nChose one\n");
    EXPECT_EQ(play(two_choices(), {2}), "Hello\n?\n1: One\n2: Two\n> 2\nChose two\n");

    played_story played = load_played(two_choices());
    auto& runner = *played.handle;
    EXPECT_EQ(runner.getline(), "Hello\n");
    EXPECT_FALSE(runner.can_continue());
    ASSERT_EQ(runner.num_choices(), 2u);
    // The position passed to get_choice() starts at 0, but the stored index is the number shown to
    // the player, one higher.
    EXPECT_EQ(runner.get_choice(0)->index, 1);
    EXPECT_EQ(runner.get_choice(1)->index, 2);
    EXPECT_EQ(runner.get_choice(0)->thread, runtime::internal::runner_impl::none);
    EXPECT_EQ(runner.get_choice_tag(*runner.get_choice(0), 0), nullptr);
    EXPECT_STREQ(runner.get_choice_tag(*runner.get_choice(1), 0), "second");
    EXPECT_THROW(runner.get_choice(2), std::runtime_error);
    EXPECT_EQ(played.globals().turn_count(), 0);
    try {
        // With two choices the valid arguments are 0 and 1. The refused call must leave the turn
        // count at 0; only a choice really taken counts as a turn.
        runner.choose(2);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Choice index out of range");
    }
    EXPECT_EQ(played.globals().turn_count(), 0);
    // Position 1 is the second choice, so "Chose two" follows.
    runner.choose(1);
    EXPECT_EQ(played.globals().turn_count(), 1);
    EXPECT_TRUE(runner.can_continue());
    EXPECT_EQ(runner.getline(), "Chose two\n");
    try {
        // The story has ended and offers nothing, which is reported with a different message from
        // an index that is too high.
        runner.choose(0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No choice and no Fallbackchoice!! can not choose");
    }
}

// Tags written on a choice come between its content's evaluation and its
// CHOICE, which takes them. They are the choice's, so the line before the
// choice must not end early at them and leave an empty line behind.
TEST(RunnerLines, ChoiceTagsDoNotEndTheLineBeforeTheChoice) {
    struct example {
        const char* name;
        bool tag_in_evaluation;
        std::vector<const char*> tags_after_evaluation;
        std::vector<const char*> choice_tags;
    };
    // In the last row one tag is emitted inside the evaluation and the other after it. The choice
    // takes both, in the order they were emitted: ui_toll, then coin.
    const example examples[] = {
        {"one tag", false, {"ui_toll"}, {"ui_toll"}},
        {"two tags", false, {"coin", "ui_toll"}, {"coin", "ui_toll"}},
        {"a tag inside the evaluation", true, {"coin"}, {"ui_toll", "coin"}},
    };
    for (const example& e : examples) {
        story_writer w;
        auto pay = w.make_label();
        w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
        line(w, "A toll gate.");
        w.emit(Command::START_EVAL);
        w.emit(Command::START_STR);
        text(w, "Pay the toll");
        w.emit(Command::END_STR);
        if (e.tag_in_evaluation) tag(w, "ui_toll");
        w.emit(Command::END_EVAL);
        for (const char* t : e.tags_after_evaluation) tag(w, t);
        // CHOICE comes after the tags, so the runner has to read past them before it knows whose
        // they are.
        w.emit(Command::CHOICE, pay, CommandFlag::CHOICE_HAS_START_CONTENT);
        w.emit(Command::DONE);
        w.place(pay);
        last_line(w, "You pay.");
        w.end_container();

        played_story played = load_played(w);
        auto& runner = *played.handle;
        // No pick is given, so the transcript stops at the list. A line ended early at the tags
        // would show as an empty line before the question mark.
        EXPECT_EQ(transcript(runner), "A toll gate.\n?\n1: Pay the toll\n") << e.name;
        ASSERT_EQ(runner.num_choices(), 1u) << e.name;
        const auto& offered = *runner.get_choice(0);
        // The tags of a choice are a half-open range, so the difference between its ends is their
        // number.
        EXPECT_EQ(offered.tags.end - offered.tags.first, e.choice_tags.size()) << e.name;
        for (std::uint32_t i = 0; i < e.choice_tags.size(); ++i)
            EXPECT_STREQ(runner.get_choice_tag(offered, i), e.choice_tags[i]) << e.name;
        // Having been taken by the choice, the tags must not also count as tags of the current
        // line.
        EXPECT_FALSE(runner.has_tags()) << e.name;
    }
}

// Choice text is tidied: leading and repeated white space go.
TEST(RunnerLines, ChoiceTextFromSeveralValues) {
    story_writer w;
    auto target = w.make_label();
    w.begin_container("root");
    // Two strings are left on the stack, the start content first and then the choice-only content,
    // and the two flags on CHOICE tell it to take both. Joined they read "  Go   north ", which is
    // tidied to "Go north".
    w.emit(Command::START_EVAL);
    w.emit(Command::START_STR);
    text(w, "  Go  ");
    w.emit(Command::END_STR);
    w.emit(Command::START_STR);
    text(w, " north ");
    w.emit(Command::END_STR);
    w.emit(Command::END_EVAL);
    w.emit(Command::CHOICE, target,
           CommandFlag::CHOICE_HAS_START_CONTENT | CommandFlag::CHOICE_HAS_CHOICE_ONLY_CONTENT);
    w.emit(Command::DONE);
    w.place(target);
    w.emit(Command::END);
    w.end_container();
    EXPECT_EQ(play(w), "\n?\n1: Go north\n");  // the empty line before the choices
}

// With only an invisible default choice offered, taking a line takes it.
// "end" ends the story: the choices offered before it are gone (a fallback
// choice too, which would otherwise be taken), while the text printed after
// them is still the last line.
TEST(RunnerLines, EndDropsTheOfferedChoices) {
    for (const std::uint8_t flags :
         {std::uint8_t{0}, static_cast<std::uint8_t>(CommandFlag::CHOICE_IS_INVISIBLE_DEFAULT)}) {
        story_writer w;
        auto chosen = w.make_label();
        w.begin_container("root");
        choice(w, "Stay", chosen, flags);
        last_line(w, "The end.");
        w.place(chosen);
        last_line(w, "Chosen");
        w.end_container();
        played_story played = load_played(w);
        EXPECT_EQ(transcript(*played.handle), "The end.\n") << "flags " << int{flags};
        EXPECT_EQ(played.handle->num_choices(), 0u);
        // A fallback left behind would keep can_continue() true even with no visible choice, as
        // the next test shows, so the end of the story must clear it as well.
        EXPECT_FALSE(played.handle->can_continue());
        EXPECT_EQ(played.runner().fallback_choice(), nullptr);
    }
}

// The runner keeps a single fallback, and a later one replaces an earlier one: of the two offered
// here the second is taken. Neither has content flags, so no text is evaluated before CHOICE.
TEST(RunnerLines, InvisibleDefaultChoiceTakenAtOnce) {
    story_writer w;
    auto first = w.make_label(), second = w.make_label();
    w.begin_container("root");
    line(w, "A");
    w.emit(Command::CHOICE, first, CommandFlag::CHOICE_IS_INVISIBLE_DEFAULT);
    w.emit(Command::CHOICE, second, CommandFlag::CHOICE_IS_INVISIBLE_DEFAULT);
    w.emit(Command::DONE);
    w.place(first);
    last_line(w, "first default");
    w.place(second);
    last_line(w, "second default");
    w.end_container();

    played_story played = load_played(w);
    auto& runner = *played.handle;
    EXPECT_EQ(runner.getline(), "A\n");
    // The fallback is not counted among the choices, yet the story can go on, since the next
    // getline() takes it without a call to choose().
    EXPECT_TRUE(runner.can_continue());
    EXPECT_EQ(runner.num_choices(), 0u);
    EXPECT_EQ(runner.getline(), "second default\n");
    EXPECT_FALSE(runner.can_continue());
}

TEST(RunnerLines, MoveToAKnotByName) {
    story_writer w;
    w.begin_container("root");
    last_line(w, "Start");
    w.end_container();
    const std::uint32_t id =
        w.begin_container("Fall", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    last_line(w, "Falling");
    w.end_container();

    played_story played = load_played(w);
    auto& runner = *played.handle;
    // An unknown name is reported by the return value and leaves the runner where it was, so the
    // story can still continue from its start.
    EXPECT_FALSE(runner.move_to("Nowhere"));
    EXPECT_TRUE(runner.can_continue());
    // The move happens before any line is taken, so "Start" is not printed. The visit is recorded
    // by the move itself, before the knot's text is read.
    EXPECT_TRUE(runner.move_to("Fall"));
    EXPECT_EQ(played.globals().visits_of(id), 1);  // moving there is a visit, as a divert is
    EXPECT_EQ(runner.getall(), "Falling\n");
    EXPECT_EQ(runner.get_current_knot(), name_hash("Fall"));
}

// Moving away from a passage that offers choices and a fallback leaves
// neither behind.
TEST(RunnerLines, MovingAwayDropsTheOfferedChoices) {
    story_writer w;
    auto chosen = w.make_label(), fallback = w.make_label();
    w.begin_container("root");
    line(w, "Choose");
    choice(w, "One", chosen);
    w.emit(Command::CHOICE, fallback, CommandFlag::CHOICE_IS_INVISIBLE_DEFAULT);
    w.emit(Command::DONE);
    w.place(chosen);
    last_line(w, "chosen");
    w.place(fallback);
    last_line(w, "fallback");
    w.end_container();
    w.begin_container("elsewhere");
    line(w, "first");
    last_line(w, "second");
    w.end_container();

    played_story played = load_played(w);
    auto& runner = *played.handle;
    EXPECT_EQ(runner.getline(), "Choose\n");
    // Looking past "Choose" runs on to DONE, so both choices are already registered at this point.
    // The fallback is invisible and is left out of the count.
    EXPECT_EQ(runner.num_choices(), 1u);
    ASSERT_TRUE(runner.move_to("elsewhere"));
    // The first line has no end of story after it, so a choice or fallback kept from the old
    // passage would not be cleared there by END. The move has to drop them itself.
    EXPECT_EQ(runner.getall(), "first\nsecond\n");
}

// The capacities are exact, so changing the runner's default sizes means changing these numbers
// too. Taking the first line also reaches both choices through the look-ahead, giving a size of 2,
// and leaves the output empty because its text has been handed over.
TEST(RunnerLines, StatisticsReportCapacities) {
    played_story played = load_played(two_choices());
    played.handle->getline();
    const runtime::runner_statistics stats = played.handle->statistics();
    EXPECT_EQ(stats.output.capacity, 100u);
    EXPECT_EQ(stats.stack.capacity, 20u);
    EXPECT_EQ(stats.container_stack.capacity, 20u);
    EXPECT_EQ(stats.choices.size, 2u);
    EXPECT_EQ(stats.output.size, 0u);
}

}  // namespace
}  // namespace ink::test

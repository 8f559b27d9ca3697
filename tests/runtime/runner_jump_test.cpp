// Containers and jumps: which visits a move records, the current knot, and
// leaving the outermost container.

#include <gtest/gtest.h>

#include "runner_play.h"

namespace ink::test {
namespace {

using runtime::internal::name_hash;

constexpr std::uint8_t visits = static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
constexpr std::uint8_t only_first = visits | CommandFlag::CONTAINER_MARKER_ONLY_FIRST;

// Diverts to `target`; when `conditional`, behind a condition that always
// holds, so that the divert is taken all the same.
void divert_to(story_writer& w, label target, bool conditional) {
    if (conditional) {
        w.emit(Command::START_EVAL);
        w.emit(Command::BOOL, 1u);
        w.emit(Command::END_EVAL);
        w.emit(Command::DIVERT, target, CommandFlag::DIVERT_HAS_CONDITION);
    } else {
        w.emit(Command::DIVERT, target);
    }
}

// As assign_plus_one, with the new value also left on the evaluation stack
// for the test that follows.
void assign_plus_one_keeping_it(story_writer& w, std::uint32_t name) {
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, name);
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::DUPLICATE);
    w.emit(Command::END_EVAL);
    w.emit(Command::SET_VARIABLE, name, CommandFlag::ASSIGNMENT_IS_REDEFINE);
}

// A divert onto a container's start enters it without running its own
// visit recording: the jump records exactly one visit, and so does moving
// there by name.
TEST(RunnerJump, DivertOntoAContainerStartRecordsOneVisit) {
    story_writer w;
    auto target = w.make_label();
    root_diverting_to(w, target);
    w.place(target);
    const std::uint32_t id = w.begin_container("c", visits);
    print_visits(w, id);
    newline_and_end(w);
    w.end_container();
    EXPECT_EQ(play(w), "1\n");

    played_story played = load_played(w);
    ASSERT_TRUE(played.handle->move_to("c"));
    EXPECT_EQ(played.handle->getline(), "1\n");
}

// Diverting into the middle of nested containers opens all of them and
// records one visit, of the innermost, not at its start: it does not count
// when that container counts only visits at its start.
TEST(RunnerJump, IntoTheMiddleOfNestedContainers) {
    for (std::uint8_t inner_flags : {visits, only_first}) {
        story_writer w;
        auto middle = w.make_label();
        root_diverting_to(w, middle);
        const std::uint32_t outer = w.begin_container("outer", visits);
        const std::uint32_t inner = w.begin_container("inner", inner_flags);
        text(w, "skipped");
        w.place(middle);
        print_visits(w, outer);
        text(w, " ");
        print_visits(w, inner);
        newline_and_end(w);
        w.end_container();
        w.end_container();
        EXPECT_EQ(play(w), inner_flags == visits ? "0 1\n" : "0 0\n") << int{inner_flags};
    }
}

// A loop diverting back onto the start of the container it runs in: the
// container stays open, so only a container counting visits at its start
// counts each round.
TEST(RunnerJump, BackwardDivertToTheRunningContainer) {
    for (std::uint8_t flags : {visits, only_first}) {
        story_writer w;
        auto top = w.make_label();
        w.begin_container("root");
        define_temp(w, name_hash("i"), 0);
        w.place(top);
        const std::uint32_t loop = w.begin_container("loop", flags);
        assign_plus_one(w, name_hash("i"));
        divert_while_below(w, name_hash("i"), 3, top);
        print_visits(w, loop);
        newline_and_end(w);
        w.end_container();
        w.end_container();
        EXPECT_EQ(play(w), flags == visits ? "1\n" : "3\n") << int{flags};
    }
}

// A loop inside one container that jumps back to the instruction right
// after its START_CONTAINER re-enters it at its start: a container counted
// only at its start counts every round. Jumping back to a later instruction
// counts nothing, whatever the flags.
TEST(RunnerJump, LoopingInsideTheRunningContainer) {
    struct example {
        std::uint8_t flags;
        bool right_after_start;
        const char* expected;  // entered once, then two jumps back
    };
    const example examples[] = {
        {only_first, true, "3\n"},
        {only_first, false, "1\n"},
        {visits, true, "1\n"},
        {visits, false, "1\n"},
    };
    for (const example& e : examples) {
        story_writer w;
        auto again = w.make_label();
        w.begin_container("root");
        define_temp(w, name_hash("i"), 0);
        const std::uint32_t loop = w.begin_container("loop", e.flags);
        if (!e.right_after_start) {
            w.emit(Command::START_EVAL);
            w.emit(Command::END_EVAL);
        }
        w.place(again);
        assign_plus_one(w, name_hash("i"));
        divert_while_below(w, name_hash("i"), 3, again);
        print_visits(w, loop);
        newline_and_end(w);
        w.end_container();
        w.end_container();
        EXPECT_EQ(play(w), e.expected) << int{e.flags} << " right after start " << e.right_after_start;
    }
}

// A knot entered by a conditional divert is not the current knot; diverting
// back onto its own start makes it current when that divert is
// unconditional, and every round goes the same way.
TEST(RunnerJump, ReenteringAKnotTracksItOnlyWithoutACondition) {
    for (bool conditional : {false, true}) {
        story_writer w;
        auto knot = w.make_label(), out = w.make_label();
        w.begin_container("root");
        define_temp(w, name_hash("i"), 0);
        divert_to(w, knot, /*conditional=*/true);
        w.end_container();
        w.place(knot);
        w.begin_container("k", CommandFlag::CONTAINER_MARKER_IS_KNOT);
        assign_plus_one_keeping_it(w, name_hash("i"));
        w.emit(Command::START_EVAL);
        w.emit_int(3);
        w.emit(Command::GREATER_THAN_OR_EQUALS);
        w.emit(Command::END_EVAL);
        w.emit(Command::DIVERT, out, CommandFlag::DIVERT_HAS_CONDITION);
        divert_to(w, knot, conditional);
        w.place(out);
        last_line(w, "out");
        w.end_container();
        played_story played = load_played(w);
        EXPECT_EQ(played.handle->getline(), "out\n");
        EXPECT_EQ(played.handle->get_current_knot(), conditional ? 0u : name_hash("k")) << conditional;
    }
}

// A backward divert onto the start of a container beside the current one
// enters it anew, in a parent that stays open or not: the visit is
// recorded, whether it counts every visit or only those at its start.
TEST(RunnerJump, BackwardDivertIntoAClosedContainer) {
    struct example {
        std::uint8_t flags;
        bool wrapped;  // the container sits in a parent that is closed at the divert
        const char* expected;
    };
    const example examples[] = {
        {visits, false, "xx\n2\n"},
        {only_first, false, "xx\n2\n"},
        {visits, true, "xx\n2\n"},
    };
    for (const example& e : examples) {
        story_writer w;
        auto again = w.make_label(), done = w.make_label();
        w.begin_container("root");
        define_temp(w, name_hash("i"), 0);
        if (e.wrapped) w.begin_container("wrap");
        w.place(again);
        const std::uint32_t first = w.begin_container("first", e.flags);
        text(w, "x");
        w.end_container();
        if (e.wrapped) w.end_container();
        w.begin_container("second");
        assign_plus_one_keeping_it(w, name_hash("i"));
        w.emit(Command::START_EVAL);
        w.emit_int(2);
        w.emit(Command::LESS_THAN);
        w.emit(Command::END_EVAL);
        w.emit(Command::DIVERT, again, CommandFlag::DIVERT_HAS_CONDITION);
        w.emit(Command::DIVERT, done);
        w.end_container();
        w.place(done);
        w.emit(Command::NEWLINE);
        print_visits(w, first);
        newline_and_end(w);
        w.end_container();
        EXPECT_EQ(play(w), e.expected) << int{e.flags} << " wrapped " << e.wrapped;
    }
}

// Only an unconditional divert onto a knot makes it the current knot.
// A container that diverts back to its own start from inside: a knot
// (however its visits are counted) is not entered anew, while a gather or
// choice, counted at its start, counts each time the story reaches it.
TEST(RunnerJump, DivertToItsOwnStartFromInside) {
    constexpr std::uint8_t knot = static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_IS_KNOT);
    const struct {
        const char* what;
        std::uint8_t flags;
        const char* expected;
    } examples[] = {
        {"a knot", static_cast<std::uint8_t>(visits | knot), "1\n"},
        {"a knot counted at its start", static_cast<std::uint8_t>(only_first | knot), "1\n"},
        {"a gather", only_first, "3\n"},
        {"a container counting every visit", visits, "1\n"},
    };
    const std::uint32_t n = name_hash("n");
    for (const auto& e : examples) {
        story_writer w;
        auto loop = w.make_label();
        w.begin_container("root");
        w.emit(Command::DIVERT, loop);
        w.place(loop);
        const std::uint32_t id = w.begin_container("loop", e.flags);
        assign_plus_one(w, n);
        divert_while_below(w, n, 3, loop);
        print_visits(w, id);
        newline_and_end(w);
        w.end_container();
        w.end_container();
        declare_global(w, n, 0);
        EXPECT_EQ(play(w), e.expected) << e.what;
    }
}

// Entered again from outside, as a tunnel, a knot counts again.
TEST(RunnerJump, KnotEnteredAgainFromOutsideCountsAgain) {
    story_writer w;
    auto knot = w.make_label();
    w.begin_container("root");
    w.emit(Command::TUNNEL, knot);
    w.emit(Command::TUNNEL, knot);
    w.emit(Command::TUNNEL, knot);
    print_visits(w, 1);
    newline_and_end(w);
    w.end_container();
    w.place(knot);
    EXPECT_EQ(w.begin_container("k", only_first | CommandFlag::CONTAINER_MARKER_IS_KNOT), 1u);
    w.emit(Command::TUNNEL_RETURN);
    w.end_container();
    EXPECT_EQ(play(w), "3\n");
}

TEST(RunnerJump, ConditionalDivertsDoNotTrackTheKnot) {
    for (bool conditional : {false, true}) {
        story_writer w;
        auto knot = w.make_label();
        w.begin_container("root");
        divert_to(w, knot, conditional);
        w.end_container();
        w.place(knot);
        w.begin_container("k", CommandFlag::CONTAINER_MARKER_IS_KNOT);
        last_line(w, "in k");
        w.end_container();
        played_story played = load_played(w);
        EXPECT_EQ(played.handle->getline(), "in k\n");
        EXPECT_EQ(played.handle->get_current_knot(), conditional ? 0u : name_hash("k")) << conditional;
    }
}

// Leaving the outermost container in the middle of the story goes on with
// what follows; at the end of the story data it ends the story.
TEST(RunnerJump, LeavingTheOutermostContainer) {
    story_writer w;
    w.begin_container("first");
    line(w, "a");
    w.end_container();
    w.begin_container("second");
    line(w, "b");
    w.end_container();
    played_story played = load_played(w);
    EXPECT_EQ(played.handle->getall(), "a\nb\n");
    EXPECT_FALSE(played.handle->can_continue());
    EXPECT_EQ(played.runner().position(), nullptr);
}

// A once-only choice whose target was visited is no longer offered, also
// when the target container directly follows the "done" that ended the
// passage (so that the done position is the choice's target).
TEST(RunnerJump, OnceOnlyChoicesHideAfterAVisit) {
    for (bool target_follows_done : {false, true}) {
        story_writer w;
        auto choices = w.make_label(), again = w.make_label(), other = w.make_label();
        w.begin_container("root");
        w.place(choices);
        choice(w, "Again", again, static_cast<std::uint8_t>(CommandFlag::CHOICE_IS_ONCE_ONLY));
        choice(w, "Other", other);
        w.emit(Command::DONE);
        if (!target_follows_done) w.emit(Command::END);
        w.place(again);
        w.begin_container("again", visits);
        line(w, "in again");
        w.emit(Command::DIVERT, choices);
        w.end_container();
        w.place(other);
        last_line(w, "other");
        w.end_container();
        EXPECT_EQ(play(w, {1, 1}), "\n?\n1: Again\n2: Other\n> 1\nin again\n?\n1: Other\n> 1\nother\n")
            << target_follows_done;
    }
}

TEST(RunnerJump, VisitCommandCountsTheInnermostContainer) {
    story_writer w;
    auto target = w.make_label();
    root_diverting_to(w, target);
    w.place(target);
    w.begin_container("c", visits);
    w.emit(Command::START_EVAL);
    w.emit(Command::VISIT);
    print_and_end(w);
    w.end_container();
    EXPECT_EQ(play(w), "0\n");
}

}  // namespace
}  // namespace ink::test

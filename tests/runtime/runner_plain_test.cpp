// The plain run: stretches of instructions that only compute run on in the
// interpreter loop between the checked steps of a line, by the commands'
// shortcuts. Attaching the trace sends every instruction, one step at a
// time, to its command's complete handling instead, so each story here is
// played both ways: the two plays must show the same, and what they show is
// checked.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "runner_play.h"
#include "support/failure.h"

namespace ink::test {
namespace {

using runtime::internal::name_hash;
using runtime::internal::runner_impl;

const std::uint32_t i_name = name_hash("i");
const std::uint32_t sum_name = name_hash("sum");

void set_temp(story_writer& w, std::uint32_t name, std::int32_t n) {
    w.emit_int(n);
    w.emit(Command::DEFINE_TEMP, name);
}

// In evaluation mode: back to `loop` while `name` < bound, tested within
// the running evaluation (divert_while_below's test is evaluated on its own).
void back_while_below(story_writer& w, std::uint32_t name, std::int32_t bound, label loop) {
    w.emit(Command::PUSH_VARIABLE_VALUE, name);
    w.emit_int(bound);
    w.emit(Command::LESS_THAN);
    w.emit(Command::DIVERT, loop, CommandFlag::DIVERT_HAS_CONDITION);
}

// In evaluation mode: `name` += step, then back to `loop` while name < bound.
void count_up(story_writer& w, std::uint32_t name, std::int32_t step, std::int32_t bound, label loop,
              std::uint8_t assignment_flags = static_cast<std::uint8_t>(CommandFlag::ASSIGNMENT_IS_REDEFINE)) {
    add_to_temp(w, name, step, assignment_flags);
    back_while_below(w, name, bound, loop);
}

// In evaluation mode: global `name` += step (a redefinition), then back to
// `loop` while name < bound.
void count_up_global(story_writer& w, std::uint32_t name, std::int32_t step, std::int32_t bound, label loop) {
    w.emit(Command::PUSH_VARIABLE_VALUE, name);
    w.emit_int(step);
    w.emit(Command::ADD);
    w.emit(Command::SET_VARIABLE, name, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    back_while_below(w, name, bound, loop);
}

// Evaluates i = 0, then i += step, back to the same spot while i < bound.
void count_i(story_writer& w, std::int32_t step, std::int32_t bound) {
    w.emit(Command::START_EVAL);
    set_temp(w, i_name, 0);
    count_up(w, i_name, step, bound, w.here_label());
    w.emit(Command::END_EVAL);
}

// The story's "global decl": defines global `name` as `n`, then stops.
void global_decl(story_writer& w, const char* name, std::int32_t n) {
    w.begin_container("global decl");
    w.emit(Command::START_EVAL);
    w.emit_int(n);
    w.emit(Command::SET_VARIABLE, name_hash(name));
    w.emit(Command::END_EVAL);
    w.emit(Command::END);
    w.end_container();
}

// A story like story_of's with global `name` defined as `n` before it starts.
template <typename Body>
story_writer with_global(const char* name, std::int32_t n, Body body) {
    story_writer w = story_of(body);
    global_decl(w, name, n);
    return w;
}

void print_temp(story_writer& w, std::uint32_t name) {
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, name);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
}

// sum += i * 3 % 7 for i in [0, 10), then prints sum: 0+3+6+2+5+1+4+0+3+6.
void sum_loop(story_writer& w) {
    w.emit(Command::START_EVAL);
    set_temp(w, i_name, 0);
    set_temp(w, sum_name, 0);
    const label loop = w.here_label();
    w.emit(Command::PUSH_VARIABLE_VALUE, sum_name);
    w.emit(Command::PUSH_VARIABLE_VALUE, i_name);
    w.emit_int(3);
    w.emit(Command::MULTIPLY);
    w.emit_int(7);
    w.emit(Command::MOD);
    w.emit(Command::ADD);
    w.emit(Command::DEFINE_TEMP, sum_name);
    count_up(w, i_name, 1, 10, loop, 0);
    w.emit(Command::END_EVAL);
    print_temp(w, sum_name);
    newline_and_end(w);
}

struct played_both_ways {
    std::string plain;
    std::string traced;
};

// The transcript of the whole play, or the message of the error that ended it.
std::string shown_by(runtime::runner_interface& runner) {
    std::string shown;
    const std::string failure = failure_of([&] { shown = transcript(runner); });
    return failure == "no failure" ? shown : failure;
}

played_both_ways play_both_ways(const story_writer& writer) {
    played_story plain = load_played(writer);
    played_story traced = load_played(writer);
    std::ostream discarded(nullptr);
    traced.handle->set_trace(&discarded);
    return {shown_by(*plain.handle), shown_by(*traced.handle)};
}

struct plain_case {
    const char* name;
    story_writer story;
    const char* shown;  // the transcript, or the message of the error
};

TEST(RunnerPlain, PlaysLikeTheFullStep) {
    const std::vector<plain_case> cases = {
        {"arithmetic loop", story_of(sum_loop), "30\n"},
        {"loop after a line that then ends: the look-ahead is undone and run again", story_of([](story_writer& w) {
             line(w, "A");
             count_i(w, 1, 5);
             text(w, "B");
             print_temp(w, i_name);
             newline_and_end(w);
         }),
         "A\nB5\n"},
        {"loop between a line and glue: what the loop set outlives the look-ahead", story_of([](story_writer& w) {
             line(w, "A");
             count_i(w, 2, 9);
             w.emit(Command::GLUE);
             text(w, "B");
             print_temp(w, i_name);
             newline_and_end(w);
         }),
         "AB10\n"},
        {"a loop shaped as compiled ink: evaluation ends before each divert", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             set_temp(w, i_name, 0);
             w.emit(Command::END_EVAL);
             const label loop = w.here_label();
             w.emit(Command::START_EVAL);
             add_to_temp(w, i_name, 1, CommandFlag::ASSIGNMENT_IS_REDEFINE);
             w.emit(Command::END_EVAL);
             divert_while_below(w, i_name, 7, loop);
             w.emit(Command::BOOL, 1u);  // printed: outside evaluation
             print_temp(w, i_name);
             newline_and_end(w);
         }),
         "true7\n"},
        {"literals of every plain kind, duplicate, pop, a second start of evaluation", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             w.emit(Command::START_EVAL);
             w.emit_float(1.5f);
             w.emit(Command::DEFINE_TEMP, i_name);
             w.emit(Command::BOOL, 1u);
             w.emit(Command::DUPLICATE);
             w.emit(Command::POP);
             w.emit(Command::DEFINE_TEMP, sum_name);
             w.emit(Command::PUSH_VARIABLE_VALUE, i_name);
             w.emit(Command::OUTPUT);
             w.emit(Command::PUSH_VARIABLE_VALUE, sum_name);
             print_and_end(w);
         }),
         "1.5true\n"},
        {"an int32 operator meets a float: the full step promotes", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             set_temp(w, i_name, 2);
             w.emit(Command::PUSH_VARIABLE_VALUE, i_name);
             w.emit_float(0.5f);
             w.emit(Command::MULTIPLY);
             w.emit_int(3);
             w.emit(Command::ADD);
             print_and_end(w);
         }),
         "4\n"},
        {"wrapping arithmetic, truncating division and remainder", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             w.emit_int(2147483647);
             w.emit_int(1);
             w.emit(Command::ADD);
             w.emit(Command::OUTPUT);
             w.emit_int(-7);
             w.emit_int(2);
             w.emit(Command::DIVIDE);
             w.emit(Command::OUTPUT);
             w.emit_int(-7);
             w.emit_int(2);
             w.emit(Command::MOD);
             print_and_end(w);
         }),
         "-2147483648-3-1\n"},
        {"a global read inside a loop",
         with_global("limit", 4,
                     [](story_writer& w) {
                         w.emit(Command::START_EVAL);
                         set_temp(w, i_name, 0);
                         const label loop = w.here_label();
                         add_to_temp(w, i_name, 1);
                         w.emit(Command::PUSH_VARIABLE_VALUE, i_name);
                         w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("limit"));
                         w.emit(Command::LESS_THAN);
                         w.emit(Command::DIVERT, loop, CommandFlag::DIVERT_HAS_CONDITION);
                         w.emit(Command::END_EVAL);
                         print_temp(w, i_name);
                         newline_and_end(w);
                     }),
         "4\n"},
        {"a global counted up in a loop, and a redefinition that reaches a temporary of its name",
         with_global("score", 0,
                     [](story_writer& w) {
                         w.emit(Command::START_EVAL);
                         const label loop = w.here_label();
                         count_up_global(w, name_hash("score"), 3, 30, loop);
                         set_temp(w, name_hash("score"), 1);
                         w.emit_int(2);
                         w.emit(Command::SET_VARIABLE, name_hash("score"), CommandFlag::ASSIGNMENT_IS_REDEFINE);
                         w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("score"));
                         print_and_end(w);
                     }),
         "2\n"},
        {"a global redefined with another kind",
         with_global("score", 0,
                     [](story_writer& w) {
                         w.emit(Command::START_EVAL);
                         w.emit_float(1.5f);
                         w.emit(Command::SET_VARIABLE, name_hash("score"), CommandFlag::ASSIGNMENT_IS_REDEFINE);
                         w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("score"));
                         print_and_end(w);
                     }),
         "1.5\n"},
        {"a loop in a container that counts only first visits", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             set_temp(w, i_name, 0);
             const std::uint32_t id = w.begin_container(
                 "root.counted", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
             count_up(w, i_name, 1, 3, w.here_label());
             w.end_container();
             w.emit(Command::READ_COUNT, id);
             print_and_end(w);
         }),
         "3\n"},
        {"a loop whose divert lands on a container beside it: the walk, entering it anew", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             set_temp(w, i_name, 0);
             const label loop = w.here_label();
             const std::uint32_t id = w.begin_container("root.inner", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
             add_to_temp(w, i_name, 1);
             w.end_container();
             back_while_below(w, i_name, 4, loop);
             w.emit(Command::READ_COUNT, id);
             print_and_end(w);
         }),
         "4\n"},
        {"division by zero inside a loop", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             set_temp(w, i_name, 3);
             const label loop = w.here_label();
             w.emit_int(12);
             w.emit(Command::PUSH_VARIABLE_VALUE, i_name);
             w.emit(Command::DIVIDE);
             w.emit(Command::POP);
             count_up(w, i_name, -1, 100, loop);
             w.emit(Command::END_EVAL);
             w.emit(Command::END);
         }),
         "Division by zero"},
        {"redefining a temporary with another kind", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             set_temp(w, i_name, 3);
             w.emit(Command::BOOL, 1u);
             w.emit(Command::DEFINE_TEMP, i_name, CommandFlag::ASSIGNMENT_IS_REDEFINE);
             w.emit(Command::PUSH_VARIABLE_VALUE, i_name);
             print_and_end(w);
         }),
         "true\n"},
        {"a variable that does not exist", story_of([](story_writer& w) {
             w.emit(Command::START_EVAL);
             w.emit(Command::PUSH_VARIABLE_VALUE, i_name);
             w.emit(Command::END_EVAL);
             w.emit(Command::END);
         }),
         "Could not find variable!"},
    };
    for (const plain_case& c : cases) {
        const played_both_ways played = play_both_ways(c.story);
        EXPECT_EQ(played.plain, played.traced) << c.name;
        EXPECT_EQ(played.plain, c.shown) << c.name;
    }
}

// A story whose root runs `body`, then a container "t" of `t_flags` with
// `tunnel` in it, and the "global decl" giving global `n` the value 0.
// Containers are numbered as they begin: root 0, t 1, the first one inside
// t 2 (when `body` begins none).
constexpr std::uint32_t t_id = 1;
constexpr std::uint32_t inside_t_id = 2;
template <typename Body, typename Tunnel>
story_writer with_tunnel(std::uint8_t t_flags, Body body, Tunnel tunnel) {
    story_writer w;
    const label t = w.make_label();
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    body(w, t);
    w.end_container();
    w.place(t);
    w.begin_container("t", t_flags);
    tunnel(w);
    w.end_container();
    global_decl(w, "n", 0);
    return w;
}

// In evaluation mode: global n += 1.
void count_n(story_writer& w) {
    w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("n"));
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::SET_VARIABLE, name_hash("n"));
}

void print_global_n(story_writer& w) {
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("n"));
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
}

// Loops that jump back onto a container's start, call tunnels and return
// from them, or pass container starts and ends, as compiled ink does: the
// visits they count and what a look-ahead undoes must not depend on which
// loop runs them.
TEST(RunnerPlain, ContainersAndTunnelsPlayLikeTheFullStep) {
    constexpr auto counted = static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    constexpr std::uint8_t counted_at_start =
        CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_ONLY_FIRST;
    // i counts to 3 in a container whose own start the loop diverts back to:
    // entered once in passing, then twice again by the divert.
    auto gather_loop = [](std::uint8_t flags) {
        return story_of([flags](story_writer& w) {
            w.emit(Command::START_EVAL);
            set_temp(w, i_name, 0);
            const label top = w.here_label();
            const std::uint32_t id = w.begin_container("root.top", flags);
            count_up(w, i_name, 1, 3, top);
            w.end_container();
            w.emit(Command::READ_COUNT, id);
            print_and_end(w);
        });
    };
    // Line "A", the tunnel t (n += 1), [glue,] then "B", n and t's count.
    auto tunnel_after_a_line = [counted](bool glue) {
        return with_tunnel(
            counted,
            [glue](story_writer& w, label t) {
                line(w, "A");
                w.emit(Command::TUNNEL, t);
                if (glue) w.emit(Command::GLUE);
                text(w, "B");
                print_global_n(w);
                text(w, " ");
                print_visits(w, t_id);
                newline_and_end(w);
            },
            [](story_writer& w) {
                w.emit(Command::START_EVAL);
                count_n(w);
                w.emit(Command::END_EVAL);
                w.emit(Command::TUNNEL_RETURN);
            });
    };
    const std::vector<plain_case> cases = {
        // The divert back onto the start counts a visit only for a container
        // counted at its start: 1 + 2 visits; otherwise the container counts
        // as open all along: 1.
        {"a loop back onto a start counted only there", gather_loop(counted_at_start), "3\n"},
        {"a loop back onto a start counted at every visit", gather_loop(counted), "1\n"},
        // Each call of t adds 1 to n, and 1 more in the container it enters
        // in passing: after the first call n is 2, after the second 4, which
        // ends the loop. Two visits of each container.
        {"a tunnel called in a loop, with a container inside it",
         with_tunnel(
             counted,
             [](story_writer& w, label t) {
                 const label loop = w.here_label();
                 w.emit(Command::TUNNEL, t);
                 divert_while_below(w, name_hash("n"), 3, loop);
                 print_visits(w, t_id);
                 text(w, " ");
                 print_visits(w, inside_t_id);
                 text(w, " ");
                 print_global_n(w);
                 newline_and_end(w);
             },
             [](story_writer& w) {
                 w.emit(Command::START_EVAL);
                 count_n(w);
                 w.emit(Command::END_EVAL);
                 w.begin_container("t.inner", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
                 w.emit(Command::START_EVAL);
                 count_n(w);
                 w.emit(Command::END_EVAL);
                 w.end_container();
                 w.emit(Command::TUNNEL_RETURN);
             }),
         "2 2 4\n"},
        // After "A" the runner looks ahead: the tunnel runs, then "B" shows
        // that the line ended, so the look-ahead is undone (n and t's count
        // with it) and the tunnel runs once more for the next line.
        {"a tunnel while looking past a line's end, which then ends", tunnel_after_a_line(false), "A\nB1 1\n"},
        // The same with glue after the tunnel: the line goes on, and what the
        // tunnel did during the look-ahead stands.
        {"a tunnel while looking past a line's end, then glue", tunnel_after_a_line(true), "AB1 1\n"},
    };
    for (const plain_case& c : cases) {
        const played_both_ways played = play_both_ways(c.story);
        EXPECT_EQ(played.plain, played.traced) << c.name;
        EXPECT_EQ(played.plain, c.shown) << c.name;
    }
}

// Observers are host code: with one attached, every assignment still
// reaches it, in order, whichever way the story runs.
TEST(RunnerPlain, ObservedGlobalIsToldEveryAssignment) {
    const story_writer writer = with_global("score", 0, [](story_writer& w) {
        w.emit(Command::START_EVAL);
        const label loop = w.here_label();
        count_up_global(w, name_hash("score"), 1, 4, loop);
        w.emit(Command::END_EVAL);
        w.emit(Command::END);
    });
    for (const bool traced : {false, true}) {
        played_story played = load_played(writer);
        std::ostream discarded(nullptr);
        if (traced) played.handle->set_trace(&discarded);
        std::vector<std::int32_t> told;
        played.store->observe("score", [&](const runtime::interface_value& now) { told.push_back(now.get_int32()); });
        EXPECT_EQ(transcript(*played.handle), "\n") << traced;
        EXPECT_EQ(told, (std::vector<std::int32_t>{0, 1, 2, 3, 4})) << traced;
    }
}

TEST(RunnerPlain, FailureResetsTheRunner) {
    played_story played = load_played(story_of([](story_writer& w) {
        w.emit(Command::START_EVAL);
        set_temp(w, i_name, 1);
        w.emit_int(5);
        w.emit(Command::PUSH_VARIABLE_VALUE, i_name);
        w.emit_int(1);
        w.emit(Command::SUBTRACT);
        w.emit(Command::MOD);
        w.emit(Command::END_EVAL);
        w.emit(Command::END);
    }));
    EXPECT_EQ(failure_of_getline(*played.handle), "Division by zero");
    EXPECT_EQ(played.runner().position(), nullptr);
}

// The step limit counts the instructions of the fast loop one by one too.
TEST(RunnerPlain, StepLimitCountsEveryInstruction) {
    const story_writer writer = story_of(sum_loop);
    played_story counted = load_played(writer);
    std::uint64_t steps = 0;
    counted.runner().move_to(name_hash("root"));
    while (counted.runner().position() != nullptr) {
        counted.runner().step();
        ++steps;
    }
    ASSERT_GT(steps, 100u);

    const auto story = load_story(writer);
    for (const std::uint64_t limit : {steps, steps - 1, steps / 2}) {
        runtime::globals store = story->make_globals();
        runner_impl runner(*story, store, limit);
        runner.move_to(name_hash("root"));
        const std::string shown = failure_of([&] { EXPECT_EQ(runner.getline(), "30\n"); });
        EXPECT_EQ(shown, limit == steps ? "no failure" : "Step limit reached!") << limit;
    }
}

// Many turns of a loop while the look-ahead is saved: every assignment adds
// an entry that a restore must take back, so the next line sees the
// temporaries as they were.
TEST(RunnerPlain, LongLoopUnderTheLookAheadIsUndoneByItsRestore) {
    const played_both_ways played = play_both_ways(story_of([](story_writer& w) {
        line(w, "Before");
        count_i(w, 1, 1000);
        text(w, "After ");
        print_temp(w, i_name);
        newline_and_end(w);
    }));
    EXPECT_EQ(played.plain, "Before\nAfter 1000\n");
    EXPECT_EQ(played.traced, played.plain);
}

}  // namespace
}  // namespace ink::test

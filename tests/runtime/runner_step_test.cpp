// Single instructions: literals, variables, the random generator, the trace,
// and every failure a step can raise (each resets the runner).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runner_play.h"

namespace ink::test {
namespace {

using runtime::internal::name_hash;

// Runs `body` at the start of the story, outside any container.
template <typename Body>
story_writer bare(Body body) {
    story_writer w;
    body(w);
    return w;
}

void ev(story_writer& w) {
    w.emit(Command::START_EVAL);
}
void end_ev(story_writer& w) {
    w.emit(Command::END_EVAL);
}

TEST(RunnerStep, FailuresResetTheRunner) {
    struct example {
        const char* expected;
        story_writer story;
    };
    example examples[] = {
        {"Unexpected EOF in Ink execution", bare([](story_writer& w) {
             const std::uint8_t cut_int[] = {static_cast<std::uint8_t>(Command::INT), 0, 1, 2};
             w.emit_raw(cut_int);
         })},
        {"Unexpected EOF in Ink execution", bare([](story_writer& w) {
             const std::uint8_t lone_command[] = {static_cast<std::uint8_t>(Command::NEWLINE)};
             w.emit(Command::START_EVAL);
             w.emit_raw(lone_command);
         })},
        {"Unrecognized command!", bare([](story_writer& w) {
             const std::uint8_t unknown[] = {80, 0};
             w.emit_raw(unknown);
         })},
        {"requested command was not found!", bare([](story_writer& w) { w.emit(Command::TILDE); })},
        {"never conciderd what should happend here! (value pointer print)",
         bare([](story_writer& w) { w.emit(Command::VALUE_POINTER, name_hash("x"), 1); })},
        {"Can not push divert value into the output stream!",
         bare([](story_writer& w) { w.emit(Command::DIVERT_VAL, 0u); })},
        {"Diverting past end of story data!", bare([](story_writer& w) { w.emit(Command::DIVERT, 100000u); })},
        {"Jump destiniation needs to be defined!",
         bare([](story_writer& w) { w.emit(Command::DIVERT_TO_VARIABLE, name_hash("nowhere")); })},
        {"Diverted past end of story data!", bare([](story_writer& w) {
             ev(w);
             w.emit(Command::DIVERT_VAL, 100000u);
             end_ev(w);
             w.emit(Command::DEFINE_TEMP, name_hash("far"));
             w.emit(Command::DIVERT_TO_VARIABLE, name_hash("far"));
         })},
        // A number, a string or a list is no address: taking its payload for
        // one would land anywhere, mid-instruction.
        {"Variable to divert to holds no divert target!", bare([](story_writer& w) {
             define_temp(w, name_hash("number"), 5);
             w.emit(Command::DIVERT_TO_VARIABLE, name_hash("number"));
         })},
        {"Variable to divert to holds no divert target!", bare([](story_writer& w) {
             define_temp(w, name_hash("number"), 0);
             w.emit(Command::TUNNEL, name_hash("number"), CommandFlag::TUNNEL_TO_VARIABLE);
         })},
        {"Variable to divert to holds no divert target!", bare([](story_writer& w) {
             ev(w);
             w.emit(Command::STR, w.add_string("knot"));
             end_ev(w);
             w.emit(Command::DEFINE_TEMP, name_hash("text"));
             w.emit(Command::FUNCTION, name_hash("text"), CommandFlag::FUNCTION_TO_VARIABLE);
         })},
        {"Could not find variable!", bare([](story_writer& w) {
             ev(w);
             w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("missing"));
         })},
        {"Could not find variable!", bare([](story_writer& w) {
             push_int(w, 1);
             w.emit(Command::SET_VARIABLE, name_hash("missing"), CommandFlag::ASSIGNMENT_IS_REDEFINE);
         })},
        {"Could not find variable!", bare([](story_writer& w) {
             push_int(w, 1);
             w.emit(Command::DEFINE_TEMP, name_hash("missing"), CommandFlag::ASSIGNMENT_IS_REDEFINE);
         })},
        {"Can not enter string mode while not in evaluation mode!",
         bare([](story_writer& w) { w.emit(Command::START_STR); })},
        {"Must be in evaluation mode", bare([](story_writer& w) {
             ev(w);
             w.emit(Command::END_STR);
         })},
        {"value pointer can only use to initelize variable!", bare([](story_writer& w) {
             define_temp(w, name_hash("x"), 1);
             ev(w);
             w.emit(Command::VALUE_POINTER, name_hash("x"), 0);
             end_ev(w);
             w.emit(Command::DEFINE_TEMP, name_hash("x"), CommandFlag::ASSIGNMENT_IS_REDEFINE);
         })},
        // A slot holding no variable's value (a void result) is no variable.
        {"try to redefine value of other type", bare([](story_writer& w) {
             ev(w);
             w.emit(Command::VOID);
             end_ev(w);
             w.emit(Command::DEFINE_TEMP, name_hash("x"));
             push_int(w, 1);
             w.emit(Command::DEFINE_TEMP, name_hash("x"), CommandFlag::ASSIGNMENT_IS_REDEFINE);
         })},
        {"Stack is empty! No top()", bare([](story_writer& w) {
             ev(w);
             w.emit(Command::VISIT);
         })},
        {"Leaving container we are not in!", story_of([](story_writer& w) {
             const std::uint8_t end_of_another[] = {static_cast<std::uint8_t>(Command::END_CONTAINER), 0, 7, 0, 0, 0};
             w.emit_raw(end_of_another);
         })},
        {"Destination for choice block does not have counting flags.", story_of([](story_writer& w) {
             auto target = w.here_label();
             w.emit(Command::CHOICE, target, CommandFlag::CHOICE_IS_ONCE_ONLY);
         })},
        {"Can not pop. No elements to pop!", bare([](story_writer& w) { w.emit(Command::OUTPUT); })},
        {"Can not pop frame from empty callstack.", bare([](story_writer& w) { w.emit(Command::FUNCTION_RETURN); })},
        {"only support ci == -1, for now!", bare([](story_writer& w) {
             ev(w);
             w.emit(Command::VALUE_POINTER, name_hash("x"), 6);  // context index 5: neither global nor caller
             end_ev(w);
             w.emit(Command::DEFINE_TEMP, name_hash("y"));
         })},
        // Operands pointing outside the story.
        {"String offset 5000 lies outside the string section",
         bare([](story_writer& w) { w.emit(Command::STR, 5000u); })},
        {"String offset 5000 lies outside the string section",
         bare([](story_writer& w) { w.emit(Command::TAG, 5000u); })},
        {"Container id out of range!", bare([](story_writer& w) {
             ev(w);
             w.emit(Command::READ_COUNT, 5000u);
         })},
        {"List id out of range!", bare([](story_writer& w) { w.emit(Command::LIST, 5u); })},
        {"Diverting past end of story data!", bare([](story_writer& w) { w.emit(Command::CHOICE, 5000u); })},
        {"Container not found -> can't fetch flag", bare([](story_writer& w) {
             const std::uint8_t unknown_container[] = {
                 static_cast<std::uint8_t>(Command::START_CONTAINER), 1, 0x88, 0x13, 0, 0};
             w.emit_raw(unknown_container);
         })},
    };
    for (example& e : examples) {
        played_story played = load_played(e.story);
        EXPECT_EQ(failure_of_getline(*played.handle), e.expected);
        EXPECT_TRUE(played.runner().evaluation_stack().empty()) << e.expected;
        EXPECT_TRUE(played.runner().containers().empty()) << e.expected;
    }
}

// Text left before an unfinished tag cannot be taken as the line.
TEST(RunnerStep, OutputLeftBehindALine) {
    played_story played = load_played(bare([](story_writer& w) {
        text(w, "A");
        w.emit(Command::START_TAG);
        text(w, "never closed");
        w.emit(Command::END);
    }));
    EXPECT_EQ(failure_of_getline(*played.handle), "Output should be empty after getline!");
}

// A choice that is not offered consumes only what decides that: a false
// condition pops just the condition, a visited once-only target pops
// nothing; the content values stay on the evaluation stack.
TEST(RunnerStep, ChoicesNotOfferedLeaveTheirContent) {
    for (bool once_only : {false, true}) {
        story_writer w;
        auto target = w.make_label();
        w.begin_container("root");
        w.emit(Command::DIVERT, target);  // visits the target first
        w.place(target);
        w.begin_container("target", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
        ev(w);
        w.emit(Command::STR, w.add_string("content"));
        if (!once_only) w.emit(Command::BOOL, 0u);
        end_ev(w);
        const std::uint8_t flags = CommandFlag::CHOICE_HAS_START_CONTENT |
                                   (once_only ? CommandFlag::CHOICE_IS_ONCE_ONLY : CommandFlag::CHOICE_HAS_CONDITION);
        w.emit(Command::CHOICE, target, flags);
        w.emit(Command::END);
        w.end_container();
        w.end_container();
        played_story played = load_played(w);
        EXPECT_EQ(played.handle->getline(), "");
        EXPECT_EQ(played.handle->num_choices(), 0u);
        EXPECT_EQ(played.runner().evaluation_stack().size(), 1u) << once_only;
    }
}

TEST(RunnerStep, StepWithoutAPositionFails) {
    played_story played = load_played(bare([](story_writer& w) { w.emit(Command::END); }));
    played.handle->getline();
    try {
        played.runner().step();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can not step! Do not have a valid pointer");
    }
}

// From state 1, draws with bounds 100, 100 and 6 give 51, 17 and 1; a
// bound of 0 gives 0. The story draws them with "rnd" from 0 to bound - 1.
TEST(RunnerStep, RandomGeneratorFigures) {
    auto w = bare([](story_writer& w) {
        ev(w);
        w.emit_int(1);
        w.emit(Command::SEED);
        w.emit(Command::POP);
        for (std::int32_t bound : {100, 100, 6, 0}) {
            w.emit_int(0);
            w.emit_int(bound - 1);
            w.emit(Command::RANDOM);
            w.emit(Command::OUTPUT);
            end_ev(w);
            text(w, " ");
            ev(w);
        }
        end_ev(w);
        newline_and_end(w);
    });
    played_story played = load_played(w, 12345);
    EXPECT_EQ(played.handle->getline(), "51 17 1 0\n");
    // Four draws: the bound-0 one advances the state too.
    const std::uint32_t after_three = 662824084u;
    EXPECT_EQ(played.runner().rng_state(), (after_three * 1103515245u + 12345u) & 0x7FFFFFFFu);

    played_story direct = load_played(w, 1);
    auto& runner = direct.runner();
    EXPECT_EQ(runner.random(100), 51u);
    EXPECT_EQ(runner.random(100), 17u);
    EXPECT_EQ(runner.random(6), 1u);
    EXPECT_EQ(runner.rng_state(), after_three);
}

// A shuffle of n branches ("seq" on the sequence's visit index and n) shows
// every branch exactly once in each round of n visits, in an order drawn
// from the seed: the same seed replays it, and "seq" leaves the generator of
// "rnd" alone. The story passes a shuffle `branches * rounds` times and
// prints the index each pass was given, followed by a space.
story_writer shuffle_story(std::int32_t branches, std::int32_t rounds) {
    story_writer w;
    const std::uint32_t i = name_hash("i");
    w.begin_container("root");
    define_temp(w, i, 0);
    const label loop = w.here_label();
    w.begin_container("shuffle", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
    ev(w);
    w.emit(Command::VISIT);
    w.emit_int(branches);
    w.emit(Command::SEQUENCE);
    w.emit(Command::OUTPUT);
    end_ev(w);
    text(w, " ");
    w.end_container();
    ev(w);
    add_to_temp(w, i, 1, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(branches * rounds);
    w.emit(Command::LESS_THAN);
    end_ev(w);
    w.emit(Command::DIVERT, loop, CommandFlag::DIVERT_HAS_CONDITION);
    newline_and_end(w);
    w.end_container();
    return w;
}

std::vector<int> shown_indexes(const std::string& line) {
    std::istringstream in(line);
    std::vector<int> indexes;
    for (int index = 0; in >> index;) indexes.push_back(index);
    return indexes;
}

TEST(RunnerStep, SequenceShufflesEachRound) {
    struct example {
        std::int32_t branches;
        std::int32_t rounds;
    };
    // 64 branches or fewer have their whole order drawn; more use another way.
    for (const example& e : {example{3, 8}, example{2, 6}, example{64, 2}, example{65, 3}, example{1000, 2}}) {
        const story_writer w = shuffle_story(e.branches, e.rounds);
        std::set<std::vector<int>> orders;
        for (std::uint32_t seed : {1u, 2u, 3u, 12345u}) {
            played_story played = load_played(w, seed);
            const std::string line = played.handle->getline();
            const std::vector<int> shown = shown_indexes(line);
            ASSERT_EQ(shown.size(), static_cast<std::size_t>(e.branches * e.rounds)) << line;
            for (std::int32_t round = 0; round < e.rounds; ++round) {
                std::vector<int> order(shown.begin() + round * e.branches, shown.begin() + (round + 1) * e.branches);
                orders.insert(order);
                std::sort(order.begin(), order.end());
                for (std::int32_t k = 0; k < e.branches; ++k)
                    ASSERT_EQ(order[static_cast<std::size_t>(k)], k)
                        << e.branches << " branches, seed " << seed << ", round " << round;
            }
            EXPECT_EQ(played.runner().rng_state(), seed) << "the story's generator was drawn from";
            EXPECT_EQ(load_played(w, seed).handle->getline(), line) << "the same seed plays differently";
        }
        // Several rounds and seeds: more than one order turns up.
        EXPECT_GT(orders.size(), 1u) << e.branches << " branches";
    }
}

// "srnd" and "seq" take a text by its characters, not by where it lies in
// memory: seeding with a made text plays as seeding with the hash of the
// text does, in every run.
TEST(RunnerStep, TextsSeedAndCountByTheirCharacters) {
    auto seeded = [](auto push_seed) {
        return bare([&](story_writer& w) {
            ev(w);
            push_seed(w);
            w.emit(Command::SEED);
            w.emit(Command::POP);
            w.emit_int(1);
            w.emit_int(1000000);
            w.emit(Command::RANDOM);
            print_and_end(w);
        });
    };
    // A text made at run time, so it lies in the string table.
    const story_writer by_text = seeded([](story_writer& w) {
        w.emit(Command::START_STR);
        text(w, "abc");
        w.emit(Command::END_STR);
    });
    const story_writer by_number =
        seeded([](story_writer& w) { w.emit_int(static_cast<std::int32_t>(name_hash("abc"))); });
    const std::string expected = load_played(by_number).handle->getline();
    EXPECT_EQ(load_played(by_text).handle->getline(), expected);
    EXPECT_EQ(load_played(by_text).handle->getline(), expected);
}

// The operator "rnd" draws from the runner's generator: from state 1 the
// bounds 1 and 6 give 4.
TEST(RunnerStep, OperatorsShareTheGenerator) {
    auto w = bare([](story_writer& w) {
        ev(w);
        w.emit_int(1);
        w.emit_int(6);
        w.emit(Command::RANDOM);
        print_and_end(w);
    });
    played_story played = load_played(w, 1);
    EXPECT_EQ(played.handle->getline(), "4\n");
    EXPECT_EQ(played.runner().rng_state(), 1103527590u);
}

// Globals are declared by "global decl", read and assigned by the story and
// seen by the host; redefinition keeps the kind.
TEST(RunnerStep, GlobalAndTemporaryVariables) {
    story_writer w;
    w.begin_container("root");
    push_int(w, 5);
    w.emit(Command::SET_VARIABLE, name_hash("score"), CommandFlag::ASSIGNMENT_IS_REDEFINE);
    define_temp(w, name_hash("t"), 2);
    push_int(w, 3);
    w.emit(Command::SET_VARIABLE, name_hash("t"), CommandFlag::ASSIGNMENT_IS_REDEFINE);
    ev(w);
    w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("score"));
    w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("t"));
    w.emit(Command::MULTIPLY);
    print_and_end(w);
    w.end_container();
    declare_global(w, name_hash("score"), 1);

    played_story played = load_played(w);
    std::vector<std::int32_t> seen;
    played.store->observe("score", [&seen](const runtime::interface_value& v) { seen.push_back(v.get_int32()); });
    EXPECT_EQ(seen, std::vector<std::int32_t>{1});
    EXPECT_EQ(played.handle->getline(), "15\n");
    EXPECT_EQ(played.store->get_variable("score")->get_int32(), 5);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 5}));
}

// The first runner on a global store runs "global decl"; a second runner on
// the same store does not run it again.
TEST(RunnerStep, GlobalDeclarationsRunOnce) {
    story_writer w;
    w.begin_container("root");
    w.emit(Command::END);
    w.end_container();
    declare_global(w, name_hash("n"), 1);
    auto story = load_story(w);
    runtime::globals store = story->make_globals();
    int assignments = 0;
    store->observe("n", [&assignments](const runtime::interface_value&) { ++assignments; });
    runtime::runner first = story->make_runner(store);
    runtime::runner second = story->make_runner(store);
    EXPECT_EQ(assignments, 1);
    EXPECT_EQ(store->get_variable("n")->get_int32(), 1);
    EXPECT_TRUE(second->can_continue());
}

// Declarations that fail leave the store uninitialised and no runner behind.
TEST(RunnerStep, FailingGlobalDeclarations) {
    story_writer w;
    w.begin_container("root");
    w.emit(Command::END);
    w.end_container();
    w.begin_container("global decl");
    ev(w);
    w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("undeclared"));
    end_ev(w);
    w.emit(Command::END);
    w.end_container();
    auto story = load_story(w);
    runtime::globals store = story->make_globals();
    EXPECT_THROW(story->make_runner(store), std::runtime_error);
    EXPECT_FALSE(static_cast<runtime::internal::globals_impl&>(*store).initialized());
}

TEST(RunnerStep, ListsPrintThroughTheListTable) {
    story_writer w;
    w.add_list("colours", {{"red", 1}, {"green", 2}, {"blue", 3}});
    const std::int32_t id = w.add_initial_list({w.flag("colours", "blue"), w.flag("colours", "red")});
    w.emit(Command::LIST, static_cast<std::uint32_t>(id));
    w.emit(Command::NEWLINE);
    ev(w);
    w.emit(Command::LIST, static_cast<std::uint32_t>(id));
    w.emit(Command::LIST_COUNT);
    print_and_end(w);
    EXPECT_EQ(play(w), "red, blue\n2\n");
}

TEST(RunnerStep, TraceWritesOneLinePerInstruction) {
    auto w = bare([](story_writer& w) {
        text(w, "Hi");
        w.emit(Command::NEWLINE);
        push_int(w, 3);
        w.emit(Command::DEFINE_TEMP, 0xABCu);
        w.emit(Command::END);
    });
    played_story played = load_played(w);
    std::ostringstream trace;
    played.handle->set_trace(&trace);
    played.handle->getall();
    played.handle->set_trace(nullptr);
    const std::string text = trace.str();
    EXPECT_NE(text.find("cmd vm_STR flags NO_FLAGS str \"Hi\" \n"), std::string::npos) << text;
    EXPECT_NE(text.find("cmd vm_INT flags NO_FLAGS int 3 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("cmd vm_DEFINE_TEMP flags NO_FLAGS variable_name 0x00000abc is_redef no \n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("cmd end flags NO_FLAGS \n"), std::string::npos) << text;
}

}  // namespace
}  // namespace ink::test

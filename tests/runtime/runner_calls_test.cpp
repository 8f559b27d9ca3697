// Story functions, tunnels, threads with their choices, and external
// functions bound by the host.

#include <gtest/gtest.h>

#include <string>

#include "runner_play.h"

namespace ink::test {
namespace {

using runtime::lookahead;
using runtime::internal::name_hash;

// Function "f", placed at `f`, that returns `n`.
void function_returning(story_writer& w, label f, std::int32_t n) {
    w.place(f);
    w.begin_container("f");
    push_int(w, n);
    w.emit(Command::FUNCTION_RETURN);
    w.end_container();
}

// Caller: "Value: " then the function's result; the function returns 5.
TEST(RunnerCalls, FunctionWithExplicitReturnValue) {
    story_writer w;
    auto f = w.make_label();
    w.begin_container("root");
    text(w, "Value: ");
    w.emit(Command::START_EVAL);
    w.emit(Command::FUNCTION, f);
    print_and_end(w);
    w.end_container();
    function_returning(w, f, 5);
    EXPECT_EQ(play(w), "Value: 5\n");
}

// A function whose content runs out returns a void result, and its final
// newline does not break the caller's line.
TEST(RunnerCalls, FunctionWithoutReturnGluesIntoTheLine) {
    story_writer w;
    auto g = w.make_label();
    w.begin_container("root");
    text(w, "A ");
    w.emit(Command::START_EVAL);
    w.emit(Command::FUNCTION, g);
    w.emit(Command::POP);
    w.emit(Command::END_EVAL);
    last_line(w, "B");
    w.end_container();
    w.place(g);
    w.begin_container("g");
    line(w, "inside ");
    w.end_container();
    EXPECT_EQ(play(w), "A inside B\n");
}

// inc(ref x): x = x + 1, called on a temporary and on a global.
story_writer reference_parameters() {
    story_writer w;
    auto inc = w.make_label();
    w.begin_container("root");
    define_temp(w, name_hash("t"), 1);
    w.emit(Command::START_EVAL);
    w.emit(Command::VALUE_POINTER, name_hash("t"), 0);  // flag 0: a temporary of the caller
    w.emit(Command::FUNCTION, inc);
    w.emit(Command::POP);
    w.emit(Command::VALUE_POINTER, name_hash("g"), 1);  // flag 1: a global
    w.emit(Command::FUNCTION, inc);
    w.emit(Command::POP);
    w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("t"));
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    text(w, " ");
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("g"));
    print_and_end(w);
    w.end_container();

    w.place(inc);
    w.begin_container("inc");
    w.emit(Command::DEFINE_TEMP, name_hash("x"));
    assign_plus_one(w, name_hash("x"));
    w.emit(Command::START_EVAL);
    w.emit(Command::VOID);
    w.emit(Command::END_EVAL);
    w.emit(Command::FUNCTION_RETURN);
    w.end_container();

    declare_global(w, name_hash("g"), 10);
    return w;
}

TEST(RunnerCalls, FunctionsWriteBackReferenceParameters) {
    EXPECT_EQ(play(reference_parameters()), "2 11\n");
}

// t1 ends with "->-> t2": t1's frame is dropped (the caller's return
// position is not used) and t2, entered as a new tunnel, returns behind
// t1's tunnel return.
TEST(RunnerCalls, TunnelOnwards) {
    story_writer w;
    auto t1 = w.make_label(), t2 = w.make_label();
    w.begin_container("root");
    w.emit(Command::TUNNEL, t1);
    last_line(w, "back");
    w.end_container();
    w.place(t1);
    w.begin_container("t1");
    line(w, "in t1");
    w.emit(Command::START_EVAL);
    w.emit(Command::DIVERT_VAL, t2);
    w.emit(Command::END_EVAL);
    w.emit(Command::TUNNEL_RETURN);
    last_line(w, "after t2");
    w.end_container();
    w.place(t2);
    w.begin_container("t2");
    line(w, "in t2");
    w.emit(Command::TUNNEL_RETURN);
    w.end_container();
    EXPECT_EQ(play(w), "in t1\nin t2\nafter t2\n");
}

// Thread content: a choice, then a fall-through to the end of the thread's
// container, which finishes the thread and records its done position.
void thread_content(story_writer& w, label start, label chosen, const char* choice_text) {
    w.place(start);
    w.begin_container();
    auto end = w.make_label();
    choice(w, choice_text, chosen);
    w.emit(Command::DIVERT, end, CommandFlag::DIVERT_IS_FALLTHROUGH);
    w.place(end);
    w.end_container();
}

story_writer thread_and_main_choice() {
    story_writer w;
    auto thread = w.make_label(), in_thread = w.make_label(), in_main = w.make_label();
    w.begin_container("root");
    line(w, "Start");
    w.emit(Command::THREAD);
    w.emit(Command::DIVERT, thread);
    choice(w, "Main choice", in_main);
    w.emit(Command::DONE);
    w.place(in_main);
    last_line(w, "Took main choice");
    w.end_container();
    thread_content(w, thread, in_thread, "Thread choice");
    w.begin_container();
    w.place(in_thread);
    last_line(w, "Took thread choice");
    w.end_container();
    return w;
}

TEST(RunnerCalls, ThreadsGatherChoices) {
    EXPECT_EQ(play(thread_and_main_choice(), {1}),
              "Start\n?\n1: Thread choice\n2: Main choice\n> 1\nTook thread choice\n");
    EXPECT_EQ(play(thread_and_main_choice(), {2}),
              "Start\n?\n1: Thread choice\n2: Main choice\n> 2\nTook main choice\n");
}

// Each of two nested tunnels starts a thread that offers a choice: the
// return from the inner tunnel leaves a marker over the inner thread, and
// the return from the outer one must step over that marker and the outer
// thread to reach the outer tunnel's frame.
story_writer threads_in_nested_tunnels() {
    story_writer w;
    auto one = w.make_label(), two = w.make_label(), greet = w.make_label(), greeted = w.make_label(),
         quit = w.make_label();
    w.begin_container("root");
    w.emit(Command::TUNNEL, one);
    choice(w, "Quit", quit);
    w.emit(Command::DONE);
    w.place(quit);
    last_line(w, "Bye");
    w.end_container();
    // A tunnel that starts the greeting thread, then (when given one) enters
    // `inner` as a tunnel of its own, then returns.
    auto greeting_tunnel = [&](label tunnel, const label* inner) {
        w.place(tunnel);
        w.begin_container();
        w.emit(Command::THREAD);
        w.emit(Command::DIVERT, greet);
        if (inner != nullptr) w.emit(Command::TUNNEL, *inner);
        w.emit(Command::TUNNEL_RETURN);
        w.end_container();
    };
    greeting_tunnel(one, &two);
    greeting_tunnel(two, nullptr);
    thread_content(w, greet, greeted, "Greet");
    w.begin_container();
    w.place(greeted);
    last_line(w, "Hello");
    w.end_container();
    return w;
}

TEST(RunnerCalls, ThreadsStartedInsideNestedTunnels) {
    // The story stops at its choices before printing anything: one empty line.
    const std::string menu = "\n?\n1: Greet\n2: Greet\n3: Quit\n";
    EXPECT_EQ(play(threads_in_nested_tunnels(), {1}), menu + "> 1\nHello\n");
    EXPECT_EQ(play(threads_in_nested_tunnels(), {2}), menu + "> 2\nHello\n");
    EXPECT_EQ(play(threads_in_nested_tunnels(), {3}), menu + "> 3\nBye\n");
}

TEST(RunnerCalls, ChoosingCollapsesTheCallStacks) {
    played_story played = load_played(thread_and_main_choice());
    auto& runner = *played.handle;
    runner.getline();
    ASSERT_EQ(runner.num_choices(), 2u);
    EXPECT_EQ(runner.get_choice(0)->thread, 0u);
    EXPECT_EQ(runner.get_choice(1)->thread, runtime::internal::runner_impl::none);
    runner.choose(0);
    EXPECT_TRUE(played.runner().evaluation_stack().empty());
    // No thread region is left: a new thread starts again at id 0.
    EXPECT_EQ(runner.getline(), "Took thread choice\n");
}

// Eleven threads between two choices, never more than one running at once:
// every thread id since the last choice has a done position.
TEST(RunnerCalls, EleventhThreadBetweenTwoChoices) {
    story_writer w;
    auto thread = w.make_label(), chosen = w.make_label();
    w.begin_container("root");
    for (int i = 0; i < 11; ++i) {
        w.emit(Command::THREAD);
        w.emit(Command::DIVERT, thread);
    }
    w.emit(Command::DONE);
    w.end_container();
    thread_content(w, thread, chosen, "c");
    w.begin_container();
    w.place(chosen);
    last_line(w, "chosen");
    w.end_container();

    played_story played = load_played(w);
    auto& runner = *played.handle;
    runner.getline();
    ASSERT_EQ(runner.num_choices(), 11u);
    EXPECT_EQ(runner.get_choice(10)->thread, 10u);
    runner.choose(10);
    EXPECT_EQ(runner.getline(), "chosen\n");
}

// Taking a choice drops what other threads left on the call stacks: a
// passage of threads played many times does not grow them.
TEST(RunnerCalls, CallStacksDoNotGrowFromChoiceToChoice) {
    story_writer w;
    auto start = w.make_label(), thread = w.make_label();
    w.begin_container("root");
    w.place(start);
    line(w, "Again?");
    for (int i = 0; i < 3; ++i) {
        w.emit(Command::THREAD);
        w.emit(Command::DIVERT, thread);
    }
    w.emit(Command::DONE);
    w.end_container();
    thread_content(w, thread, start, "yes");

    played_story played = load_played(w);
    auto& runner = *played.handle;
    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(runner.getline(), "Again?\n");
        ASSERT_EQ(runner.num_choices(), 3u);
        runner.choose(round % 3);
    }
    EXPECT_LT(runner.statistics().stack.size, 10u);
    EXPECT_LT(runner.statistics().reference_stack.size, 10u);
}

// A thread entered by the story's last instruction would return past the
// end of the story.
TEST(RunnerCalls, ReturnOutsideTheStoryFails) {
    story_writer w;
    auto thread = w.make_label(), last = w.make_label();
    root_diverting_to(w, last);
    w.place(thread);
    w.begin_container("t");
    w.emit(Command::DONE);
    w.end_container();
    w.place(last);
    w.emit(Command::THREAD);
    w.emit(Command::DIVERT, thread);
    played_story played = load_played(w);
    EXPECT_EQ(failure_of_getline(*played.handle), "Callstack return is outside bounds of story!");
}

story_writer external_call(std::uint32_t fallback_target_or_zero, bool with_fallback_function) {
    story_writer w;
    auto fallback = w.make_label();
    w.begin_container("root");
    w.emit(Command::START_EVAL);
    w.emit_int(2);
    w.emit_int(3);
    w.emit(Command::CALL_EXTERNAL, name_hash("combine"), 2);
    if (fallback_target_or_zero == 0)
        w.emit(Command::FUNCTION, 0u, CommandFlag::FALLBACK_FUNCTION);
    else
        w.emit(Command::FUNCTION, fallback, CommandFlag::FALLBACK_FUNCTION);
    print_and_end(w);
    w.end_container();
    w.place(fallback);
    if (with_fallback_function) {
        // fallback(a, b) = a - b
        w.begin_container("fallback");
        w.emit(Command::DEFINE_TEMP, name_hash("b"));
        w.emit(Command::DEFINE_TEMP, name_hash("a"));
        w.emit(Command::START_EVAL);
        w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("a"));
        w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("b"));
        w.emit(Command::SUBTRACT);
        w.emit(Command::END_EVAL);
        w.emit(Command::FUNCTION_RETURN);
        w.end_container();
    } else {
        w.emit(Command::END);
    }
    return w;
}

TEST(RunnerCalls, ExternalFunctions) {
    {
        played_story played = load_played(external_call(0, false));
        played.handle->bind(
            "combine", [](int a, int b) { return a * 10 + b; }, lookahead::safe);
        played.handle->bind(
            "combine", [](int, int) { return 0; }, lookahead::safe);  // the first binding stays
        EXPECT_EQ(played.handle->getline(), "23\n");
    }
    {
        played_story played = load_played(external_call(1, true));
        EXPECT_EQ(played.handle->getline(), "-1\n") << "unbound: the fallback runs with the arguments";
    }
    {
        played_story played = load_played(external_call(0, false));
        EXPECT_EQ(failure_of_getline(*played.handle),
                  "Exetrnal function was not binded, and no fallback function provided!");
    }
    {
        played_story played = load_played(external_call(0, false));
        played.handle->bind(
            "combine", [](float a, std::string b) { return std::to_string(static_cast<int>(a)) + "+" + b; },
            lookahead::safe);
        EXPECT_EQ(played.handle->getline(), "2+3\n") << "arguments and results are converted";
    }
    {
        played_story played = load_played(external_call(0, false));
        played.handle->bind(
            "combine", [](int a) { return a; }, lookahead::safe);
        EXPECT_EQ(failure_of_getline(*played.handle),
                  "External function called with a different number of arguments than it takes!");
    }
}

// A function with outside effects is not called while the runner looks past
// a line end: it runs once, when its own line is taken.
TEST(RunnerCalls, ExternalNotLookaheadSafeRunsWithItsLine) {
    story_writer w;
    w.begin_container("root");
    line(w, "A");
    w.emit(Command::START_EVAL);
    w.emit(Command::CALL_EXTERNAL, name_hash("log"), 0);
    w.emit(Command::FUNCTION, 0u, CommandFlag::FALLBACK_FUNCTION);
    w.emit(Command::POP);
    w.emit(Command::END_EVAL);
    last_line(w, "B");
    w.end_container();

    for (lookahead mode : {lookahead::unsafe, lookahead::safe}) {
        played_story played = load_played(w);
        int calls = 0;
        played.handle->bind(
            "log", [&calls]() { ++calls; }, mode);
        EXPECT_EQ(played.handle->getline(), "A\n");
        EXPECT_EQ(calls, mode == lookahead::unsafe ? 0 : 1);
        EXPECT_EQ(played.handle->getline(), "B\n");
        EXPECT_EQ(calls, mode == lookahead::unsafe ? 1 : 2);
    }
}

TEST(RunnerCalls, CallFailures) {
    struct example {
        const char* expected;
        story_writer story;
    };
    example examples[] = {
        {"Varibale containing function could not be found!", story_of([](story_writer& w) {
             w.emit(Command::FUNCTION, name_hash("nothing"), CommandFlag::FUNCTION_TO_VARIABLE);
         })},
        {"Variable containing tunnel target could not be found!", story_of([](story_writer& w) {
             w.emit(Command::TUNNEL, name_hash("nothing"), CommandFlag::TUNNEL_TO_VARIABLE);
         })},
        {"fallback function but no function call before?",
         story_of([](story_writer& w) { w.emit(Command::FUNCTION, 0u, CommandFlag::FALLBACK_FUNCTION); })},
        {"Diverting past end of story data!", story_of([](story_writer& w) { w.emit(Command::TUNNEL, 100000u); })},
        {"Diverting past end of story data!", story_of([](story_writer& w) { w.emit(Command::FUNCTION, 100000u); })},
        {"Attempting to pop_frame when no frames exist! Stack reset.", story_of([](story_writer& w) {
             define_temp(w, name_hash("t"), 1);
             w.emit(Command::FUNCTION_RETURN);
         })},
    };
    for (example& e : examples) {
        played_story played = load_played(e.story);
        EXPECT_EQ(failure_of_getline(*played.handle), e.expected);
    }
}

// Calls, tunnels and threads without end stop at the depth limit with the
// runner's own message, the runner reset as after any failed step.
TEST(RunnerCalls, EndlessNestingStopsAtTheDepthLimit) {
    const std::string message = "Call stack overflow: the story nests more than " +
                                std::to_string(runtime::internal::runner_impl::call_depth_limit) +
                                " function calls, tunnels and threads";
    // A story whose root enters container "self" as `command` does, and
    // "self" enters itself again the same way before anything else.
    auto nesting_itself = [](Command command) {
        story_writer w;
        auto self = w.make_label();
        auto enter = [&] {
            if (command == Command::THREAD) {
                w.emit(Command::THREAD);
                w.emit(Command::DIVERT, self);
            } else {
                w.emit(command, self);
            }
        };
        w.begin_container("root");
        enter();
        last_line(w, "never");
        w.end_container();
        w.place(self);
        w.begin_container("self");
        enter();
        w.emit(command == Command::TUNNEL ? Command::TUNNEL_RETURN : Command::DONE);
        w.end_container();
        return w;
    };
    for (const Command command : {Command::FUNCTION, Command::TUNNEL, Command::THREAD}) {
        played_story played = load_played(nesting_itself(command));
        EXPECT_EQ(failure_of_getline(*played.handle), message) << static_cast<int>(command);
    }
}

// Function "down" raises global `depth` by one and calls itself again
// while `depth` is below `calls`, then returns nothing: `calls` nested calls.
story_writer recursion_of_depth(std::int32_t calls) {
    const std::uint32_t name = name_hash("depth");
    story_writer w;
    auto down = w.make_label(), deeper = w.make_label(), back = w.make_label();
    auto call_down = [&] {
        w.emit(Command::FUNCTION, down);
        w.emit(Command::START_EVAL);
        w.emit(Command::POP);  // the void result
        w.emit(Command::END_EVAL);
    };
    w.begin_container("root");
    call_down();
    last_line(w, "back");
    w.end_container();
    w.place(down);
    w.begin_container("down");
    assign_plus_one(w, name);
    divert_while_below(w, name, calls, deeper);
    w.emit(Command::DIVERT, back);
    w.place(deeper);
    call_down();
    w.place(back);
    w.emit(Command::START_EVAL);
    w.emit(Command::VOID);
    w.emit(Command::FUNCTION_RETURN);
    w.end_container();
    declare_global(w, name, 0);
    return w;
}

// The limit counts frames: a recursion exactly as deep returns, one deeper fails.
TEST(RunnerCalls, RecursionAsDeepAsTheLimitReturns) {
    const auto limit = static_cast<std::int32_t>(runtime::internal::runner_impl::call_depth_limit);
    EXPECT_EQ(play(recursion_of_depth(limit)), "back\n");
    played_story played = load_played(recursion_of_depth(limit + 1));
    EXPECT_NE(failure_of_getline(*played.handle).find("Call stack overflow"), std::string::npos);
}

// A thread whose content ends with "done" records the thread's done
// position there, as a fall-through would: its choice can be taken.
TEST(RunnerCalls, DoneInAThreadRecordsItsDonePosition) {
    story_writer w;
    auto thread = w.make_label(), chosen = w.make_label();
    w.begin_container("root");
    w.emit(Command::THREAD);
    w.emit(Command::DIVERT, thread);
    w.emit(Command::DONE);
    w.end_container();
    w.place(thread);
    w.begin_container("t");
    choice(w, "c", chosen);
    w.emit(Command::DONE);
    w.place(chosen);
    last_line(w, "Taken");
    w.end_container();
    // The passage prints nothing before its choice: an empty first line.
    EXPECT_EQ(play(w, {1}), "\n?\n1: c\n> 1\nTaken\n");
}

// Temporaries defined before a thread are still there after it has run, in
// the flow that started it (the thread's own are not: see the call stack's
// tests).
TEST(RunnerCalls, TemporariesSurviveAThread) {
    story_writer w;
    auto thread = w.make_label();
    w.begin_container("root");
    define_temp(w, name_hash("x"), 7);
    w.emit(Command::THREAD);
    w.emit(Command::DIVERT, thread);
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, name_hash("x"));
    print_and_end(w);
    w.end_container();
    w.place(thread);
    w.begin_container("t");
    define_temp(w, name_hash("y"), 8);
    text(w, "In thread. ");
    w.emit(Command::DONE);
    w.end_container();
    EXPECT_EQ(play(w), "In thread. 7\n");
}

// A function value held in a variable (a divert target) can be called.
TEST(RunnerCalls, FunctionThroughAVariable) {
    story_writer w;
    auto f = w.make_label();
    w.begin_container("root");
    w.emit(Command::START_EVAL);
    w.emit(Command::DIVERT_VAL, f);
    w.emit(Command::END_EVAL);
    w.emit(Command::DEFINE_TEMP, name_hash("which"));
    w.emit(Command::START_EVAL);
    w.emit(Command::FUNCTION, name_hash("which"), CommandFlag::FUNCTION_TO_VARIABLE);
    print_and_end(w);
    w.end_container();
    function_returning(w, f, 42);
    EXPECT_EQ(play(w), "42\n");
}

}  // namespace
}  // namespace ink::test

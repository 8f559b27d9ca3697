// Runner benchmarks on generated stories:
// - an arithmetic loop, and the same loop in Lua 5.4 in the same run, with our
//   time per loop iteration as a ratio to Lua's (goal: at most 3). The loop
//   runs as a story runs, in one `getline`, as Lua's runs in one call; it is
//   also timed one `step` call per instruction (instructions per second),
//   which is how a host would single-step a story, not how it plays one;
// - `getline` on a long passage of short lines with glue and tags (lines per
//   second, heap allocations per line; goal: none);
// - `getline` on lines of 13, 80 and 400 bytes, as a string (goal: at most
//   the one allocation of the string returned) and into a stream (goal: none);
// - one `choose` and the advance to the next choices, on a passage whose 10
//   choices come from 10 threads.
// Heap allocations are counted by replacing the global operator new, plain
// and aligned.

// The replaced operator delete frees what the replaced operator new got from
// malloc; GCC cannot see that pairing across the replacement and warns at
// every inlined delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "runtime/globals_interface.h"
#include "runtime/impl/array.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/story_impl.h"
#include "story_format/story_writer.h"

#include <benchmark/benchmark.h>

#include "support/lua_comparison.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Calls of the global operator new since the program started. The benchmarks
// run on one thread, so a plain counter is enough.
std::uint64_t heap_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++heap_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

// The runtime's stacks and arrays start on a cache line and so come from the
// aligned overloads (the array forms forward to these): they count as well.
void* operator new(std::size_t size, std::align_val_t alignment) {
    ++heap_allocations;
    const auto bytes = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + bytes - 1) / bytes * bytes;
    if (void* block = std::aligned_alloc(bytes, rounded)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

namespace {

using fernhollow::bench::alternate_with_lua;
using fernhollow::bench::lua_loop;
using ink::story_format::label;
using ink::story_format::story_writer;
using ink::runtime::internal::Command;
using ink::runtime::internal::CommandFlag;
using ink::runtime::internal::name_hash;
using ink::runtime::internal::runner_impl;
using ink::runtime::internal::story_impl;

constexpr std::int32_t loop_iterations = 10000;
constexpr int passage_groups = 500;  // each gives two lines: one with a tag, one glued
constexpr int thread_choices = 10;

// The allocation counters mean something only if the runtime's own storage
// reaches the replaced operators; a stack's storage must show in the count.
void require_runtime_storage_counted() {
    const std::uint64_t before = heap_allocations;
    {
        ink::runtime::internal::managed_array<ink::runtime::internal::value, 4> probe;
        benchmark::DoNotOptimize(probe.data());
    }
    if (heap_allocations == before) throw std::logic_error("the runtime's stack storage escapes the allocation count");
}

// A story and one runner on it, as the story view holds them.
struct Played {
    story_impl story;
    ink::runtime::runner handle;
    runner_impl& runner;

    explicit Played(std::vector<std::uint8_t> bytes)
        : story(std::move(bytes)),
          handle(story.make_runner()),
          runner(static_cast<runner_impl&>(*handle)) {
        require_runtime_storage_counted();
        runner.set_rng_seed(1);
    }
};

// How the loop's instructions are laid out: all in one evaluation, or as the
// ink compiler lays out statements, each evaluated on its own, reassignments
// marked as such, and the condition's evaluation ended before its divert.
enum class loop_layout { one_evaluation, compiled_ink };

// ~ temp i = 0, sum = 0
// - (loop) ~ sum = sum + i * 3 % 7
//          ~ i = i + 1
//          { i < N: -> loop }
// then prints sum. 16 instructions per iteration in one evaluation, 22 as
// compiled ink.
std::vector<std::uint8_t> arithmetic_story(std::int32_t iterations, loop_layout layout = loop_layout::one_evaluation) {
    story_writer w;
    const std::uint32_t i = name_hash("i");
    const std::uint32_t sum = name_hash("sum");
    const bool compiled = layout == loop_layout::compiled_ink;
    const std::uint8_t reassign = compiled ? static_cast<std::uint8_t>(CommandFlag::ASSIGNMENT_IS_REDEFINE) : 0;
    // A statement's own evaluation, in the compiled layout.
    auto begin_statement = [&] {
        if (compiled) w.emit(Command::START_EVAL);
    };
    auto end_statement = [&] {
        if (compiled) w.emit(Command::END_EVAL);
    };
    w.begin_container("loop_story");
    w.emit(Command::START_EVAL);
    w.emit_int(0);
    w.emit(Command::DEFINE_TEMP, i);
    w.emit_int(0);
    w.emit(Command::DEFINE_TEMP, sum);
    end_statement();
    const label loop = w.here_label();
    begin_statement();
    w.emit(Command::PUSH_VARIABLE_VALUE, sum);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(3);
    w.emit(Command::MULTIPLY);
    w.emit_int(7);
    w.emit(Command::MOD);
    w.emit(Command::ADD);
    w.emit(Command::DEFINE_TEMP, sum, reassign);
    end_statement();
    begin_statement();
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::DEFINE_TEMP, i, reassign);
    end_statement();
    begin_statement();
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(iterations);
    w.emit(Command::LESS_THAN);
    end_statement();
    w.emit(Command::DIVERT, loop, CommandFlag::DIVERT_HAS_CONDITION);
    begin_statement();
    w.emit(Command::PUSH_VARIABLE_VALUE, sum);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    w.end_container();
    return w.bytes();
}

constexpr const char* lua_arithmetic_loop = R"(
local n = ...
local i, sum = 0, 0
repeat
  sum = sum + i * 3 % 7
  i = i + 1
until not (i < n)
return sum
)";

// Runs the loop story from its start to its end one step at a time; returns
// the number of instructions executed.
std::uint64_t step_through(runner_impl& runner) {
    runner.move_to(name_hash("loop_story"));
    std::uint64_t steps = 0;
    while (runner.position() != nullptr) {
        runner.step();
        ++steps;
    }
    return steps;
}

// Both loops must compute the same sum, or the comparison means nothing.
void check_same_sum(Played& played, lua_loop& lua) {
    played.runner.move_to(name_hash("loop_story"));
    const std::string ours = played.runner.getline();
    const std::string theirs = std::to_string(lua.run(loop_iterations)) + "\n";
    if (ours != theirs) throw std::runtime_error("the story's loop gives " + ours + ", Lua's " + theirs);
}

void BM_StepArithmeticLoop(benchmark::State& state) {
    Played played(arithmetic_story(loop_iterations));
    step_through(played.runner);
    std::uint64_t steps = 0;
    const std::uint64_t allocations_before = heap_allocations;
    for (auto _ : state) {
        steps += step_through(played.runner);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
    state.counters["ns_per_loop_iteration"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * loop_iterations,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_step"] =
        static_cast<double>(heap_allocations - allocations_before) / static_cast<double>(steps);
}
BENCHMARK(BM_StepArithmeticLoop)->Unit(benchmark::kMicrosecond);

void BM_LuaArithmeticLoop(benchmark::State& state) {
    lua_loop lua(lua_arithmetic_loop);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lua.run(loop_iterations));
    }
    state.counters["ns_per_loop_iteration"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * loop_iterations,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LuaArithmeticLoop)->Unit(benchmark::kMicrosecond);

// Our loop, run by `run_ours`, and Lua's, alternated within one benchmark so
// both see the same machine state; reports our CPU time per loop iteration as
// a ratio to Lua's.
template <typename RunOurs>
void ratio_to_lua(benchmark::State& state, loop_layout layout, RunOurs run_ours) {
    Played played(arithmetic_story(loop_iterations, layout));
    lua_loop lua(lua_arithmetic_loop);
    check_same_sum(played, lua);
    alternate_with_lua(state, lua, loop_iterations, [&] { run_ours(played.runner); });
}

// The goal's figure: the loop as the story is played, one getline running it
// to its printed sum as Lua's call runs its loop to the returned sum.
void play_loop(runner_impl& runner) {
    runner.move_to(name_hash("loop_story"));
    benchmark::DoNotOptimize(runner.getline());
}

void BM_ArithmeticLoopRatioToLua(benchmark::State& state) {
    ratio_to_lua(state, loop_layout::one_evaluation, play_loop);
}
BENCHMARK(BM_ArithmeticLoopRatioToLua)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same loop laid out as the ink compiler lays it out.
void BM_CompiledInkArithmeticLoopRatioToLua(benchmark::State& state) {
    ratio_to_lua(state, loop_layout::compiled_ink, play_loop);
}
BENCHMARK(BM_CompiledInkArithmeticLoopRatioToLua)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same loop, one step call per instruction.
void BM_SteppedArithmeticLoopRatioToLua(benchmark::State& state) {
    ratio_to_lua(state, loop_layout::one_evaluation,
                 [](runner_impl& runner) { benchmark::DoNotOptimize(step_through(runner)); });
}
BENCHMARK(BM_SteppedArithmeticLoopRatioToLua)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A knot of short lines: every group is a line with a tag, then a line
// whose newline glue takes back ("Glued" + " on").
std::vector<std::uint8_t> passage_story(int groups) {
    story_writer w;
    w.begin_container("passage", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    const std::uint32_t tag = w.add_string("speaker: narrator");
    const std::uint32_t text = w.add_string("A short line.");
    const std::uint32_t glued = w.add_string("Glued");
    const std::uint32_t on = w.add_string(" on.");
    for (int group = 0; group < groups; ++group) {
        w.emit(Command::TAG, tag);
        w.emit(Command::STR, text);
        w.emit(Command::NEWLINE);
        w.emit(Command::STR, glued);
        w.emit(Command::NEWLINE);
        w.emit(Command::GLUE);
        w.emit(Command::STR, on);
        w.emit(Command::NEWLINE);
    }
    w.emit(Command::END);
    w.end_container();
    return w.bytes();
}

std::uint64_t read_passage(runner_impl& runner) {
    runner.move_to(name_hash("passage"));
    std::uint64_t lines = 0;
    while (runner.can_continue()) {
        benchmark::DoNotOptimize(runner.getline());
        ++lines;
    }
    return lines;
}

void BM_GetlineShortLinesWithGlueAndTags(benchmark::State& state) {
    Played played(passage_story(passage_groups));
    read_passage(played.runner);
    std::uint64_t lines = 0;
    const std::uint64_t allocations_before = heap_allocations;
    for (auto _ : state) {
        lines += read_passage(played.runner);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(lines));
    state.counters["allocations_per_line"] =
        static_cast<double>(heap_allocations - allocations_before) / static_cast<double>(lines);
}
BENCHMARK(BM_GetlineShortLinesWithGlueAndTags)->Unit(benchmark::kMicrosecond);

// A knot of `count` lines, each `length` bytes with its line feed.
std::vector<std::uint8_t> lines_story(int count, int length) {
    story_writer w;
    w.begin_container("lines", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    std::string text;
    while (static_cast<int>(text.size()) < length - 1) text += text.size() % 6 == 5 ? ' ' : 'a';
    const std::uint32_t line = w.add_string(text);
    for (int i = 0; i < count; ++i) {
        w.emit(Command::STR, line);
        w.emit(Command::NEWLINE);
    }
    w.emit(Command::END);
    w.end_container();
    return w.bytes();
}

// Discards what is written to it without allocating.
class null_buffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// `getline` on lines of 13, 80 and 400 bytes: the string form may allocate
// only the string it returns (none while it fits the small-string buffer),
// the stream form nothing.
template <typename ReadLine>
void getline_of_length(benchmark::State& state, ReadLine read_line) {
    constexpr int lines_per_passage = 200;
    Played played(lines_story(lines_per_passage, static_cast<int>(state.range(0))));
    const auto read_all = [&] {
        played.runner.move_to(name_hash("lines"));
        std::uint64_t lines = 0;
        while (played.runner.can_continue()) {
            read_line(played.runner);
            ++lines;
        }
        return lines;
    };
    read_all();
    std::uint64_t lines = 0;
    const std::uint64_t allocations_before = heap_allocations;
    for (auto _ : state) {
        lines += read_all();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(lines));
    state.counters["allocations_per_line"] =
        static_cast<double>(heap_allocations - allocations_before) / static_cast<double>(lines);
}

void BM_GetlineString(benchmark::State& state) {
    getline_of_length(state, [](runner_impl& runner) { benchmark::DoNotOptimize(runner.getline()); });
}
BENCHMARK(BM_GetlineString)->Arg(13)->Arg(80)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_GetlineStream(benchmark::State& state) {
    null_buffer discard;
    std::ostream out(&discard);
    getline_of_length(state, [&](runner_impl& runner) { runner.getline(out); });
}
BENCHMARK(BM_GetlineStream)->Arg(13)->Arg(80)->Arg(400)->Unit(benchmark::kMicrosecond);

// "hub" prints a line and starts 10 threads; thread k offers "Option k",
// which leads back to "hub". A thread records where it was left with a
// fall-through divert to the end of the story, which also ends the thread.
std::vector<std::uint8_t> threaded_choices_story(int choices) {
    story_writer w;
    const label hub = w.make_label();
    const label story_end = w.make_label();
    std::vector<label> options;
    for (int k = 0; k < choices; ++k) options.push_back(w.make_label());
    w.begin_container("root");
    w.place(hub);
    w.begin_container("hub", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    w.emit(Command::STR, w.add_string("The hub."));
    w.emit(Command::NEWLINE);
    for (const label& option : options) {
        w.emit(Command::THREAD);
        w.emit(Command::DIVERT, option);
    }
    w.emit(Command::DONE);
    w.end_container();
    for (int k = 0; k < choices; ++k) {
        w.place(options[static_cast<std::size_t>(k)]);
        w.begin_container("option" + std::to_string(k), CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
        w.emit(Command::START_EVAL);
        w.emit(Command::START_STR);
        w.emit(Command::STR, w.add_string("Option " + std::to_string(k)));
        w.emit(Command::END_STR);
        w.emit(Command::END_EVAL);
        w.emit(Command::CHOICE, hub, CommandFlag::CHOICE_HAS_START_CONTENT);
        w.emit(Command::DIVERT, story_end, CommandFlag::DIVERT_IS_FALLTHROUGH);
        w.emit(Command::DONE);
        w.end_container();
    }
    w.end_container();
    w.place(story_end);
    return w.bytes();
}

void advance_to_choices(runner_impl& runner) {
    while (runner.can_continue()) {
        benchmark::DoNotOptimize(runner.getline());
    }
}

void BM_ChooseAmongTenThreadedChoices(benchmark::State& state) {
    Played played(threaded_choices_story(thread_choices));
    played.runner.move_to(name_hash("root"));
    advance_to_choices(played.runner);
    if (played.runner.num_choices() != thread_choices) {
        throw std::runtime_error("the hub offers " + std::to_string(played.runner.num_choices()) + " choices");
    }
    std::uint32_t next = 0;
    const std::uint64_t allocations_before = heap_allocations;
    for (auto _ : state) {
        played.runner.choose(next);
        advance_to_choices(played.runner);
        next = (next + 1) % thread_choices;
    }
    state.counters["allocations_per_choice"] =
        static_cast<double>(heap_allocations - allocations_before) / static_cast<double>(state.iterations());
    // Each choice collapses the threads away; entries that stay behind on
    // the call stack make every later choice slower.
    state.counters["call_stack_entries_at_end"] = static_cast<double>(played.runner.statistics().stack.size);
}
BENCHMARK(BM_ChooseAmongTenThreadedChoices)->Unit(benchmark::kMicrosecond);

}  // namespace

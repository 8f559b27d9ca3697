// The look-ahead after a line end on a story that prints only white space
// for a long while: a line, then a loop of n passes each printing one space
// (a temporary counted up, a conditional divert back), then "Next.".
//
// Taking the first line looks ahead through the whole loop before "Next."
// shows that the line ended; taking the second runs the loop again. Time per
// loop pass must not grow with n (goal: n = 100,000 under 20 ms).

#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/story_impl.h"
#include "story_format/story_writer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ink::story_format::label;
using ink::story_format::story_writer;
using ink::runtime::internal::Command;
using ink::runtime::internal::CommandFlag;
using ink::runtime::internal::name_hash;
using ink::runtime::internal::runner_impl;
using ink::runtime::internal::story_impl;

std::vector<std::uint8_t> space_loop_story(std::int32_t passes) {
    story_writer w;
    const std::uint32_t i = name_hash("i");
    w.begin_container("space_loop", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    w.emit(Command::STR, w.add_string("A line."));
    w.emit(Command::NEWLINE);
    w.emit(Command::START_EVAL);
    w.emit_int(0);
    w.emit(Command::DEFINE_TEMP, i);
    w.emit(Command::END_EVAL);
    const label loop = w.here_label();
    w.emit(Command::STR, w.add_string(" "));
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::DEFINE_TEMP, i, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(passes);
    w.emit(Command::LESS_THAN);
    w.emit(Command::END_EVAL);
    w.emit(Command::DIVERT, loop, CommandFlag::DIVERT_HAS_CONDITION);
    w.emit(Command::STR, w.add_string("Next."));
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    w.end_container();
    return w.bytes();
}

void BM_LookAheadThroughSpaces(benchmark::State& state) {
    const auto passes = static_cast<std::int32_t>(state.range(0));
    story_impl story(space_loop_story(passes));
    ink::runtime::runner handle = story.make_runner();
    auto& runner = static_cast<runner_impl&>(*handle);
    for (auto _ : state) {
        runner.move_to(name_hash("space_loop"));
        const std::string first = runner.getline();
        const std::string second = runner.getline();
        if (first != "A line.\n" || second != "Next.\n")
            throw std::runtime_error("the space loop printed " + first + second);
    }
    state.counters["ns_per_pass"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(passes),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookAheadThroughSpaces)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

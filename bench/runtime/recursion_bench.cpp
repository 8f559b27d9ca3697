// Returning from deep recursion: a story function that calls itself `depth`
// deep and adds one on every return, ten times in a passage, each result on
// a line of its own. Every call appends a function start to the output and
// every return a function end, whose clean-up of the line must not walk back
// over all the calls still open below it: the time per call and return
// should not grow with the depth. At the depth of 100,000 (the call stack's
// limit) the passage makes a million nested calls and returns.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "runtime/globals_interface.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"
#include "runtime/impl/value.h"

namespace {

using ink::runtime::internal::name_hash;
using ink::runtime::internal::runner_impl;
using ink::runtime::internal::story_impl;

constexpr int lines_per_passage = 10;

std::string recursion_source(std::int64_t depth) {
    return "=== passage ===\n"
           "~ temp line = 0\n"
           "- (again)\n"
           "{deep(" +
           std::to_string(depth) +
           ")}\n"
           "~ line = line + 1\n"
           "{line < " +
           std::to_string(lines_per_passage) +
           ": -> again}\n"
           "-> END\n"
           "=== function deep(n) ===\n"
           "{n > 1:\n"
           "  ~ return deep(n - 1) + 1\n"
           "}\n"
           "~ return 1\n";
}

std::vector<std::uint8_t> compiled(const std::string& source) {
    ink::compiler::compile_result result = ink::compiler::compile_source(source, "recursion.ink");
    if (!result.ok()) throw std::runtime_error(result.diagnostics.front().to_string());
    return std::move(result.story);
}

void BM_ReturnFromDeepRecursion(benchmark::State& state) {
    const std::int64_t depth = state.range(0);
    story_impl story(compiled(recursion_source(depth)));
    ink::runtime::runner handle = story.make_runner();
    auto& runner = static_cast<runner_impl&>(*handle);
    const std::string expected = std::to_string(depth) + "\n";
    for (auto _ : state) {
        runner.move_to(name_hash("passage"));
        int lines = 0;
        while (runner.can_continue()) {
            if (runner.getline() != expected) throw std::runtime_error("the recursion gave another result");
            ++lines;
        }
        if (lines != lines_per_passage) throw std::runtime_error("the passage has another number of lines");
    }
    // Items are nested calls, each with its return.
    state.SetItemsProcessed(state.iterations() * depth * lines_per_passage);
}
BENCHMARK(BM_ReturnFromDeepRecursion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

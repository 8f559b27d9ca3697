// A loop written in ink, compiled by our compiler and played by the runtime,
// against the same loop in Lua 5.4 in the same run. The loop is driven by a
// tunnel called from a labelled gather, and each pass goes through a
// `{ - cond: … }` chain; our CPU time per loop iteration is reported as a
// ratio to Lua's (counter ratio_to_lua; goal: at most 3).

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "runtime/globals_interface.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"
#include "runtime/impl/value.h"
#include "support/lua_comparison.h"

namespace {

using fernhollow::bench::alternate_with_lua;
using fernhollow::bench::lua_loop;
using ink::runtime::internal::name_hash;
using ink::runtime::internal::runner_impl;
using ink::runtime::internal::story_impl;

constexpr int loop_iterations = 10000;

std::string ink_loop() {
    return "VAR sum = 0\n"
           "VAR i = 0\n"
           "== loop_story ==\n"
           "~ sum = 0\n"
           "~ i = 0\n"
           "- (top)\n"
           "-> step ->\n"
           "{ i < " +
           std::to_string(loop_iterations) +
           ": -> top }\n"
           "{sum}\n"
           "-> END\n"
           "== step ==\n"
           "~ sum = sum + i * 3 % 7\n"
           "{\n"
           "- i % 3 == 0: ~ sum = sum + 1\n"
           "- i % 3 == 1: ~ sum = sum + 2\n"
           "- else: ~ sum = sum - 1\n"
           "}\n"
           "~ i = i + 1\n"
           "->->\n";
}

constexpr const char* lua_source = R"(
local n = ...
local sum, i = 0, 0
local function step()
  sum = sum + i * 3 % 7
  if i % 3 == 0 then sum = sum + 1
  elseif i % 3 == 1 then sum = sum + 2
  else sum = sum - 1 end
  i = i + 1
end
repeat step() until not (i < n)
return sum
)";

std::vector<std::uint8_t> compiled_loop() {
    ink::compiler::compile_result result = ink::compiler::compile_source(ink_loop(), "loop.ink");
    if (!result.ok()) throw std::runtime_error(result.diagnostics.front().to_string());
    return std::move(result.story);
}

struct Played {
    story_impl story;
    ink::runtime::runner handle;
    runner_impl& runner;

    explicit Played(std::vector<std::uint8_t> bytes)
        : story(std::move(bytes)),
          handle(story.make_runner()),
          runner(static_cast<runner_impl&>(*handle)) {}

    std::string run() {
        runner.move_to(name_hash("loop_story"));
        return runner.getline();
    }
};

// Both alternate inside one benchmark, so that they see the same machine.
void BM_CompiledInkLoopRatioToLua(benchmark::State& state) {
    Played played(compiled_loop());
    lua_loop lua(lua_source);
    const std::string ours = played.run();
    const std::string theirs = std::to_string(lua.run(loop_iterations)) + "\n";
    if (ours != theirs) throw std::runtime_error("the ink loop gives " + ours + ", Lua's " + theirs);
    alternate_with_lua(state, lua, loop_iterations, [&] { benchmark::DoNotOptimize(played.run()); });
}
BENCHMARK(BM_CompiledInkLoopRatioToLua)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

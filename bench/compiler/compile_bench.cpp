// Compile speed and peak memory on generated stories of 1, 5 and 10 MB of ink:
// - "plain": knots, stitches, choices with brackets and conditions, nested
//   choices, labelled gathers, text with tags and glue;
// - "logic": the same shape, every knot also with variables, expressions,
//   conditionals, alternatives and function calls;
// - "many knots": 100,000 knots of one line each.
// Goals: at least 20 MB of source per second at every size (counter
// MB_per_second), the same speed at 10 MB as at 1 MB (counter
// speed_ratio_10MB_to_1MB of the scaling benchmark: near 1 when compile time
// grows linearly), 100,000 knots in under a second, and a peak heap use below
// 10 times the source size (counter peak_memory_per_source_byte). Heap use is
// measured by replacing the global operator new and delete, plain and aligned.

// The replaced operator delete frees what the replaced operator new got from
// malloc; GCC cannot see that pairing across the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "compiler/compiler.h"

namespace {

// Bytes currently allocated through operator new, and the most seen since the
// last reset. One thread: plain counters suffice.
std::size_t heap_in_use = 0;
std::size_t heap_peak = 0;

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    heap_in_use += malloc_usable_size(block);
    if (heap_in_use > heap_peak) heap_peak = heap_in_use;
    return block;
}

void operator delete(void* block) noexcept {
    if (!block) return;
    heap_in_use -= malloc_usable_size(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

// Storage asked for with an alignment (as the runtime's arrays do) counts as well.
void* operator new(std::size_t size, std::align_val_t alignment) {
    const auto bytes = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + bytes - 1) / bytes * bytes;
    void* block = std::aligned_alloc(bytes, rounded);
    if (!block) throw std::bad_alloc();
    heap_in_use += malloc_usable_size(block);
    if (heap_in_use > heap_peak) heap_peak = heap_in_use;
    return block;
}

void operator delete(void* block, std::align_val_t) noexcept {
    operator delete(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    operator delete(block);
}

namespace {

constexpr std::size_t megabyte = 1 << 20;

std::string plain_knot(int k) {
    const std::string n = std::to_string(k);
    std::string s;
    s += "=== knot_" + n + " ===\n";
    s += "# place: room " + n + "\n";
    s += "The corridor bends here, and the lamps of room " + n + " flicker in the draught. # mood: uneasy\n";
    s += "Someone has left a note on the table <>\n";
    s += "and a key beside it.\n";
    s += "- (top)\n";
    s += "* (read) [Read the note] You unfold the note. It says nothing you did not know.\n";
    s += "  * * [Keep it] You pocket it. # item: note\n";
    s += "  * * [Burn it] It curls in the flame.\n";
    s += "  - - The room is quiet again.\n";
    s += "* {read} Take the key[.] and turn it over in your hand.\n";
    s += "+ [Wait a while] Time passes. -> top\n";
    s += "- (leave) You step out.\n";
    s += "-> knot_" + std::to_string(k + 1) + ".side\n";
    s += "= side\n";
    s += "A side passage, narrow and cold.\n";
    s += "* [Go on] -> knot_" + std::to_string(k + 1) + "\n";
    s += "* [Go back] -> knot_" + n + ".top\n";
    return s;
}

std::string logic_knot(int k) {
    const std::string n = std::to_string(k);
    std::string s = plain_knot(k);
    s += "= reckoning\n";
    s += "~ temp cost = " + std::to_string(k % 7 + 1) + " * 2 + gold % 3\n";
    s += "~ gold = gold - cost\n";
    s += "~ visits++\n";
    s += "{ gold > 10: You feel rich. | You count your coins: {gold}. }\n";
    s += "{ - visits == 1: First time here. - visits < 5: Again. - else: {~Once more|Yet again|As ever}. }\n";
    s += "It is {&dawn|noon|dusk|night} and {shade(visits)}.\n";
    s += "{ mood:\n- 1: You smile.\n- 2: You frown.\n- else: You shrug.\n}\n";
    s += "~ mood = clamp(mood + 1, 0, 3)\n";
    s += "{not (gold > 5 and visits > 2) or mood == 3: Something shifts.}\n";
    s += "-> knot_" + n + ".side\n";
    return s;
}

std::string story(bool logic, std::size_t target_size) {
    std::string s = "-> knot_0\n";
    if (logic) {
        s += "VAR gold = 50\nVAR visits = 0\nVAR mood = 0\n";
        s += "== function shade(v) ==\n{ v % 2 == 0: the light is grey - else: the light is gold }\n";
        s +=
            "== function clamp(x, lo, hi) ==\n{\n- x < lo: ~ return lo\n- x > hi: ~ return hi\n- else: ~ return x\n}\n";
    }
    int k = 0;
    while (s.size() < target_size) s += logic ? logic_knot(k++) : plain_knot(k++);
    s += "=== knot_" + std::to_string(k) + " ===\nThe end.\n-> END\n= side\n-> END\n";
    return s;
}

std::string many_knots(int count) {
    std::string s = "-> knot_0\n";
    for (int k = 0; k < count; ++k) {
        s += "=== knot_" + std::to_string(k) + " ===\nRoom " + std::to_string(k) + ". -> knot_" +
             std::to_string(k + 1 < count ? k + 1 : 0) + "\n";
    }
    return s;
}

void check_compiles(const std::string& source) {
    ink::compiler::compile_result check = ink::compiler::compile_source(source, "bench.ink");
    if (!check.ok()) throw std::runtime_error(check.diagnostics.front().to_string());
}

void measure(benchmark::State& state, const std::string& source) {
    check_compiles(source);
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use;
        heap_peak = heap_in_use;
        ink::compiler::compile_result result = ink::compiler::compile_source(source, "bench.ink");
        benchmark::DoNotOptimize(result.story.data());
        peak = std::max(peak, heap_peak - before);
    }
    const double megabytes = static_cast<double>(source.size()) / megabyte;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
    state.counters["source_bytes"] = static_cast<double>(source.size());
    state.counters["MB_per_second"] =
        benchmark::Counter(megabytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_memory_per_source_byte"] = static_cast<double>(peak) / static_cast<double>(source.size());
}

// The story size in MB is the benchmark's argument.
void BM_CompilePlainStory(benchmark::State& state) {
    measure(state, story(false, static_cast<std::size_t>(state.range(0)) * megabyte));
}
BENCHMARK(BM_CompilePlainStory)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_CompileLogicStory(benchmark::State& state) {
    measure(state, story(true, static_cast<std::size_t>(state.range(0)) * megabyte));
}
BENCHMARK(BM_CompileLogicStory)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_CompileManyKnots(benchmark::State& state) {
    measure(state, many_knots(100000));
}
BENCHMARK(BM_CompileManyKnots)->Unit(benchmark::kMillisecond);

// Seconds for one compile of `source`.
double compile_seconds(const std::string& source) {
    const auto start = std::chrono::steady_clock::now();
    ink::compiler::compile_result result = ink::compiler::compile_source(source, "bench.ink");
    benchmark::DoNotOptimize(result.story.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Speed at 10 MB over speed at 1 MB, both the logic story: a compiler whose
// time grows faster than the source shows a ratio well below 1.
void BM_CompileSpeedRatio(benchmark::State& state) {
    const std::string small = story(true, megabyte);
    const std::string large = story(true, 10 * megabyte);
    check_compiles(small);
    double small_seconds = 0;
    double large_seconds = 0;
    for (auto _ : state) {
        small_seconds += compile_seconds(small);
        large_seconds += compile_seconds(large);
    }
    const double small_speed = static_cast<double>(small.size()) / small_seconds;
    const double large_speed = static_cast<double>(large.size()) / large_seconds;
    state.counters["MB_per_second_1MB"] = small_speed / megabyte;
    state.counters["MB_per_second_10MB"] = large_speed / megabyte;
    state.counters["speed_ratio_10MB_to_1MB"] = large_speed / small_speed;
}
BENCHMARK(BM_CompileSpeedRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Save, restore and search of a call stack of 1000 entries: the runner's
// look-ahead saves and restores every stack at each line end, so these must
// not depend on the number of entries held.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runtime/impl/stack.h"

namespace {

using namespace ink::runtime::internal;

constexpr std::uint32_t entry_count = 1000;

// Temporaries named 1 .. 1000 in one frame, with 20 frames among them.
void fill(basic_stack& s) {
    for (std::uint32_t name = 1; name <= entry_count; ++name) {
        if (name % 50 == 0)
            s.push_frame(value_type::function_frame, name, evaluation_mode::off);
        else
            s.set(name, value{static_cast<std::int32_t>(name)});
    }
}

void save_restore(benchmark::State& state) {
    stack<20> s;
    fill(s);
    for (auto _ : state) {
        s.save();
        s.restore();
        benchmark::DoNotOptimize(s.size());
    }
}
BENCHMARK(save_restore);

// A look-ahead that returns from a frame and defines new temporaries before
// being rewound.
void save_change_restore(benchmark::State& state) {
    stack<20> s;
    fill(s);
    for (auto _ : state) {
        s.save();
        s.pop_frame();
        for (std::uint32_t name = 1; name <= 10; ++name) s.set(name, value{std::int32_t{0}});
        s.restore();
        benchmark::DoNotOptimize(s.size());
    }
}
BENCHMARK(save_change_restore);

// The same look-ahead accepted: forget leaves the hole as removed entries.
void save_change_forget(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        stack<20> s;
        fill(s);
        state.ResumeTiming();
        s.save();
        s.pop_frame();
        for (std::uint32_t name = 1; name <= 10; ++name) s.set(name, value{std::int32_t{0}});
        s.forget();
        benchmark::DoNotOptimize(s.size());
    }
}
BENCHMARK(save_change_forget);

// Finding a temporary at the bottom of a frame of 1000 entries.
void find_deepest(benchmark::State& state) {
    stack<20> s;
    for (std::uint32_t name = 1; name <= entry_count; ++name) s.set(name, value{static_cast<std::int32_t>(name)});
    for (auto _ : state) benchmark::DoNotOptimize(s.find(1));
}
BENCHMARK(find_deepest);

}  // namespace

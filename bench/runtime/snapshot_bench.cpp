// Saved states of the Fernhollow story at its first choice point (after
// moving to "Fall", as the player starts): taking one, and loading one into
// a new store and runner. The player's rewind keeps one per choice in
// memory, so the state's size is reported too.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "compiler/compiler.h"
#include "runtime/impl/story_impl.h"

namespace {

using ink::runtime::internal::story_impl;

story_impl& fernhollow() {
    static const std::unique_ptr<story_impl> story = [] {
        ink::compiler::compile_result result = ink::compiler::compile_file(FERNHOLLOW_STORY_SOURCE);
        if (!result.ok()) throw std::runtime_error("the Fernhollow story does not compile");
        return std::make_unique<story_impl>(std::move(result.story));
    }();
    return *story;
}

struct reading {
    ink::runtime::globals store;
    ink::runtime::runner reader;
};

reading at_first_choice() {
    reading play{fernhollow().make_globals(), {}};
    play.reader = fernhollow().make_runner(play.store);
    play.reader->set_rng_seed(1);
    play.reader->move_to("Fall");
    while (play.reader->can_continue()) play.reader->getline();
    return play;
}

void take_snapshot(benchmark::State& state) {
    const reading play = at_first_choice();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<ink::runtime::snapshot> saved = play.reader->create_snapshot();
        bytes = saved->bytes().size();
        benchmark::DoNotOptimize(saved);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(take_snapshot);

void load_snapshot(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = at_first_choice().reader->create_snapshot()->bytes();
    for (auto _ : state) {
        ink::runtime::loaded_snapshot loaded = fernhollow().load_snapshot(bytes);
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(load_snapshot);

}  // namespace

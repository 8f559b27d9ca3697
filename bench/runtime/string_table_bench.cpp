// String table: cycles of creating run-time strings and collecting them,
// as the globals do after every line (about half the strings survive).

#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/impl/string_table.h"

namespace {

using ink::runtime::internal::string_table;

void create_collect_cycle(benchmark::State& state) {
    const auto strings_per_cycle = static_cast<int>(state.range(0));
    string_table table;
    std::vector<const char*> made(static_cast<std::size_t>(strings_per_cycle));
    for (auto _ : state) {
        for (int i = 0; i < strings_per_cycle; ++i)
            made[static_cast<std::size_t>(i)] = table.duplicate("a line of text");
        table.clear_marks();
        for (int i = 0; i < strings_per_cycle; i += 2) table.mark(made[static_cast<std::size_t>(i)]);
        table.collect();
        // The survivors die in the next cycle's collection.
    }
    state.SetItemsProcessed(state.iterations() * strings_per_cycle);
}
BENCHMARK(create_collect_cycle)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

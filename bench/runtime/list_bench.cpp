// List operations on lists of a few hundred flags: union (a word-by-word or
// plus finding a free instance), and printing in value order (the text of a
// list written into a string the way the runner does for list output).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/impl/list_table.h"

namespace {

using ink::runtime::internal::list_flag;
using ink::runtime::internal::list_id;
using ink::runtime::internal::list_table;

void put_half(std::vector<unsigned char>& bytes, int half) {
    bytes.push_back(static_cast<unsigned char>(half & 0xFF));
    bytes.push_back(static_cast<unsigned char>((half >> 8) & 0xFF));
}

void put_text(std::vector<unsigned char>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// `lists` lists of `flags` flags each; list l's flag f has the stored value
// f * lists + l, so that printing interleaves the lists.
std::vector<unsigned char> metadata(int lists, int flags) {
    std::vector<unsigned char> bytes;
    for (int l = 0; l < lists; ++l) {
        for (int f = 0; f < flags; ++f) {
            put_half(bytes, l);
            put_half(bytes, f * lists + l);
            if (f == 0) put_text(bytes, "List" + std::to_string(l));
            put_text(bytes, "flag_" + std::to_string(l) + "_" + std::to_string(f));
        }
    }
    put_half(bytes, -1);
    put_half(bytes, -1);
    return bytes;
}

struct wide_lists {
    static constexpr int lists = 4;
    static constexpr int flags = 100;  // per list: 400 flags in all

    wide_lists() : bytes(metadata(lists, flags)), table(bytes.data(), bytes.data() + bytes.size(), 1) {
        evens = table.create();
        odds = table.create();
        for (int l = 0; l < lists; ++l) {
            for (int f = 0; f < flags; ++f) {
                const list_flag flag{static_cast<std::int16_t>(l), static_cast<std::int16_t>(f)};
                list_id& target = f % 2 == 0 ? evens : odds;
                target = table.add_flag(target, flag);
            }
        }
        all = table.list_union(evens, odds);
        keep_only_operands();
    }

    void keep_only_operands() {
        table.clear_usage();
        for (list_id kept : {evens, odds, all}) table.mark_used(kept);
        table.collect();
    }

    std::vector<unsigned char> bytes;
    list_table table;
    list_id evens, odds, all;
};

void BM_ListUnion(benchmark::State& state) {
    wide_lists fixture;
    std::int64_t made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.table.list_union(fixture.evens, fixture.odds));
        // Collect as the globals do after each line, so instances get reused.
        if (++made % 64 == 0) fixture.keep_only_operands();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListUnion);

void BM_ListPrint(benchmark::State& state) {
    wide_lists fixture;
    std::string text;
    for (auto _ : state) {
        text.resize(fixture.table.text_length(fixture.all));
        fixture.table.write_text(text.data(), fixture.all);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ListPrint);

void BM_ListCount(benchmark::State& state) {
    wide_lists fixture;
    for (auto _ : state) benchmark::DoNotOptimize(fixture.table.count(fixture.all));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListCount);

}  // namespace

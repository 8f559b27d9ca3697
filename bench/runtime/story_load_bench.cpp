// Story loading: bytes per second of checking and indexing a large
// generated story, from memory and from a file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/impl/story_file.h"
#include "story_format/story_writer.h"

namespace {

using namespace ink::story_format;
using ink::runtime::internal::story_file;

// About 1.5 MB: 20000 distinct strings, 200 lists of 10 flags with an
// initial value each, 20000 named containers, each printing a string and
// diverting to the next.
std::vector<std::uint8_t> large_story() {
    story_writer w;
    for (int l = 0; l < 200; ++l) {
        std::vector<list_flag_definition> flags;
        // Values run from 1 to 10, one above the index: "flag0" gets 1 and "flag9" gets 10.
        for (int f = 0; f < 10; ++f) flags.push_back({"flag" + std::to_string(f), static_cast<std::int16_t>(f + 1)});
        std::string name = "list" + std::to_string(l);
        w.add_list(name, flags);
        // All 200 lists reuse the same ten flag names, so a flag is looked up by list name and
        // flag name together.
        w.add_initial_list({w.flag(name, "flag3"), w.flag(name, "flag7")});
    }
    for (int c = 0; c < 20000; ++c) {
        w.begin_container("knot" + std::to_string(c), CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
        w.emit(Command::STR, w.add_string("Line number " + std::to_string(c) + " of the generated story."));
        w.emit(Command::NEWLINE);
        // The divert is emitted before its target exists, so it goes through a label that is
        // placed only after this container is closed. That puts the target at the start of the
        // next container, or, after knot19999, at the final END.
        label next = w.make_label();
        w.emit(Command::DIVERT, next);
        w.end_container();
        w.place(next);
    }
    w.emit(Command::END);
    return w.bytes();
}

const std::vector<std::uint8_t>& story_bytes() {
    // Built once, on the first call, and shared by both benchmarks, so generating the story stays
    // outside their timed loops.
    static const std::vector<std::uint8_t> bytes = large_story();
    return bytes;
}

void load_from_memory(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = story_bytes();
    for (auto _ : state) {
        // The copy is left out of the timing. Each iteration needs a new one because the previous
        // was moved from.
        state.PauseTiming();
        std::vector<std::uint8_t> copy = bytes;  // the story takes its buffer
        state.ResumeTiming();
        story_file story(std::move(copy));
        benchmark::DoNotOptimize(story.instructions());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(load_from_memory)->Unit(benchmark::kMillisecond);

void load_from_file(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = story_bytes();
    auto path = std::filesystem::temp_directory_path() / "story_load_bench.bin";
    {
        // The inner scope closes the stream, which flushes the buffered bytes before the first
        // read.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    for (auto _ : state) {
        // Reading the file is timed together with checking and indexing.
        story_file story(story_file::read(path.string().c_str()));
        benchmark::DoNotOptimize(story.instructions());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(load_from_file)->Unit(benchmark::kMillisecond);

}  // namespace

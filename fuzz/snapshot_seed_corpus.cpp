// Writes the snapshot fuzzer's seed corpus: valid saved states of the
// fuzzed story taken at its choice points along a few paths, each once whole
// (first byte 0) and once as its payload only (first byte 1); see
// snapshot_load_fuzz.cpp.
// Usage: snapshot_seed_corpus DIRECTORY

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "market_story.h"
#include "runtime/impl/saved_state.h"
#include "runtime/impl/story_impl.h"

namespace {

using ink::runtime::internal::saved_state_header_size;
using ink::runtime::internal::story_impl;

// The kind byte goes in front and the bytes from `from` on follow, matching the fuzz target, which
// takes the first byte off and goes by whether it is odd. `from` must not exceed bytes.size(), or
// the unsigned subtraction wraps.
void write(const std::filesystem::path& file, std::uint8_t kind, const std::vector<std::uint8_t>& bytes,
           std::size_t from) {
    std::ofstream out(file, std::ios::binary);
    out.put(static_cast<char>(kind));
    out.write(reinterpret_cast<const char*>(bytes.data() + from), static_cast<std::streamsize>(bytes.size() - from));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: snapshot_seed_corpus DIRECTORY\n");
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    ink::compiler::compile_result result =
        ink::compiler::compile_source(fernhollow::test::market_source, "snapshot.ink");
    if (!result.ok()) {
        std::fprintf(stderr, "the fuzzed story does not compile\n");
        return 1;
    }
    story_impl story(std::move(result.story));
    int written = 0;
    for (std::uint32_t path = 0; path < 4; ++path) {
        ink::runtime::globals store = story.make_globals();
        ink::runtime::runner reader = story.make_runner(store);
        // Seeding before the first line is read makes the draws in it repeatable, while each path
        // gets a seed of its own.
        reader->set_rng_seed(path);
        for (int turn = 0; turn < 8; ++turn) {
            while (reader->can_continue()) reader->getline();
            // Taken before the check for choices below, so a path's final state, which offers
            // none, is saved too.
            const std::vector<std::uint8_t> bytes = reader->create_snapshot()->bytes();
            const std::string name = "state-" + std::to_string(written++);
            write(folder / (name + "-whole"), 0, bytes, 0);
            write(folder / (name + "-payload"), 1, bytes, saved_state_header_size);
            if (reader->num_choices() == 0) break;
            // Adding the turn varies the pick along a path: path 1 on turn 2 with two choices
            // takes 3 % 2 = 1. The break above keeps the modulus from being zero.
            reader->choose((path + static_cast<std::uint32_t>(turn)) % reader->num_choices());
        }
    }
    std::printf("%d saved states written to %s\n", written, folder.string().c_str());
    return 0;
}

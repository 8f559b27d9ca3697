// Fuzz target: any byte string given to story::load_snapshot either loads or
// fails with std::runtime_error, and what loads can be played (within a step
// limit) failing only with std::runtime_error, never reading or writing
// outside a buffer.
//
// The first byte chooses what the rest is:
// - even: the whole saved state, header included, so the header's checks
//   are what the mutations meet;
// - odd: only the payload, which the harness seals with a valid header (the
//   story's hash, the length and the checksum), so the mutations reach the
//   records' own checks behind the checksum.
// The seed corpus (snapshot_seed_corpus) holds valid states of both kinds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "compiler/compiler.h"
#include "market_story.h"
#include "runtime/impl/saved_state.h"
#include "runtime/impl/story_impl.h"

namespace {

using namespace ink::runtime::internal;

constexpr std::uint64_t step_limit = 20000;
constexpr int line_limit = 100;

story_impl& fuzzed_story() {
    static const std::unique_ptr<story_impl> story = [] {
        ink::compiler::compile_result result =
            ink::compiler::compile_source(fernhollow::test::market_source, "snapshot.ink");
        if (!result.ok()) __builtin_trap();
        return std::make_unique<story_impl>(std::move(result.story));
    }();
    return *story;
}

void play(ink::runtime::runner_interface& reader) {
    for (int lines = 0; lines < line_limit; ++lines) {
        if (reader.can_continue()) {
            reader.getline();
            for (std::uint32_t i = 0; i < reader.num_tags(); ++i) (void)*reader.get_tag(i);
        } else if (reader.num_choices() > 0) {
            for (const ink::runtime::snap_choice& choice : reader) (void)*choice.text;
            reader.choose(reader.num_choices() - 1);
        } else {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    story_impl& story = fuzzed_story();
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::vector<std::uint8_t> bytes;
    if (data[0] % 2 == 1) bytes = saved_state_header(story.file_hash(), rest);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    try {
        ink::runtime::loaded_snapshot loaded = story.load_snapshot(bytes, step_limit);
        try {
            play(*loaded.reader);
            // What loaded can be saved again.
            (void)loaded.reader->create_snapshot();
        } catch (const std::runtime_error&) {}
    } catch (const std::runtime_error&) {}
    return 0;
}

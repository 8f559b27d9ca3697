#pragma once
// The one implementation of `story`: a checked story file (story_file) that
// also hands out counted handles to the global stores and runners made on it.
//
// The story's handle block is created with one count, the story's own. The
// destructor marks the block not valid and drops that count, so handles that
// outlive the story read as null instead of reaching a story that is gone.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "runtime/impl/story_file.h"
#include "runtime/story.h"

namespace ink::runtime::internal {

class story_impl final : public ink::runtime::story, public story_file {
public:
    // Takes the bytes of a story file; throws when they are not a story.
    explicit story_impl(std::vector<std::uint8_t> bytes);
    ~story_impl() override;

    globals make_globals() override;
    runner make_runner(globals store = {}) override;
    // In saved_state.cpp, with the rest of the saved states.
    loaded_snapshot load_snapshot(std::span<const std::uint8_t> bytes) override;
    // The same, with a runner that stops after `step_limit` steps (for
    // fuzzing, where a changed state may loop for ever).
    loaded_snapshot load_snapshot(std::span<const std::uint8_t> bytes, std::uint64_t step_limit);

    // Hash of the whole story file, which saved states carry (saved_state.h).
    std::uint64_t file_hash() const;
    std::vector<counted_container> counted_containers() const override;

    // The block every handle made by this story counts against.
    handle_block* block() const { return _block; }

private:
    handle_block* _block;                             // shared with the handles; freed by whichever holder lets go last
    mutable std::optional<std::uint64_t> _file_hash;  // computed at the first saved state
};

}  // namespace ink::runtime::internal

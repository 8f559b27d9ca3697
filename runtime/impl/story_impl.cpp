/*
 * Builds stories from bytes or a path, manages the story's share of its handle block, and lists
 * the containers whose visits or turns are tracked.
 */
#include "runtime/impl/story_impl.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ink::runtime::internal {

// The base checks the bytes first, so a refused story throws before the block is allocated.
story_impl::story_impl(std::vector<std::uint8_t> bytes)
    : story_file(std::move(bytes)),
      _block(new handle_block{1, true}) {
}

story_impl::~story_impl() {
    // Cleared before the count drops, while the block surely exists. With two handles left the
    // count goes from 3 to 2 and the block stays; with none it is 1 and the block goes too.
    _block->valid = false;
    if (_block->count > 1) {
        --_block->count;
    } else {
        delete _block;
    }
}

std::vector<counted_container> story_impl::counted_containers() const {
    std::unordered_map<std::uint32_t, std::uint32_t> hash_at_offset;
    for (const std::uint8_t* entry = hash_table(); entry != hash_table_end(); entry += map_entry_size) {
        // emplace keeps the first hash of a repeated offset, the same one container_hash would
        // return.
        hash_at_offset.emplace(word(entry + 4), word(entry));
    }
    const std::uint32_t declarations = name_hash("global decl");
    std::vector<counted_container> counted;
    std::unordered_set<std::uint32_t> seen;
    container_cursor cursor = nullptr;
    std::uint32_t id = 0;
    ip_t address = nullptr;
    // The map is in address order, so an id's first entry is its start.
    while (next_container(cursor, id, address)) {
        // An id is marked seen even if the tests below skip it, so its later entries are never
        // considered.
        if (!seen.insert(id).second) continue;
        const auto hash = hash_at_offset.find(static_cast<std::uint32_t>(address - instructions()));
        // A container without a hash is passed over here, where container_hash would throw.
        if (hash == hash_at_offset.end() || hash->second == declarations) continue;
        const std::uint8_t flags = container_flags(id);
        if (!has_flag(flags, CommandFlag::CONTAINER_MARKER_TRACK_VISITS) &&
            !has_flag(flags, CommandFlag::CONTAINER_MARKER_TRACK_TURNS))
            continue;
        counted.push_back({hash->second, has_flag(flags, CommandFlag::CONTAINER_MARKER_IS_KNOT)});
    }
    return counted;
}

}  // namespace ink::runtime::internal

namespace ink::runtime {

std::unique_ptr<story> story::load_file(const char* path) {
    return load_bytes(internal::story_file::read(path));
}

std::unique_ptr<story> story::load_bytes(std::vector<std::uint8_t> bytes) {
    return std::make_unique<internal::story_impl>(std::move(bytes));
}

}  // namespace ink::runtime

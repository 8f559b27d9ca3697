#pragma once
// A compiled story file held in memory, checked, and indexed in place. The
// sections are found and checked by the story format's decoder
// (story_format/story_sections.h, which lists what construction guarantees);
// this adds the lookups the runner and the globals make on them: container
// flags, ids and hashes, the walk over the container map and the nesting of
// the containers.

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/impl/container_tree.h"
#include "runtime/impl/story_format.h"
#include "story_format/story_sections.h"

namespace ink::runtime::internal {

// Address of an instruction inside the loaded story, or null for none.
using ip_t = const std::uint8_t*;
// A place in the container map (see next_container), or null.
using container_cursor = const std::uint8_t*;

enum class walk_direction { forward, reverse };

class story_file : public story_sections {
public:
    // Takes the file's bytes, checks and indexes them. Throws std::runtime_error
    // naming the first thing wrong.
    explicit story_file(std::vector<std::uint8_t> bytes);

    // Reads a whole file as raw bytes. Throws "Failed to open file: " + path.
    static std::vector<std::uint8_t> read(const char* path);

    // The nesting of the containers (see container_tree.h). Decoded when first
    // asked for, so that loading a story costs no more than checking it.
    const container_tree& tree() const {
        if (!_tree_decoded) [[unlikely]]
            decode_tree();
        return _tree;
    }
    // The name hash of the container with id `id`.
    std::uint32_t container_hash(std::uint32_t id) const;
    // The flag byte of the START_CONTAINER of container `id`. Inline: every
    // counted visit asks.
    std::uint8_t container_flags(std::uint32_t id) const {
        const std::uint16_t flags = tree().flags_of(id);
        if (flags > 0xFF) [[unlikely]]
            refuse_container_flags(flags);
        return static_cast<std::uint8_t>(flags);
    }
    // The flag byte of a START_CONTAINER or END_CONTAINER instruction. Inline:
    // every jump that records a visit asks.
    std::uint8_t container_flags_of(ip_t instruction) const {
        if (std::less<>{}(instruction, instructions()) || end() - instruction < 2 ||
            (instruction[0] != static_cast<std::uint8_t>(Command::START_CONTAINER) &&
             instruction[0] != static_cast<std::uint8_t>(Command::END_CONTAINER)))
            refuse_container_flags_of(instruction);
        return instruction[1];
    }
    // The id of the first map entry at `address`. False (and id 0) when none;
    // with an empty map, false and `id` untouched.
    bool container_at(ip_t address, std::uint32_t& id) const;
    // Steps `cursor` one map entry (a null cursor starts at the first entry,
    // or the last when reversed) and reports that entry; false, a null cursor,
    // id 0 and a null address once it steps off either end.
    bool next_container(container_cursor& cursor, std::uint32_t& id, ip_t& address,
                        walk_direction direction = walk_direction::forward) const;

private:
    [[noreturn]] void refuse_container_flags_of(ip_t instruction) const;
    [[noreturn]] void refuse_container_flags(std::uint16_t lookup) const;
    void decode_tree() const;
    // The map entry of container `id`, or null.
    const std::uint8_t* map_entry(std::uint32_t id) const;

    // Decoded from the container map on first use: facts about the file, so
    // mutable like a cache.
    mutable container_tree _tree;
    mutable bool _tree_decoded = false;
};

}  // namespace ink::runtime::internal

#pragma once
// A compiled story file held in memory, checked, and indexed in place.
//
// Layout (all numbers little-endian, sections back to back, no padding):
//   header          uint16 endian mark (1), uint32 ink version, uint32 format version (1)
//   strings         zero-terminated texts, ended by an empty one
//   list metadata   records: flag word (int16 list index, int16 value), the list's
//                   name when the list index changes, the flag's name; ended by
//                   the word FF FF FF FF
//   list instances  (only when there are lists) runs of flag words each ended by
//                   FF FF FF FF, the section ended by one more FF FF FF FF
//   container slots uint32: container ids run 0 .. slots - 1
//   container map   8-byte entries (uint32 instruction offset, uint32 id), one per
//                   START_CONTAINER and END_CONTAINER in address order, ended by an
//                   offset of 0xFFFFFFFF
//   hash table      8-byte entries (uint32 name hash, uint32 instruction offset),
//                   ended by a hash of 0xFFFFFFFF
//   instructions    to the end of the file
//
// No section length is stored; each is found by walking the one before it.
// The constructor walks them all against the file's length and checks what
// later code indexes with, so that after construction:
// - every section lies inside the buffer and ends with its terminator;
// - list metadata records name lists 0, 1, 2, ... in order, and every initial
//   list word names a list that exists;
// - `container_slots()` is at most the file's length in bytes;
// - every container map id is below `container_slots()`, every map offset
//   leaves room for a whole container instruction, and map offsets rise;
// - every hash table offset lies inside the instruction section.
// String offsets are checked where they are used (`string_at`). Nothing is
// copied: every accessor points into the one buffer the object owns.

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/impl/command.h"
#include "runtime/impl/container_tree.h"
#include "runtime/impl/list_metadata.h"
#include "runtime/impl/little_endian.h"

namespace ink::runtime::internal {

// Address of an instruction inside the loaded story, or null for none.
using ip_t = const std::uint8_t*;
// A place in the container map (see next_container), or null.
using container_cursor = const std::uint8_t*;

enum class walk_direction { forward, reverse };

// The container map read in place: entry i is the address of a container
// instruction and its container id. Once the story file has checked it, the
// entries lie inside the instruction section in strictly rising order.
class container_map {
public:
    static constexpr std::uint32_t entry_size = 8;  // bytes per entry

    container_map(const std::uint8_t* entries, std::uint32_t count, ip_t instructions)
        : _entries(entries),
          _count(count),
          _instructions(instructions) {}

    std::uint32_t count() const { return _count; }
    std::uint32_t offset(std::uint32_t i) const { return load_word(entry(i)); }
    ip_t address(std::uint32_t i) const { return _instructions + offset(i); }
    std::uint32_t id(std::uint32_t i) const { return load_word(entry(i) + 4); }
    const std::uint8_t* entry(std::uint32_t i) const { return _entries + static_cast<std::size_t>(i) * entry_size; }
    // The first entry whose address is at or after `at` (`count()` when none).
    std::uint32_t first_at_or_after(ip_t at) const {
        std::uint32_t low = 0, high = _count;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (std::less<>{}(address(middle), at))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

private:
    const std::uint8_t* _entries;
    std::uint32_t _count;
    ip_t _instructions;
};

class story_file {
public:
    static constexpr std::uint16_t native_endian_mark = 1;
    static constexpr std::uint16_t swapped_endian_mark = 0x0100;
    static constexpr std::uint32_t supported_format_version = 1;
    static constexpr std::uint32_t header_size = 10;  // bytes before the string section
    static constexpr std::uint32_t terminator = 0xFFFFFFFFu;
    static constexpr std::uint32_t map_entry_size = container_map::entry_size;  // also a hash entry's size

    // Takes the file's bytes, checks and indexes them. Throws std::runtime_error
    // naming the first thing wrong.
    explicit story_file(std::vector<std::uint8_t> bytes);
    story_file(const story_file&) = delete;
    story_file& operator=(const story_file&) = delete;

    // Reads a whole file as raw bytes. Throws "Failed to open file: " + path.
    static std::vector<std::uint8_t> read(const char* path);

    const std::uint8_t* data() const { return _data.data(); }
    std::uint32_t length() const { return static_cast<std::uint32_t>(_data.size()); }
    // End of story data: one past the last byte of the file and of the instructions.
    ip_t end() const { return _data.data() + _data.size(); }

    std::uint16_t endian_mark() const { return _endian_mark; }
    std::uint32_t ink_version() const { return _ink_version; }
    std::uint32_t format_version() const { return _format_version; }

    const char* strings() const { return _strings; }
    // Bytes of the string section, its final empty string included.
    std::uint32_t strings_length() const { return _strings_length; }
    // The story string at `offset` from the start of the string section.
    // Throws when the offset lies outside that section.
    const char* string_at(std::uint32_t offset) const;

    // Null when the story has no lists.
    const std::uint8_t* list_metadata() const { return _list_metadata; }
    const std::uint8_t* list_metadata_end() const { return _list_metadata_end; }  // past its terminator
    // The list definitions decoded from that section; null when there are no lists.
    const decoded_lists* list_definitions() const { return _list_metadata != nullptr ? &_lists : nullptr; }
    const std::uint8_t* list_instances() const { return _list_instances; }
    const std::uint8_t* list_instances_end() const { return _list_instances_end; }  // past its terminator

    std::uint32_t container_slots() const { return _container_slots; }
    std::uint32_t container_count() const { return _container_count; }
    const std::uint8_t* containers() const { return _containers; }
    container_map map() const { return {_containers, _container_count, _instructions}; }
    // The nesting of the containers (see container_tree.h). Decoded when first
    // asked for, so that loading a story costs no more than checking it.
    const container_tree& tree() const {
        if (!_tree_decoded) [[unlikely]]
            decode_tree();
        return _tree;
    }
    const std::uint8_t* hash_table() const { return _hash_table; }
    const std::uint8_t* hash_table_end() const { return _hash_table_end; }  // its terminator
    ip_t instructions() const { return _instructions; }

    // The START_CONTAINER of the first container whose name hash is `hash`, or null.
    ip_t find_container(std::uint32_t hash) const;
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
        if (std::less<>{}(instruction, _instructions) || end() - instruction < 2 ||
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
    void parse();
    const std::uint8_t* skip_strings(const std::uint8_t* at);
    const std::uint8_t* skip_list_metadata(const std::uint8_t* at);
    const std::uint8_t* skip_list_instances(const std::uint8_t* at);
    const std::uint8_t* walk_container_map(const std::uint8_t* at);
    const std::uint8_t* walk_hash_table(const std::uint8_t* at);
    void check_container_map() const;
    void check_hash_table() const;
    std::uint32_t word(const std::uint8_t* at) const { return load_word(at); }
    [[noreturn]] void refuse_container_flags_of(ip_t instruction) const;
    [[noreturn]] void refuse_container_flags(std::uint16_t lookup) const;
    void decode_tree() const;
    // The map entry of container `id`, or null.
    const std::uint8_t* map_entry(std::uint32_t id) const;

    std::vector<std::uint8_t> _data;  // the whole file, owned
    std::uint16_t _endian_mark = 0;
    std::uint32_t _ink_version = 0;
    std::uint32_t _format_version = 0;
    const char* _strings = nullptr;
    std::uint32_t _strings_length = 0;
    const std::uint8_t* _list_metadata = nullptr;
    const std::uint8_t* _list_metadata_end = nullptr;
    const std::uint8_t* _list_instances = nullptr;
    const std::uint8_t* _list_instances_end = nullptr;
    decoded_lists _lists;  // decoded list metadata
    std::uint32_t _container_slots = 0;
    const std::uint8_t* _containers = nullptr;  // first map entry
    std::uint32_t _container_count = 0;         // map entries
    const std::uint8_t* _hash_table = nullptr;
    const std::uint8_t* _hash_table_end = nullptr;  // the terminator
    ip_t _instructions = nullptr;
    // Decoded from the container map on first use: facts about the file, so
    // mutable like a cache.
    mutable container_tree _tree;
    mutable bool _tree_decoded = false;
};

}  // namespace ink::runtime::internal

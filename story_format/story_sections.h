#pragma once
// A story file held in memory, checked, and split into its sections in place
// (the layout is in file_layout.h). This is the one decoder of the layout:
// the runtime's story file builds on it, and the listing reads with it.
//
// The constructor walks every section against the file's length and checks
// what later code indexes with, so that after construction:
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
#include <utility>
#include <vector>

#include "story_format/file_layout.h"
#include "story_format/list_metadata.h"
#include "story_format/little_endian.h"

namespace ink::story_format {

// The container map read in place: entry i is the address of a container
// instruction and its container id. Once the story file has checked it, the
// entries lie inside the instruction section in strictly rising order.
class container_map {
public:
    static constexpr std::uint32_t entry_size = map_entry_size;  // bytes per entry

    container_map(const std::uint8_t* entries, std::uint32_t count, const std::uint8_t* instructions)
        : _entries(entries),
          _count(count),
          _instructions(instructions) {}

    std::uint32_t count() const { return _count; }
    std::uint32_t offset(std::uint32_t i) const { return load_word(entry(i)); }
    const std::uint8_t* address(std::uint32_t i) const { return _instructions + offset(i); }
    std::uint32_t id(std::uint32_t i) const { return load_word(entry(i) + 4); }
    const std::uint8_t* entry(std::uint32_t i) const { return _entries + static_cast<std::size_t>(i) * entry_size; }
    // The first entry whose address is at or after `at` (`count()` when none).
    std::uint32_t first_at_or_after(const std::uint8_t* at) const {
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
    const std::uint8_t* _instructions;
};

class story_sections {
public:
    static constexpr std::uint32_t terminator = section_terminator;

    // Takes the file's bytes, checks and indexes them. Throws std::runtime_error
    // naming the first thing wrong.
    explicit story_sections(std::vector<std::uint8_t> bytes);
    story_sections(const story_sections&) = delete;
    story_sections& operator=(const story_sections&) = delete;

    const std::uint8_t* data() const { return _data.data(); }
    std::uint32_t length() const { return static_cast<std::uint32_t>(_data.size()); }
    // End of story data: one past the last byte of the file and of the instructions.
    const std::uint8_t* end() const { return _data.data() + _data.size(); }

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
    const std::uint8_t* hash_table() const { return _hash_table; }
    const std::uint8_t* hash_table_end() const { return _hash_table_end; }  // its terminator
    const std::uint8_t* instructions() const { return _instructions; }

    // The START_CONTAINER of the first container whose name hash is `hash`, or null.
    const std::uint8_t* find_container(std::uint32_t hash) const;

protected:
    std::uint32_t word(const std::uint8_t* at) const { return load_word(at); }

private:
    void parse();
    const std::uint8_t* skip_strings(const std::uint8_t* at);
    const std::uint8_t* skip_list_metadata(const std::uint8_t* at);
    const std::uint8_t* skip_list_instances(const std::uint8_t* at);
    const std::uint8_t* walk_container_map(const std::uint8_t* at);
    const std::uint8_t* walk_hash_table(const std::uint8_t* at);
    void check_container_map() const;
    void check_hash_table() const;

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
    const std::uint8_t* _instructions = nullptr;
    // The hash table's (hash, offset) pairs sorted by hash, equal hashes in
    // file order, so that a name is found without a pass over the table.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _by_hash;
};

}  // namespace ink::story_format

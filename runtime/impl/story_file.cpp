/*
 * Loads a story's bytes and answers lookups by container id, by address or by walking the
 * container map. An id goes through the container tree to its first map entry, whose offset from
 * the start of the instructions is also the key into the hash table. Nothing is copied out of the
 * sections, so the pointers and cursors handed out here point into the file's own bytes.
 */
#include "runtime/impl/story_file.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace ink::runtime::internal {

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

}  // namespace

story_file::story_file(std::vector<std::uint8_t> bytes) : story_sections(std::move(bytes)) {
}

std::vector<std::uint8_t> story_file::read(const char* path) {
    // A directory opens as a stream on some systems, with a nonsense size.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) fail(std::string("Failed to open file: ") + path);
    // Opened at its end, so that tellg gives the size; a failed open and a failed tellg both end
    // up as -1.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::streamoff end_position = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (end_position < 0) fail(std::string("Failed to open file: ") + path);
    // Sizes are kept in 32 bits: a file of 4294967295 bytes still passes, one byte more would
    // narrow to 0.
    if (end_position > 0xFFFFFFFF) fail(std::string("Story file too large: ") + path);
    auto size = static_cast<std::uint32_t>(end_position);
    std::vector<std::uint8_t> bytes(size);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A short read would leave zeros that parse as a different story.
    if (static_cast<std::uint32_t>(file.gcount()) != size) fail(std::string("Failed to read file: ") + path);
    return bytes;
}

void story_file::decode_tree() const {
    _tree = container_tree(map(), container_slots(), instructions());
    // Set last, so that a decode that throws is tried again at the next tree() call.
    _tree_decoded = true;
}

const std::uint8_t* story_file::map_entry(std::uint32_t id) const {
    const std::uint32_t entry = tree().first_entry_of(id);
    return entry == container_tree::none ? nullptr : map().entry(entry);
}

std::uint32_t story_file::container_hash(std::uint32_t id) const {
    const std::uint8_t* entry = map_entry(id);
    if (entry == nullptr) fail("Unable to find container for id!");
    std::uint32_t offset = word(entry);
    // A linear search through the hash table, whose entries hold the hash first and the offset at
    // +4; the first match wins.
    for (const std::uint8_t* hashed = hash_table(); hashed != hash_table_end(); hashed += map_entry_size) {
        if (word(hashed + 4) == offset) return word(hashed);
    }
    fail("Did not find hash entry for container!");
}

void story_file::refuse_container_flags(std::uint16_t lookup) const {
    if (lookup == container_tree::not_a_start) fail("Container list pointer is invalid!");
    fail("Container not found -> can't fetch flag");
}

void story_file::refuse_container_flags_of(ip_t instruction) const {
    // Tests the range again only to choose the message. std::less orders pointers from unrelated
    // arrays too, which a plain < need not.
    if (std::less<>{}(instruction, instructions()) || end() - instruction < instruction_header_size)
        fail("Unexpected EOF in Ink execution");
    fail("Tried to fetch container flag from non container command!");
}

bool story_file::container_at(ip_t address, std::uint32_t& id) const {
    const container_map containers = map();
    if (containers.count() == 0) return false;
    // Addresses rise strictly, so the entry found is the only one there.
    const std::uint32_t i = containers.first_at_or_after(address);
    if (i < containers.count() && containers.address(i) == address) {
        id = containers.id(i);
        return true;
    }
    id = 0;
    return false;
}

// A cursor must be null or at the start of an entry. With three entries a forward walk reports 0,
// 1 and 2, then returns false with a null cursor, so one more call starts over at 0. An empty map
// leaves `id` and `address` as they were.
bool story_file::next_container(container_cursor& cursor, std::uint32_t& id, ip_t& address,
                                walk_direction direction) const {
    const bool reverse = direction == walk_direction::reverse;
    const std::uint8_t* const first = containers();
    const std::uint32_t count = container_count();
    const std::uint8_t* map_end = first + count * map_entry_size;
    if (cursor == nullptr) {
        if (count == 0) return false;
        cursor = reverse ? map_end - map_entry_size : first;
    } else {
        bool inside = cursor >= first && cursor < map_end && (cursor - first) % map_entry_size == 0;
        if (!inside) fail("Container fail");
        // Checked before moving, so the cursor never points outside the map.
        if (reverse ? cursor == first : cursor + map_entry_size == map_end) {
            cursor = nullptr;
            id = 0;
            address = nullptr;
            return false;
        }
        cursor += reverse ? -static_cast<std::ptrdiff_t>(map_entry_size) : map_entry_size;
    }
    id = word(cursor + 4);
    address = instructions() + word(cursor);
    return true;
}

}  // namespace ink::runtime::internal

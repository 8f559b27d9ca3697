/*
 * Takes over the bytes of a story file and finds each section by walking the one before it. The
 * constructor does the whole job: parse runs the skip and walk steps in file order, each starting
 * where the last one stopped, then checks the container map and the hash table against the
 * instructions, and finally sorts the hash entries for lookup. A malformed file makes the
 * constructor throw, so the lookups work on bounds already established. The section pointers aim
 * into the stored bytes, which must stay in place for as long as they are used.
 */
#include "story_format/story_sections.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "story_format/command.h"

namespace ink::story_format {

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

[[noreturn]] void truncated(const char* section) {
    fail(std::string("Story file truncated: ") + section + " runs past the end of the file");
}

// A flag word's list index (its low half).
std::int16_t word_list_index(std::uint32_t word) {
    return static_cast<std::int16_t>(word & 0xFFFFu);
}

}  // namespace

story_sections::story_sections(std::vector<std::uint8_t> bytes) : _data(std::move(bytes)) {
    parse();
}

void story_sections::parse() {
    // Lengths and offsets are held in 32 bits, so this bound comes first; with it the narrowing
    // casts further on lose nothing.
    if (_data.size() > 0xFFFFFFFFu) fail("Story file too large: its length must fit in 32 bits");
    if (_data.size() < header_size) truncated("header");
    const std::uint8_t* at = _data.data();
    // load_half reads little-endian on any host: the bytes 01 00 give 1, and 00 01 give 0x0100,
    // the mark of a file whose numbers are the other way round.
    _endian_mark = load_half(at);
    _ink_version = load_word(at + 2);
    _format_version = load_word(at + 6);
    if (_endian_mark == swapped_endian_mark) {
        _ink_version = swap_word(_ink_version);
        _format_version = swap_word(_format_version);
    } else if (_endian_mark != native_endian_mark) {
        fail("Failed to parse endian encoding!");
    }
    if (_format_version != supported_format_version)
        fail("Story format version mismatch: file was compiled for a different runtime version!");

    at = skip_strings(at + header_size);
    at = skip_list_metadata(at);
    // A file in the other byte order gets this far, with its header and list metadata swapped as
    // they are read, and is then refused. The steps below therefore run only for the native order.
    if (_endian_mark != native_endian_mark) fail("different endien support not yet implemented");
    // The pointer is set only when the metadata names a list. Without lists the file has no
    // instances section, and walking one would swallow the slot count.
    if (_list_metadata != nullptr) at = skip_list_instances(at);

    if (end() - at < 4) truncated("container slot count");
    _container_slots = word(at);
    // Every id belongs to a container of at least two 6-byte instructions, so
    // a count above the file's length is corrupt; refusing it keeps the
    // globals' per-id count tables proportional to the file.
    if (_container_slots > length())
        fail("Story file corrupt: container slot count " + std::to_string(_container_slots) +
             " is more than a file of " + std::to_string(length()) + " bytes can use");
    at = walk_container_map(at + 4);
    at = walk_hash_table(at);
    _instructions = at;
    // Both checks measure offsets against the instruction section, so they have to wait until its
    // start is known.
    check_container_map();
    check_hash_table();
    for (const std::uint8_t* entry = _hash_table; entry != _hash_table_end; entry += map_entry_size)
        _by_hash.emplace_back(word(entry), word(entry + 4));
    // Entries with the same hash keep their file order, so find_container, which takes the first
    // match, gives the one that comes earlier in the file.
    std::stable_sort(_by_hash.begin(), _by_hash.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

const std::uint8_t* story_sections::skip_strings(const std::uint8_t* at) {
    _strings = reinterpret_cast<const char*>(at);
    // Texts one after another until an empty one; a lone zero is no strings.
    for (;;) {
        auto* zero = static_cast<const std::uint8_t*>(std::memchr(at, 0, static_cast<std::size_t>(end() - at)));
        if (zero == nullptr) truncated("string section");
        bool empty = zero == at;
        at = zero + 1;
        if (empty) break;
    }
    // The length includes the closing empty text: "hi" and "a" take 3 + 2 + 1 = 6 bytes, so
    // offsets 0 to 5 are valid.
    _strings_length = static_cast<std::uint32_t>(at - reinterpret_cast<const std::uint8_t*>(_strings));
    return at;
}

const std::uint8_t* story_sections::skip_list_metadata(const std::uint8_t* at) {
    // The byte order is passed on because this section is decoded before files in the other order
    // are refused.
    _lists = decode_list_metadata(at, end(), _endian_mark != native_endian_mark);
    if (_lists.list_count != 0) {
        _list_metadata = at;
        _list_metadata_end = _lists.end;
    }
    return _lists.end;
}

const std::uint8_t* story_sections::skip_list_instances(const std::uint8_t* at) {
    _list_instances = at;
    bool list_open = false;
    for (;;) {
        if (end() - at < 4) truncated("list instances");
        std::uint32_t flag_word = word(at);
        at += 4;
        if (flag_word == terminator) {
            // The first terminator after some flags closes that run, and one with no run open
            // closes the section. A section without any runs is thus a single terminator.
            if (!list_open) break;  // an empty list ends the section
            list_open = false;
            continue;
        }
        list_open = true;
        std::int32_t list = word_list_index(flag_word);
        // Below -1 the word stands for an empty list of list -list - 2.
        std::int32_t named = list < -1 ? -list - 2 : list;
        // With three lists, -2 stands for list 0 and passes, while -5 stands for list 3 and is
        // refused. An index of exactly -1 names no list and is not checked.
        if (list != -1 && named >= static_cast<std::int32_t>(_lists.list_count))
            fail("Story file corrupt: an initial list refers to a list that does not exist");
    }
    _list_instances_end = at;
    return at;
}

const std::uint8_t* story_sections::walk_container_map(const std::uint8_t* at) {
    _containers = at;
    for (;;) {
        if (end() - at < 4) truncated("container map");
        // The terminator is a single word, so four bytes are enough to look for it; the full eight
        // are demanded only once the word proves to be an entry.
        if (word(at) == terminator) break;
        if (end() - at < map_entry_size) truncated("container map");
        at += map_entry_size;
        ++_container_count;
    }
    return at + 4;
}

const std::uint8_t* story_sections::walk_hash_table(const std::uint8_t* at) {
    _hash_table = at;
    for (;;) {
        if (end() - at < 4) truncated("container hash table");
        if (word(at) == terminator) break;
        if (end() - at < map_entry_size) truncated("container hash table");
        at += map_entry_size;
    }
    // Set before the terminator is stepped over, so loops over the entries stop short of it.
    _hash_table_end = at;
    return at + 4;
}

void story_sections::check_container_map() const {
    auto instruction_bytes = static_cast<std::uint32_t>(end() - _instructions);
    const std::uint32_t container_instruction = instruction_size(Command::START_CONTAINER);
    const container_map containers = map();
    std::uint32_t previous_offset = 0;
    for (std::uint32_t i = 0; i < containers.count(); ++i) {
        std::uint32_t offset = containers.offset(i);
        std::uint32_t id = containers.id(i);
        if (id >= _container_slots)
            fail("Story file corrupt: container map id " + std::to_string(id) + " is not below the slot count " +
                 std::to_string(_container_slots));
        // The offset is compared first so that the unsigned subtraction cannot wrap. With 20 bytes
        // of instructions and a 6-byte START_CONTAINER, 14 is the last offset accepted.
        if (offset > instruction_bytes || instruction_bytes - offset < container_instruction)
            fail("Story file corrupt: container map offset " + std::to_string(offset) +
                 " lies outside the instruction section");
        // Equal offsets are refused too; the first entry has no predecessor and may lie at 0.
        if (i > 0 && offset <= previous_offset) fail("Story file corrupt: container map is not in address order");
        previous_offset = offset;
    }
}

void story_sections::check_hash_table() const {
    auto instruction_bytes = static_cast<std::uint32_t>(end() - _instructions);
    for (const std::uint8_t* entry = _hash_table; entry != _hash_table_end; entry += map_entry_size) {
        std::uint32_t offset = word(entry + 4);
        // An offset equal to the section's length is already outside, so a file without
        // instructions cannot have hash entries.
        if (offset >= instruction_bytes)
            fail("Story file corrupt: container hash table offset " + std::to_string(offset) +
                 " lies outside the instruction section");
    }
}

const char* story_sections::string_at(std::uint32_t offset) const {
    // The section ends with a zero, so any offset inside it leads to a terminated text, even one
    // that points into the middle of a string.
    if (offset >= _strings_length) fail("String offset " + std::to_string(offset) + " lies outside the string section");
    return _strings + offset;
}

const std::uint8_t* story_sections::find_container(std::uint32_t hash) const {
    auto first = std::lower_bound(_by_hash.begin(), _by_hash.end(), hash,
                                  [](const auto& entry, std::uint32_t wanted) { return entry.first < wanted; });
    // lower_bound stops at the first hash not below the wanted one, which may be a larger one or
    // the end; both mean the name is unknown and give null.
    return first != _by_hash.end() && first->first == hash ? _instructions + first->second : nullptr;
}

}  // namespace ink::story_format

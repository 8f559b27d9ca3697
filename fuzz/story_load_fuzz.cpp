// Fuzz target: any byte string given to the story loader either loads or
// fails with std::runtime_error, and what loads can be walked by every
// lookup the interpreter and the globals make, without reading outside the
// buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "runtime/globals_interface.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/story_file.h"
#include "runtime/impl/story_impl.h"

namespace {

using namespace ink::runtime::internal;

std::uint32_t word_at(const std::uint8_t* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void walk_containers(const story_file& story) {
    container_cursor cursor = nullptr;
    std::uint32_t id = 0;
    ip_t address = nullptr;
    while (story.next_container(cursor, id, address)) {
        std::uint32_t found = 0;
        story.container_at(address, found);
        (void)story.container_flags_of(address);
        try {
            (void)story.container_flags(id);
            (void)story.container_hash(id);
        } catch (const std::runtime_error&) {}
    }
    for (const std::uint8_t* entry = story.hash_table(); entry != story.hash_table_end(); entry += 8) {
        ip_t start = story.find_container(word_at(entry));
        if (start == nullptr || start >= story.end()) __builtin_trap();
    }
}

// What the globals do with the list sections: read the definitions, then
// turn every initial list word into a flag.
void walk_lists(const story_file& story) {
    if (story.list_definitions() == nullptr) return;
    list_table lists(story.list_definitions());
    const std::uint8_t* at = story.list_instances();
    while (word_at(at) != story_file::terminator) {
        list_id list = lists.create_permanent();
        for (; word_at(at) != story_file::terminator; at += 4)
            list = lists.add_flag(list, lists.from_instance_word(word_at(at)));
        (void)lists.to_string(list);
        at += 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        story_file story(std::vector<std::uint8_t>(data, data + size));
        walk_containers(story);
        walk_lists(story);
        for (std::uint32_t offset = 0; offset < story.strings_length(); ++offset)
            (void)std::strlen(story.string_at(offset));
    } catch (const std::runtime_error&) {}
    // What the program does next with a story that loads: make its globals
    // (initial lists, list flag variables, per-container counts).
    try {
        story_impl story(std::vector<std::uint8_t>(data, data + size));
        ink::runtime::globals store = story.make_globals();
    } catch (const std::runtime_error&) {}
    return 0;
}

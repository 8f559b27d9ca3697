/*
 * Checks how a story_file takes in a story held as bytes: where its sections start, which damaged
 * files are refused with which message, and what the lookups return after loading. A story_writer
 * makes the bytes, which are loaded as they are, cut short, or patched at offsets measured in an
 * intact story_file. load_error reports failures while loading, error_of those of calls on a
 * loaded story. The sections follow one another as header, strings, list metadata, initial lists,
 * slot count, container map, hash table and instructions, so a size change in one moves those
 * after it.
 */
#include "runtime/impl/story_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/impl/story_format.h"
#include "runtime/impl/value.h"
#include "support/story_fixture.h"

namespace ink::runtime::internal {
namespace {

using ink::story_format::label;
using ink::story_format::story_writer;
using bytes = std::vector<std::uint8_t>;

// The message is copied into the returned string before the exception is gone. Other exception
// types are not caught and fail the calling test. The text "(loaded)" stands for a load that threw
// nothing.
std::string load_error(const bytes& file) {
    try {
        story_file loaded(file);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(loaded)";
}

// For calls on a story that has already loaded. The story must be made outside the action, or a
// load failure would be taken for the call's own.
std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

// Overwrites four bytes in the machine's own byte order. The range is not checked, so at + 4 must
// not exceed the file's size. memcpy is needed because sections can start at odd offsets, where
// writing through a word pointer would be undefined.
void put_word(bytes& file, std::size_t at, std::uint32_t word) {
    std::memcpy(file.data() + at, &word, 4);
}

// A story with everything: strings, two lists with initial values, nested
// named containers, a divert to a label.
story_writer full_story() {
    story_writer w;
    w.add_list("A", {{"x", 1}, {"y", 3}});
    w.add_list("B", {{"z", 2}, {"w", 3}});
    // The first initial list takes a flag from each of the two lists; the second has no flag and
    // just names list B. The loader thus meets both forms.
    w.add_initial_list({w.flag("A", "x"), w.flag("B", "w")});
    w.add_initial_list({w.empty_of("B")});
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    w.emit(Command::STR, w.add_string("Hello"));
    // The divert is emitted before its target exists, and place settles the label behind the
    // knot's start marker. The root marker, STR and DIVERT take six bytes each, so the knot starts
    // at 6 + 6 + 6 = 18 and the label stands at 24.
    label later = w.make_label();
    w.emit(Command::DIVERT, later);
    w.begin_container("root.knot", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    w.place(later);
    w.emit(Command::STR, w.add_string("World"));
    w.emit(Command::NEWLINE);
    w.end_container();
    w.emit(Command::END);
    w.end_container();
    return w;
}

// Offset of a section inside the file the story_file was made from.
std::size_t offset_in(const story_file& file, const void* section) {
    // Unlike a pointer, an offset is also valid in another copy of the same bytes, which is how
    // the tests below know where to cut or patch.
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(section) - file.data());
}

TEST(story_file, story_without_strings_or_lists) {
    story_writer w;
    w.emit(Command::END);
    story_file file(w.bytes());
    EXPECT_EQ(file.endian_mark(), 1);
    EXPECT_EQ(file.format_version(), 1u);
    // The header takes 10 bytes and the strings begin right behind it.
    EXPECT_EQ(offset_in(file, file.strings()), 10u);
    EXPECT_EQ(file.strings_length(), 1u);  // the lone zero byte
    EXPECT_EQ(file.list_metadata(), nullptr);
    EXPECT_EQ(file.list_instances(), nullptr);
    // The list terminator is followed directly by the slot count.
    EXPECT_EQ(offset_in(file, file.containers()), 11u + 4u + 4u);
    EXPECT_EQ(file.container_slots(), 0u);
    EXPECT_EQ(file.container_count(), 0u);
    EXPECT_EQ(file.instructions()[0], static_cast<std::uint8_t>(Command::END));
    // END has no operand and still takes two bytes.
    EXPECT_EQ(file.end(), file.instructions() + 2);
}

TEST(story_file, story_with_everything_is_indexed) {
    story_writer w = full_story();
    bytes raw = w.bytes();
    story_file file(raw);
    // raw was taken before these calls, so add_string has to return the offset of the text it
    // already holds. A second copy would lie behind the section that was loaded.
    EXPECT_STREQ(file.string_at(w.add_string("Hello")), "Hello");
    EXPECT_STREQ(file.string_at(w.add_string("World")), "World");
    // The explicit 13 keeps the zero bytes in the count: 5 + 1 for Hello, 5 + 1 for World and 1
    // for the closing empty string.
    EXPECT_EQ(file.strings_length(), std::string_view("Hello\0World\0\0", 13).size());

    ASSERT_NE(file.list_metadata(), nullptr);
    EXPECT_EQ(offset_in(file, file.list_metadata()), 10u + 13u);
    // Records: names only before the first flag of each list.
    const char expected_metadata[] = "\0\0\1\0A\0x\0\0\0\3\0y\0\1\0\2\0B\0z\0\1\0\3\0w\0\xFF\xFF\xFF\xFF";
    // The - 1 leaves out the zero that ends the literal. What remains is 8 + 6 bytes for list 0, 8
    // + 6 for list 1 and 4 for the terminator, 32 in all. The assertion stops the test on a wrong
    // size, before memcmp could read past the section.
    ASSERT_EQ(file.list_metadata_end() - file.list_metadata(),
              static_cast<std::ptrdiff_t>(sizeof expected_metadata - 1));
    EXPECT_EQ(std::memcmp(file.list_metadata(), expected_metadata, sizeof expected_metadata - 1), 0);
    EXPECT_EQ(file.list_instances(), file.list_metadata_end());
    // Two lists, each with its terminator, then the empty list ending the section.
    EXPECT_EQ(file.list_instances_end() - file.list_instances(), 4 * (3 + 2 + 1));
    // These eight bytes are the terminator of the second list and the one that ends the section.
    const std::uint8_t* tail = file.list_instances_end() - 8;
    EXPECT_EQ(std::memcmp(tail, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), 0);

    // Slots count container ids, while the map has an entry for a container's start and another
    // for its end.
    EXPECT_EQ(file.container_slots(), 2u);
    EXPECT_EQ(file.container_count(), 4u);  // two starts and two ends
    EXPECT_EQ(file.find_container(name_hash("root")), file.instructions());
    EXPECT_EQ(file.find_container(name_hash("root.knot")), file.instructions() + 6 + 6 + 6);
    EXPECT_EQ(file.find_container(name_hash("missing")), nullptr);
    EXPECT_EQ(file.container_hash(1), name_hash("root.knot"));
    EXPECT_EQ(file.container_flags(1), 1 | 8);
    EXPECT_EQ(file.length(), raw.size());
}

TEST(story_file, header_checks_come_in_order) {
    story_writer w;
    w.emit(Command::END);
    bytes good = w.bytes();
    struct example {
        // Both numbers are copied in as the machine stores them, so 0x0100 is the mark 1 with its
        // bytes swapped and 0x01000000 is version 1 swapped.
        std::uint16_t endian_mark;
        std::uint32_t version;  // as stored
        const char* message;
    };
    // With a swapped mark the version is swapped back before it is compared. A stored 0x01000000
    // then counts as 1 and the load gets as far as the byte order message, while a stored 1 turns
    // into 0x01000000 and fails on the version. A mark that is neither 1 nor its swapped form has
    // a message of its own.
    const example examples[] = {
        {0x0100, 0x01000000, "different endien support not yet implemented"},
        {0x0100, 1, "Story format version mismatch: file was compiled for a different runtime version!"},
        {1, 2, "Story format version mismatch: file was compiled for a different runtime version!"},
        {7, 1, "Failed to parse endian encoding!"},
        {0, 1, "Failed to parse endian encoding!"},
    };
    for (const example& e : examples) {
        bytes file = good;
        std::memcpy(file.data(), &e.endian_mark, 2);
        put_word(file, 6, e.version);
        EXPECT_EQ(load_error(file), e.message) << e.endian_mark << " " << e.version;
    }
}

TEST(story_file, every_truncation_before_the_instructions_fails) {
    bytes good = full_story().bytes();
    story_file file(good);
    std::size_t instructions = offset_in(file, file.instructions());
    for (std::size_t length = 0; length < instructions; ++length) {
        bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        std::string message = load_error(cut);
        // rfind with position 0 matches at the very start or not at all, so this tests for the
        // prefix. A cut that loads yields "(loaded)" and fails here too.
        EXPECT_EQ(message.rfind("Story file truncated: ", 0), 0u) << length << ": " << message;
    }
}

TEST(story_file, truncations_name_their_section) {
    bytes good = full_story().bytes();
    story_file file(good);
    struct example {
        std::size_t length;
        const char* section;
    };
    // Several cuts fall inside an item. Metadata + 5 keeps the four-byte record head and the
    // letter A without its zero, instances + 4 keeps one flag and no terminator, and map + 6 ends
    // in the middle of the first entry's id. The hash table cut keeps one entry of eight bytes and
    // loses the second.
    const example examples[] = {
        {0, "header"},
        {9, "header"},
        {10, "string section"},
        {offset_in(file, file.list_metadata()) + 5, "list metadata"},
        {offset_in(file, file.list_instances()) + 4, "list instances"},
        {offset_in(file, file.list_instances_end()) + 3, "container slot count"},
        {offset_in(file, file.containers()) + 6, "container map"},
        {offset_in(file, file.hash_table()) + 8, "container hash table"},
    };
    for (const example& e : examples) {
        bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(e.length));
        EXPECT_EQ(load_error(cut),
                  std::string("Story file truncated: ") + e.section + " runs past the end of the file");
    }
}

TEST(story_file, corrupt_indexes_are_refused) {
    bytes good = full_story().bytes();
    story_file file(good);
    // The patches rely on these layouts: a map entry is an offset followed by an id, a hash entry
    // is a hash followed by an offset, all of four bytes, and the slot count is the word right
    // before the map.
    const std::size_t map = offset_in(file, file.containers());
    const std::size_t hashes = offset_in(file, file.hash_table());
    const std::size_t metadata = offset_in(file, file.list_metadata());
    const std::size_t instances = offset_in(file, file.list_instances());
    const std::uint32_t code = static_cast<std::uint32_t>(file.end() - file.instructions());
    struct example {
        std::function<void(bytes&)> corrupt;
        std::string message;
    };
    // The offset code - 5 lies inside the instructions but leaves five bytes, one short of a
    // container marker, so the whole marker has to fit. An offset of 0 in the second map entry
    // equals that of the first, so equal offsets also count as out of order. Lowering the slot
    // count to 1 still admits id 0 and fails on id 1.
    const example examples[] = {
        {[&](bytes& f) { put_word(f, map + 4, 2); },
         "Story file corrupt: container map id 2 is not below the slot count 2"},
        {[&](bytes& f) { put_word(f, map - 4, 1); },
         "Story file corrupt: container map id 1 is not below the slot count 1"},
        {[&](bytes& f) { put_word(f, map + 8, code - 5); },
         ("Story file corrupt: container map offset " + std::to_string(code - 5) +
          " lies outside the instruction section")},
        {[&](bytes& f) { put_word(f, map + 8, 0); }, "Story file corrupt: container map is not in address order"},
        {[&](bytes& f) { put_word(f, hashes + 4, code); },
         ("Story file corrupt: container hash table offset " + std::to_string(code) +
          " lies outside the instruction section")},
        {[&](bytes& f) { put_word(f, map - 4, 0xFFFFFFF0u); },
         "Story file corrupt: container slot count 4294967280 is more than a file of " + std::to_string(good.size()) +
             " bytes can use"},
        {[&](bytes& f) { f[metadata] = 1; }, "Story file corrupt: list metadata names its lists out of order"},
        {[&](bytes& f) { f[instances] = 2; },
         "Story file corrupt: an initial list refers to a list that does not exist"},
        {[&](bytes& f) {
             // The list number is a signed 16-bit half with its low byte first, so both bytes have
             // to change.
             f[instances] = 0xFC;
             f[instances + 1] = 0xFF;
         },  // -4: empty list of list 2
         "Story file corrupt: an initial list refers to a list that does not exist"},
    };
    for (const example& e : examples) {
        // Starting again from the good bytes ties each message to a single patch.
        bytes file_bytes = good;
        e.corrupt(file_bytes);
        EXPECT_EQ(load_error(file_bytes), e.message);
    }
    // Words of list -1 add nothing and are accepted.
    bytes harmless = good;
    // The first flag's list number becomes -1 while its value stays 1, so the word still differs
    // from a terminator, where both halves are -1.
    harmless[instances] = 0xFF;
    harmless[instances + 1] = 0xFF;
    EXPECT_EQ(load_error(harmless), "(loaded)");
}

// Every lookup the interpreter makes, over a story that loaded.
void walk_everything(const story_file& file) {
    // A null cursor starts the walk at the first entry, and next_container returns false once
    // there are no more.
    container_cursor cursor = nullptr;
    std::uint32_t id = 0;
    ip_t address = nullptr;
    while (file.next_container(cursor, id, address)) {
        std::uint32_t found = 0;
        file.container_at(address, found);
        (void)file.container_flags_of(address);
        // A damaged map can hold an id for which no flags or name are found, so errors of the
        // lookups by id are dropped and the walk goes on. An error from container_flags_of above
        // leaves this function and ends the walk.
        try {
            (void)file.container_flags(id);
            (void)file.container_hash(id);
        } catch (const std::runtime_error&) {}
    }
    // A hash read from the table must be found again and lead into the instructions, even after a
    // byte of the table has changed. memcpy reads it because the entries need not be aligned.
    for (const std::uint8_t* entry = file.hash_table(); entry != file.hash_table_end(); entry += 8) {
        std::uint32_t hash;
        std::memcpy(&hash, entry, 4);
        ip_t start = file.find_container(hash);
        EXPECT_TRUE(start >= file.instructions() && start < file.end());
    }
    // strlen may start at any offset because a loaded string section has to end in a zero byte.
    for (std::uint32_t offset = 0; offset < file.strings_length(); ++offset) (void)std::strlen(file.string_at(offset));
}

// Any single corrupt byte either loads into something every lookup can walk
// or fails with a runtime error (run under the sanitizers, this also proves
// nothing is read outside the buffer).
TEST(story_file, single_corrupt_bytes_load_safely_or_fail) {
    bytes good = full_story().bytes();
    for (std::size_t at = 0; at < good.size(); ++at) {
        // The values cover zero, one, both sides of the sign bit and the byte that terminators
        // consist of. Where the byte already has the value, the file is unchanged and must load.
        for (std::uint8_t replacement : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            bytes file_bytes = good;
            file_bytes[at] = replacement;
            // A runtime error is accepted from loading and from walking alike. Another exception
            // type escapes and fails the test.
            try {
                story_file file(file_bytes);
                walk_everything(file);
            } catch (const std::runtime_error&) {}
        }
    }
}

TEST(story_file, string_offsets_are_checked_where_used) {
    story_writer w;
    std::uint32_t hello = w.add_string("Hello");
    w.emit(Command::END);
    story_file file(w.bytes());
    EXPECT_STREQ(file.string_at(hello), "Hello");
    EXPECT_STREQ(file.string_at(6), "");  // the section's final empty string
    // Hello and its zero fill offsets 0 to 5 and the final zero is at 6, so 7, the section's
    // length, is the first offset refused.
    EXPECT_EQ(error_of([&] { (void)file.string_at(7); }), "String offset 7 lies outside the string section");
}

TEST(story_file, container_lookups_report_their_failures) {
    story_writer w;
    w.begin_container("named");
    w.emit(Command::END);
    w.end_container();
    w.begin_container();  // no name: no hash entry
    w.end_container();
    w.emit(Command::DONE);
    // Ids 0 and 1 are in use. Id 4 is now below the slot count and still has no container, so the
    // lookups for it have to fail on their search.
    w.reserve_container_slots(5);
    bytes raw = w.bytes();
    story_file file(raw);
    EXPECT_EQ(error_of([&] { (void)file.container_hash(4); }), "Unable to find container for id!");
    EXPECT_EQ(error_of([&] { (void)file.container_hash(1); }), "Did not find hash entry for container!");
    EXPECT_EQ(error_of([&] { (void)file.container_flags(4); }), "Container not found -> can't fetch flag");
    // The first start marker takes bytes 0 to 5 and END takes 6 and 7, so the end marker begins at
    // 8.
    ip_t code = file.instructions();
    EXPECT_EQ(error_of([&] { (void)file.container_flags_of(code + 6); }),
              "Tried to fetch container flag from non container command!");
    EXPECT_EQ(file.container_flags_of(code + 8), 0);  // END_CONTAINER

    // A map entry that points at something other than a START_CONTAINER.
    bytes moved = raw;
    story_file original(raw);
    std::size_t map = offset_in(original, original.containers());
    // Offset 6 is still below the second entry's 8, so the map stays in address order and the file
    // loads. The wrong target shows when container_flags reads the instruction found there.
    put_word(moved, map, 6);  // first entry now at the END instruction
    story_file corrupt(moved);
    EXPECT_EQ(error_of([&] { (void)corrupt.container_flags(0); }), "Container list pointer is invalid!");
}

TEST(story_file, container_at_finds_the_first_entry_at_an_address) {
    story_writer w;
    w.emit(Command::DONE);
    w.begin_container();
    w.end_container();
    story_file file(w.bytes());
    // 77 is not an id in this story, so the checks reveal whether id was written. A miss in a map
    // with entries sets it to 0, just like a hit on container 0, so callers have to go by the
    // return value.
    std::uint32_t id = 77;
    EXPECT_TRUE(file.container_at(file.instructions() + 2, id));
    EXPECT_EQ(id, 0u);
    id = 77;
    EXPECT_FALSE(file.container_at(file.instructions(), id));
    EXPECT_EQ(id, 0u);

    story_writer empty;
    empty.emit(Command::DONE);
    story_file no_map(empty.bytes());
    id = 77;
    EXPECT_FALSE(no_map.container_at(no_map.instructions(), id));
    EXPECT_EQ(id, 77u);  // untouched with an empty map
}

TEST(story_file, next_container_walks_the_map_both_ways) {
    story_writer w;
    w.begin_container();  // id 0
    w.begin_container();  // id 1
    w.end_container();
    w.end_container();
    w.begin_container();  // id 2
    w.end_container();
    story_file file(w.bytes());
    struct expected_entry {
        std::uint32_t id;
        std::uint32_t offset;
    };
    // A marker takes six bytes, which puts the entries at multiples of 6. An id stands at its
    // start and again at its end, and nesting places both entries of 1 between those of 0.
    const std::vector<expected_entry> map = {{0, 0}, {1, 6}, {1, 12}, {0, 18}, {2, 24}, {2, 30}};
    for (walk_direction direction : {walk_direction::forward, walk_direction::reverse}) {
        std::vector<expected_entry> seen;
        container_cursor cursor = nullptr;
        std::uint32_t id = 0;
        ip_t address = nullptr;
        while (file.next_container(cursor, id, address, direction)) {
            seen.push_back({id, static_cast<std::uint32_t>(address - file.instructions())});
        }
        // The end of a walk resets all three variables, so they can start another one. As 0 is
        // also a real id, the loop has to go by the return value.
        EXPECT_EQ(cursor, nullptr);
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(address, nullptr);
        std::vector<expected_entry> want = map;
        if (direction == walk_direction::reverse) std::reverse(want.begin(), want.end());
        ASSERT_EQ(seen.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(seen[i].id, want[i].id);
            EXPECT_EQ(seen[i].offset, want[i].offset);
        }
    }
}

TEST(story_file, next_container_edge_cases) {
    story_writer empty;
    empty.emit(Command::DONE);
    story_file no_map(empty.bytes());
    container_cursor cursor = nullptr;
    std::uint32_t id = 5;
    ip_t address = no_map.instructions();
    // With an empty map the arguments are left alone, unlike at the end of a walk, which resets
    // them.
    EXPECT_FALSE(no_map.next_container(cursor, id, address));
    EXPECT_EQ(id, 5u);  // nothing written
    EXPECT_EQ(address, no_map.instructions());

    story_writer one;
    one.begin_container();
    one.end_container();
    story_file file(one.bytes());
    // Entries are eight bytes apart, so a cursor has to be the map's start plus a multiple of 8.
    // This one falls inside the first entry, and file.data() below lies before the map.
    container_cursor stray = file.containers() + 3;  // not on an entry
    EXPECT_EQ(error_of([&] { file.next_container(stray, id, address); }), "Container fail");
    container_cursor outside = file.data();
    EXPECT_EQ(error_of([&] { file.next_container(outside, id, address); }), "Container fail");
}

TEST(story_file, read_loads_a_whole_file) {
    bytes raw = full_story().bytes();
    ink::test::temporary_file on_disk(raw);
    EXPECT_EQ(story_file::read(on_disk.path().c_str()), raw);
    EXPECT_EQ(error_of([] { story_file::read("/nonexistent/story.bin"); }),
              "Failed to open file: /nonexistent/story.bin");
    // On Linux a folder can be opened for reading and fails when it is read, so that later failure
    // has to end in the same message.
    std::string folder = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(error_of([&] { story_file::read(folder.c_str()); }), "Failed to open file: " + folder);
}

}  // namespace
}  // namespace ink::runtime::internal

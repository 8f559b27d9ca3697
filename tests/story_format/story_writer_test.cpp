/*
 * Writes stories with story_writer and reads them back with the runtime's own story_file and
 * list_table, so both sides must agree on every offset and byte. A test emits instructions,
 * labels, containers, names and lists in code order, then asks for the bytes, which is when open
 * containers and labels without a place are refused. Expected offsets follow from the instruction
 * sizes, 2 bytes without a parameter and 6 with one, so inserting an instruction moves all those
 * after it. Pointers from story_file lead into the story's code and are compared relative to its
 * first instruction.
 */
#include "story_format/story_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "runtime/impl/list_table.h"
#include "runtime/impl/story_file.h"
#include "story_format/little_endian.h"
#include "story_format/name_hash.h"

namespace ink::story_format {
namespace {

using ink::runtime::internal::container_cursor;
using ink::runtime::internal::ip_t;
using ink::runtime::internal::list_flag;
using ink::runtime::internal::list_table;
using ink::runtime::internal::story_file;

// Copies the four bytes because parameters may lie at addresses not aligned for a 32-bit read. The
// value comes out in the machine's own byte order.
std::uint32_t word_at(ip_t at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

TEST(story_writer, strings_are_deduplicated_and_addressed_by_offset) {
    story_writer w;
    EXPECT_EQ(w.add_string("one"), 0u);
    // "one" and its closing zero fill bytes 0 to 3, so the next text starts at 4. The empty text
    // adds just its zero at 8, which makes the length 9.
    EXPECT_EQ(w.add_string("two"), 4u);
    EXPECT_EQ(w.add_string("one"), 0u);
    std::uint32_t empty = w.add_string("");
    w.emit(Command::END);
    story_file file(w.bytes());
    EXPECT_STREQ(file.string_at(0), "one");
    EXPECT_STREQ(file.string_at(4), "two");
    EXPECT_STREQ(file.string_at(empty), "");
    EXPECT_EQ(file.strings_length(), 9u);
    // Stored texts end at their first zero, so one with a zero inside could not be read back
    // whole. The explicit length 3 is needed to get that zero into the view.
    EXPECT_THROW(w.add_string(std::string_view("a\0b", 3)), std::logic_error);
}

TEST(story_writer, many_strings_keep_their_offsets_through_the_index_growing) {
    story_writer w;
    std::vector<std::string> texts;
    std::vector<std::uint32_t> offsets;
    // "text 1" is a start of "text 10": only whole texts match.
    for (int k = 0; k < 5000; ++k) texts.push_back("text " + std::to_string(k));
    for (const std::string& text : texts) offsets.push_back(w.add_string(text));
    // Adding each text again must return the offset from the first round, although the index has
    // grown since many of them were stored.
    for (std::size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(w.add_string(texts[k]), offsets[k]) << texts[k];
    EXPECT_EQ(w.add_string("text"), offsets.back() + texts.back().size() + 1);  // new: after every other
    w.emit(Command::END);
    story_file file(w.bytes());
    for (std::size_t k = 0; k < texts.size(); ++k) EXPECT_STREQ(file.string_at(offsets[k]), texts[k].c_str());
}

TEST(story_writer, released_bytes_are_the_bytes_of_a_story_of_many_blocks) {
    // Long enough that instructions, label parameters and retractions fall
    // on every side of the code's block boundaries. `model` is the code as
    // it must come out, built by hand alongside.
    story_writer w;
    // Repeats each change made to the writer on a flat vector. An instruction is command, flags (0
    // here) and, if it has one, the parameter with its low byte first.
    std::vector<std::uint8_t> model;
    auto model_instruction = [&](Command command, std::uint32_t parameter) {
        model.push_back(static_cast<std::uint8_t>(command));
        model.push_back(0);
        if (!has_parameter(command)) return;
        for (int k = 0; k < 4; ++k) model.push_back(static_cast<std::uint8_t>(parameter >> (8 * k)));
    };
    w.begin_container();
    model_instruction(Command::START_CONTAINER, 0);
    std::vector<std::uint32_t> counts;
    for (int k = 0; k < 200000; ++k) {
        const label next = w.make_label();
        w.emit(Command::DIVERT, next);
        const std::size_t divert = model.size();
        model_instruction(Command::DIVERT, 0);
        if (k % 3 == 0) {
            // Taken back while the divert is still the last instruction, so the model can simply
            // be cut to where the divert began. The label stays usable and is placed below.
            EXPECT_TRUE(w.retract_jump(next));
            model.resize(divert);
        }
        w.emit(Command::END_EVAL);
        model_instruction(Command::END_EVAL, 0);
        if (k % 5 == 0) {
            EXPECT_TRUE(w.retract(Command::END_EVAL));
            model.resize(model.size() - 2);
        }
        if (k % 7 == 0) {
            // here() is read before emitting, so it is the offset of the instruction itself. The 0
            // is a placeholder that set_parameter overwrites after the loop.
            counts.push_back(w.here());
            w.emit(Command::READ_COUNT, 0u);
            model_instruction(Command::READ_COUNT, 0);
        }
        w.place(next);
        // The label's target is the code size at this point, which the writer has to fill in for
        // the earlier divert. The parameter begins 2 bytes into the instruction. Where the divert
        // was retracted there is nothing to patch.
        if (k % 3 != 0) store_word(model.data() + divert + 2, static_cast<std::uint32_t>(model.size()));
        w.emit(Command::STR, w.add_string("line " + std::to_string(k % 100)));
        model_instruction(Command::STR,
                          static_cast<std::uint32_t>(k % 100 < 10 ? 7 * (k % 100) : 70 + 8 * (k % 100 - 10)));
    }
    for (std::size_t k = 0; k < counts.size(); ++k) {
        // set_parameter takes the offset of the instruction, while the model needs the offset of
        // the parameter, 2 bytes further on.
        w.set_parameter(counts[k], static_cast<std::uint32_t>(k));
        store_word(model.data() + counts[k] + 2, static_cast<std::uint32_t>(k));
    }
    w.end_container();
    model_instruction(Command::END_CONTAINER, 0);

    // bytes() leaves the writer intact, so the same story can be released at the end and compared
    // with this copy.
    const std::vector<std::uint8_t> expected = w.bytes();
    // Guards the test's own reach: a round adds about 12 bytes on average, giving roughly 2.5
    // million, and a much shorter loop would no longer pass 2 MiB.
    ASSERT_GT(model.size(), 2u << 20);
    story_file file(expected);
    // Must hold before the comparison below, which reads model.size() bytes from the story's
    // instructions.
    ASSERT_EQ(static_cast<std::size_t>(file.end() - file.instructions()), model.size());
    EXPECT_TRUE(std::equal(model.begin(), model.end(), file.instructions()));
    EXPECT_EQ(w.release_bytes(), expected);
}

TEST(story_writer, empty_text_before_any_string_still_has_an_offset) {
    story_writer w;
    // The empty text needs a zero byte of its own. Without one, its offset would lead to the start
    // of "later".
    std::uint32_t empty = w.add_string("");
    w.add_string("later");
    w.emit(Command::END);
    story_file file(w.bytes());
    EXPECT_STREQ(file.string_at(empty), "");
}

TEST(story_writer, instructions_are_encoded_with_labels_resolved) {
    story_writer w;
    label ahead = w.make_label();
    label back = w.here_label();
    w.emit(Command::DIVERT, ahead, CommandFlag::DIVERT_HAS_CONDITION);  // forward reference
    w.emit_int(-2);
    w.emit_float(1.5f);
    w.emit(Command::NEWLINE);
    w.place(ahead);
    w.emit(Command::DIVERT, back);  // backward reference
    story_file file(w.bytes());
    ip_t code = file.instructions();
    const std::uint8_t expected_heads[][2] = {{11, 1}, {1, 0}, {3, 0}, {7, 0}, {11, 0}};
    // Sizes 6, 6, 6, 2 and 6 give these offsets and an end at 26. `ahead` is placed before the
    // last divert, so the first one's parameter is 20, and `back` leads to 0.
    const std::uint32_t offsets[] = {0, 6, 12, 18, 20};
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        EXPECT_EQ(code[offsets[i]], expected_heads[i][0]);
        EXPECT_EQ(code[offsets[i] + 1], expected_heads[i][1]);
    }
    EXPECT_EQ(word_at(code + 2), 20u);
    // The integer's parameter, 2 bytes into the instruction at 6: -2 in two's complement.
    EXPECT_EQ(word_at(code + 8), 0xFFFFFFFEu);
    float f;
    std::memcpy(&f, code + 14, 4);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(word_at(code + 22), 0u);
    EXPECT_EQ(file.end(), code + 26);
}

TEST(story_writer, misuse_is_refused) {
    story_writer w;
    EXPECT_THROW(w.emit(Command::STR), std::logic_error);          // needs a parameter
    EXPECT_THROW(w.emit(Command::NEWLINE, 3u), std::logic_error);  // takes none
    // This command does take a parameter but is still refused here; containers are opened with
    // begin_container, which gives out their numbers.
    EXPECT_THROW(w.emit(Command::START_CONTAINER, 0u), std::logic_error);
    EXPECT_THROW(w.end_container(), std::logic_error);
    EXPECT_THROW(w.add_list("empty", {}), std::logic_error);
    EXPECT_THROW(w.add_list("falling", {{"a", 2}, {"b", 1}}), std::logic_error);
    EXPECT_THROW((void)w.flag("nope", "x"), std::logic_error);

    label nowhere = w.make_label();
    w.emit(Command::DIVERT, nowhere);
    // The refusal leaves the writer usable: the label can still be placed afterwards, but just
    // once.
    EXPECT_THROW((void)w.bytes(), std::logic_error);  // never placed
    w.place(nowhere);
    EXPECT_THROW(w.place(nowhere), std::logic_error);
    w.begin_container("open");
    EXPECT_THROW((void)w.bytes(), std::logic_error);  // left open
}

// Names are looked up through an index sorted by hash: every one of many
// names is found at its own place, a name given twice at its first, and an
// unknown one nowhere.
TEST(story_writer, every_name_is_found_at_its_first_place) {
    story_writer w;
    for (int k = 0; k < 200; ++k) {
        w.add_name("place_" + std::to_string(k), w.here_label());
        w.emit(Command::DONE);  // 2 bytes (no parameter): place k is at 2 * k
    }
    // This second naming is at offset 400, yet the lookup below must return 14 for place_7.
    w.add_name("place_7", w.here_label());  // the first naming of place_7 stays the one found
    w.emit(Command::END);
    story_file file(w.bytes());
    for (int k = 0; k < 200; ++k)
        EXPECT_EQ(file.find_container(name_hash("place_" + std::to_string(k))), file.instructions() + 2 * k) << k;
    EXPECT_EQ(file.find_container(name_hash("place_200")), nullptr);
}

TEST(story_writer, containers_fill_the_map_and_the_hash_table) {
    story_writer w;
    w.emit(Command::DONE);
    std::uint32_t outer = w.begin_container("outer", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    std::uint32_t inner = w.begin_container({}, CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
    w.emit(Command::DONE);
    w.end_container();
    w.end_container();
    // Names an offset outside both containers. The name can be looked up like a container's, but
    // it adds neither a slot nor a step to the walk below.
    label elsewhere = w.here_label();
    w.emit(Command::END);
    w.add_name("somewhere", elsewhere);
    story_file file(w.bytes());
    EXPECT_EQ(outer, 0u);
    EXPECT_EQ(inner, 1u);
    EXPECT_EQ(file.container_slots(), 2u);

    struct entry {
        std::uint32_t id;
        std::uint32_t offset;
        std::uint8_t command;
        std::uint8_t flags;
    };
    // Offsets follow from DONE at 0 and the starts at 2 and 8, with the inner DONE at 14. Each
    // container appears twice, at its start (75) and its end (76), with the same number and flags,
    // and the inner one closes first.
    const entry expected[] = {{0, 2, 75, 1}, {1, 8, 75, 4}, {1, 16, 76, 4}, {0, 22, 76, 1}};
    // A null cursor begins the walk. Each call moves it on and fills in the number and address,
    // and the call after the last entry returns false.
    container_cursor cursor = nullptr;
    std::uint32_t id;
    ip_t address;
    for (const entry& e : expected) {
        ASSERT_TRUE(file.next_container(cursor, id, address));
        EXPECT_EQ(id, e.id);
        EXPECT_EQ(address - file.instructions(), e.offset);
        EXPECT_EQ(address[0], e.command);
        EXPECT_EQ(file.container_flags_of(address), e.flags);
        EXPECT_EQ(word_at(address + 2), e.id);
    }
    EXPECT_FALSE(file.next_container(cursor, id, address));
    EXPECT_EQ(file.find_container(name_hash("outer")), file.instructions() + 2);
    EXPECT_EQ(file.find_container(name_hash("somewhere")), file.instructions() + 28);
    EXPECT_EQ(file.container_hash(0), name_hash("outer"));
    EXPECT_THROW((void)file.container_hash(1), std::runtime_error);  // unnamed
}

TEST(story_writer, reserved_slots_raise_the_slot_count) {
    story_writer w;
    w.begin_container();
    w.end_container();
    // One container alone needs one slot, so the 9 comes from the reservation.
    w.reserve_container_slots(9);
    EXPECT_EQ(story_file(w.bytes()).container_slots(), 9u);
}

TEST(story_writer, lists_round_trip_through_the_list_table) {
    story_writer w;
    EXPECT_EQ(w.add_list("A", {{"x", 1}, {"y", 3}}), 0);
    EXPECT_EQ(w.add_list("B", {{"z", 2}, {"w", 3}}), 1);
    // Flags are named by list and flag text. They read back as list number and position, not
    // value: "y" has value 3 but is at position 1 of list 0, giving {0, 1}.
    EXPECT_EQ(w.add_initial_list({w.flag("A", "y"), w.flag("B", "z")}), 0);
    EXPECT_EQ(w.add_initial_list({w.empty_of("B")}), 1);
    EXPECT_EQ(w.add_initial_list(std::span<const flag_word>{}), 2);
    w.emit(Command::END);
    story_file file(w.bytes());
    list_table lists(file.list_metadata(), file.end(), file.endian_mark());
    ASSERT_EQ(lists.list_count(), 2);
    EXPECT_STREQ(lists.list_name(1), "B");
    EXPECT_STREQ(lists.flag_name(list_flag{1, 1}), "w");

    // Initial lists, word by word, as the globals read them.
    std::vector<std::vector<list_flag>> initial;
    // One end word closes each list, and a second in the place where a list would start closes the
    // whole sequence. An empty list must therefore still hold a word, or its own end would look
    // like the end of everything.
    for (const std::uint8_t* at = file.list_instances(); word_at(at) != 0xFFFFFFFFu;) {
        initial.emplace_back();
        for (; word_at(at) != 0xFFFFFFFFu; at += 4) initial.back().push_back(lists.from_instance_word(word_at(at)));
        // The inner loop stops on the list's end word; this steps over it to the next list.
        at += 4;
    }
    ASSERT_EQ(initial.size(), 3u);
    EXPECT_EQ(initial[0], (std::vector<list_flag>{{0, 1}, {1, 0}}));
    // Position -1 marks an empty list that still remembers it belongs to B.
    EXPECT_EQ(initial[1], (std::vector<list_flag>{{1, -1}}));
    EXPECT_EQ(initial[2], (std::vector<list_flag>{{-1, -1}}));  // belongs to no list
}

// The initial list is accepted when added; the missing definition is noticed when the bytes are
// asked for.
TEST(story_writer, initial_lists_need_definitions) {
    story_writer w;
    w.add_initial_list({{-1, 0}});
    EXPECT_THROW((void)w.bytes(), std::logic_error);
}

TEST(story_writer, write_file_matches_bytes) {
    story_writer w;
    w.emit(Command::STR, w.add_string("on disk"));
    w.emit(Command::END);
    auto path = std::filesystem::temp_directory_path() / "story_writer_test.bin";
    w.write_file(path.string());
    // Reading the file back must give exactly the bytes that bytes() returns, with nothing added
    // for the disk form.
    EXPECT_EQ(story_file::read(path.string().c_str()), w.bytes());
    std::filesystem::remove(path);
    EXPECT_THROW(w.write_file("/nonexistent/dir/story.bin"), std::runtime_error);
}

}  // namespace
}  // namespace ink::story_format

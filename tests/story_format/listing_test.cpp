/*
 * Builds small stories with story_writer and compares the text that make_listing produces for
 * their bytes, character by character. One test covers a readable story with nested containers and
 * notes; the parameterised one covers code that breaks off or holds an unknown command. Notes are
 * tied to container numbers and code offsets, so changing the instructions a test emits shifts the
 * offsets its notes and expected text must use.
 */
#include "story_format/listing.h"

#include <gtest/gtest.h>

#include <vector>

#include "story_format/command.h"
#include "story_format/story_writer.h"

namespace ink::story_format {
namespace {

TEST(listing, shows_each_instruction_inside_its_containers_with_the_notes) {
    story_writer w;
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    // The quotes and the line break must come out escaped, which keeps the instruction on one line
    // of the listing.
    w.emit(Command::STR, w.add_string("Hi \"you\"\n"));
    w.emit_int(-3);
    w.emit_float(1.5f);
    const label there = w.make_label();
    // The label has no place yet. The divert starts at 24 and takes 6 bytes, so placing the label
    // next makes its target 30.
    w.emit(Command::DIVERT, there);
    w.place(there);
    w.emit(Command::NEWLINE);
    // Without a name or flags this container gets number 1 and is listed with no bracketed flags,
    // unlike the root.
    w.begin_container();
    w.emit(Command::END);
    w.end_container();
    w.end_container();

    // The first list names containers by number, the second puts a source line above the
    // instruction at an offset. Container 1 has no entry, so the listing falls back to "container
    // #1".
    const listing_annotations notes{{{0, "the root"}}, {{6, "main.ink:1: Hi"}, {30, "main.ink:2: a line"}}};
    EXPECT_EQ(make_listing(w.bytes(), notes),
              "000000  START_CONTAINER 0x00000000 [1]  ; the root #0\n"
              "; main.ink:1: Hi\n"
              "000006    vm_STR \"Hi \\\"you\\\"\\n\"\n"
              "000012    vm_INT -3\n"
              "000018    vm_FLOAT 1.5\n"
              "000024    vm_DIVERT -> 000030\n"
              "; main.ink:2: a line\n"
              "000030    \\n\n"
              "000032    START_CONTAINER 0x00000001  ; container #1\n"
              "000038      end\n"
              "000040    END_CONTAINER 0x00000001\n"
              "000046  END_CONTAINER 0x00000000 [1]\n");
}

// Code the listing cannot read on ends it, after the notes placed before.
struct unreadable_case {
    // Also becomes part of the test's name, where GoogleTest accepts letters, digits and
    // underscores but no spaces.
    const char* name;
    std::vector<std::uint8_t> tail;  // raw bytes after one NEWLINE
    const char* expected;
};

class unreadable_code : public ::testing::TestWithParam<unreadable_case> {};

TEST_P(unreadable_code, ends_the_listing) {
    story_writer w;
    w.emit(Command::NEWLINE);
    // emit_raw takes the bytes as they are, which lets the test place code that emit would not
    // produce. The tail starts at offset 2, after the two-byte NEWLINE.
    w.emit_raw(GetParam().tail);
    const listing_annotations notes{{}, {{2, "main.ink:2: cut"}, {4, "main.ink:3: never"}}};
    EXPECT_EQ(make_listing(w.bytes(), notes), GetParam().expected);
}

// Command 200 is printed with its number and ends the listing, so the note at 4 is not reached.
// Bytes 0, 0, 1, 2 start a six-byte STR with four bytes left: the note at 2 appears, the
// instruction does not. A lone byte is too short for command and flags, and even the note at 2 is
// left out.
INSTANTIATE_TEST_SUITE_P(listing, unreadable_code,
                         ::testing::Values(unreadable_case{"an_unknown_command",
                                                           {200, 0, 7, 0},
                                                           "000000  \\n\n; main.ink:2: cut\n000002  ?? 200\n"},
                                           unreadable_case{
                                               "a_parameter_cut_off", {0, 0, 1, 2}, "000000  \\n\n; main.ink:2: cut\n"},
                                           unreadable_case{"a_lone_byte", {7}, "000000  \\n\n"}),
                         [](const ::testing::TestParamInfo<unreadable_case>& info) { return info.param.name; });

}  // namespace
}  // namespace ink::story_format

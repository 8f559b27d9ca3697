// The table of source positions: what it finds for an offset, and that its
// reader refuses every damaged table without reading outside it.

#include "story_format/position_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ink::story_format::position_table;
using ink::story_format::source_point;

// Two files; the second line of a.ink is noted twice, at two columns.
position_table sample_table() {
    // Two entries share one source line and two share a file, so names and texts are reused. The
    // tab in the last text shows that source lines are kept as given, without trimming.
    position_table table;
    table.set_story_hash(0x0123456789ABCDEFull);
    table.add(0, "a.ink", 1, 1, "Hello.");
    table.add(12, "a.ink", 2, 1, "~ x = 10 / y");
    table.add(30, "a.ink", 2, 10, "~ x = 10 / y");
    table.add(42, "inc/b.ink", 7, 3, "\t{f()}");
    return table;
}

// Flattens a lookup result into one string, with "none" for no result, so a failed check prints
// file, line, column and text together.
std::string describe(const std::optional<source_point>& point) {
    if (!point) return "none";
    return std::string(point->file) + ":" + std::to_string(point->line) + ":" + std::to_string(point->column) + " [" +
           std::string(point->source_line) + "]";
}

TEST(position_table, an_offset_belongs_to_the_last_entry_at_or_before_it) {
    struct lookup {
        std::uint32_t offset;
        const char* expected;
    };
    // Offsets 11 and 12, and 29 and 30, lie on either side of a boundary. The largest offset still
    // finds the last entry, since the table does not record where the code ends.
    const lookup lookups[] = {
        {0, "a.ink:1:1 [Hello.]"},
        {11, "a.ink:1:1 [Hello.]"},
        {12, "a.ink:2:1 [~ x = 10 / y]"},
        {29, "a.ink:2:1 [~ x = 10 / y]"},
        {30, "a.ink:2:10 [~ x = 10 / y]"},
        {42, "inc/b.ink:7:3 [\t{f()}]"},
        {0xFFFFFFFFu, "inc/b.ink:7:3 [\t{f()}]"},
    };
    const position_table built = sample_table();
    // The same lookups run on the table as built and on the one read back from its bytes, so both
    // forms must answer alike.
    const position_table read = position_table::read(built.bytes());
    EXPECT_EQ(read.story_hash(), 0x0123456789ABCDEFull);
    // Counts entries, not files or distinct source lines.
    EXPECT_EQ(read.size(), 4u);
    for (const lookup& l : lookups) {
        EXPECT_EQ(describe(built.find(l.offset)), l.expected) << "built, offset " << l.offset;
        EXPECT_EQ(describe(read.find(l.offset)), l.expected) << "read back, offset " << l.offset;
    }
}

TEST(position_table, nothing_is_found_before_the_first_entry_or_in_an_empty_table) {
    position_table table;
    EXPECT_EQ(describe(table.find(0)), "none");
    table.add(8, "a.ink", 3, 2, "text");
    // The first entry is at 8, so 7 has nothing at or before it; the first entry is not stretched
    // back to the start.
    EXPECT_EQ(describe(table.find(7)), "none");
    // An empty table still writes bytes that its reader accepts.
    EXPECT_EQ(describe(position_table::read(position_table().bytes()).find(0)), "none");
}

// An equal offset is refused like a lower one, since two entries at the same offset would leave it
// open which one a lookup means. Misuse by the caller is a std::logic_error; damaged bytes are a
// std::runtime_error.
TEST(position_table, entries_must_rise_by_offset) {
    position_table table;
    table.add(4, "a.ink", 1, 1, "x");
    EXPECT_THROW(table.add(4, "a.ink", 1, 2, "x"), std::logic_error);
    EXPECT_THROW(table.add(3, "a.ink", 1, 2, "x"), std::logic_error);
}

TEST(position_table, every_cut_short_table_is_refused) {
    const std::vector<std::uint8_t> whole = sample_table().bytes();
    // Starts with no bytes at all and stops one short of the whole table, which would be accepted.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(position_table::read(cut), std::runtime_error) << "cut to " << length << " bytes";
    }
}

// Offsets into the sample table's bytes: header 16, two file names (6 and
// 10 bytes with their zeros), then the lines, then the entries.
TEST(position_table, damaged_tables_are_refused_by_name) {
    const std::vector<std::uint8_t> whole = sample_table().bytes();
    // Four entries of 12 bytes end the table, so counting back 48 bytes finds the first one
    // without working out the length of the source lines.
    const std::size_t entries = whole.size() - 4 * 12;  // first entry's offset field
    struct damage {
        const char* what;
        std::size_t at;
        std::uint8_t byte;
        const char* message;
    };
    // At entries + 4 is the first entry's line index; 9 is out of range because the table holds
    // fewer lines. At entries + 12 is the second entry's offset, 12; setting it to 0 makes it
    // equal to the first, which breaks the strict rise.
    const damage damages[] = {
        {"another magic", 0, 'X', "Not a position table"},
        {"another version", 4, 2, "Position table of another format version"},
        {"a file count past the end", 16, 0xFF, "Position table is truncated or corrupt"},
        {"an entry's line past the lines", entries + 4, 9, "Position table is truncated or corrupt"},
        {"an entry's offset not rising", entries + 12, 0, "Position table is truncated or corrupt"},
    };
    for (const damage& d : damages) {
        std::vector<std::uint8_t> bytes = whole;
        bytes[d.at] = d.byte;
        try {
            position_table::read(bytes);
            // Records the failure without throwing, so the remaining kinds of damage are still
            // tried.
            ADD_FAILURE() << d.what << " was accepted";
        } catch (const std::runtime_error& refused) {
            EXPECT_STREQ(refused.what(), d.message) << d.what;
        }
    }
    // The reader must use up its input exactly: a single extra byte is refused, even a zero.
    std::vector<std::uint8_t> longer = whole;
    longer.push_back(0);
    EXPECT_THROW(position_table::read(longer), std::runtime_error) << "a byte after the last entry";
}

// The suffix is added to the whole file name and does not replace ".bin".
TEST(position_table, the_side_file_is_named_after_the_story_file) {
    EXPECT_EQ(ink::story_format::positions_path("assets/ink/Fernhollow.bin").string(),
              "assets/ink/Fernhollow.bin.positions");
}

}  // namespace

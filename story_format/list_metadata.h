#pragma once
// The list metadata section of a story file, decoded.
//
// Each record is a flag word (int16 list index, int16 flag value), the
// list's name when the list index moves on, then the flag's name; the
// section ends with the word FF FF FF FF. This is the one reader of those
// records: the story file walks its sections with it, and the list table
// takes its definitions from what it decoded, so both agree on every byte.

#include <cstdint>
#include <vector>

namespace ink::story_format {

struct list_definition {
    std::int16_t list = 0;            // list index
    std::int16_t value = 0;           // the flag's value
    const char* list_name = nullptr;  // on the first flag of a list only
    const char* flag_name = nullptr;  // points into the section
};

struct decoded_lists {
    std::vector<list_definition> definitions;  // in file order
    std::uint32_t list_count = 0;              // lists named: 0 when the story has none
    const std::uint8_t* end = nullptr;         // past the terminator
};

// Decodes the section that starts at `at` and must end, terminator
// included, before `end`. `swapped`: the halves of each flag word are in
// the other byte order. Throws on a section cut short or whose list indexes
// do not run 0, 1, 2, ... in order.
decoded_lists decode_list_metadata(const std::uint8_t* at, const std::uint8_t* end, bool swapped);

}  // namespace ink::story_format

#pragma once
// An instruction listing of a story file: every instruction with its
// address, parameter and flags, indented by the containers it lies in, each
// START_CONTAINER with the name its maker gave it, and comment lines placed
// before the instructions they describe.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ink::story_format {

// What the story's maker notes beside its instructions, by instruction offset.
struct listing_annotations {
    std::map<std::uint32_t, std::string> containers;           // START_CONTAINER offset -> name
    std::vector<std::pair<std::uint32_t, std::string>> lines;  // comment before the instruction, in offset order
};

// Throws std::runtime_error when `story` is not a story file.
std::string make_listing(const std::vector<std::uint8_t>& story, const listing_annotations& notes);

}  // namespace ink::story_format

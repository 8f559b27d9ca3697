#pragma once
// The instruction listing of `fernhollow-inkc --listing`: the story format's
// listing (story_format/listing.h) of every instruction, the containers named
// as the compiler named them and each source line quoted before the first
// instruction it became.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compiler/source_set.h"
#include "compiler/syntax.h"

namespace ink::compiler {

// What the code generator notes while emitting, by instruction offset.
struct listing_notes {
    std::map<std::uint32_t, std::string> containers;                // START_CONTAINER offset -> name
    std::vector<std::pair<std::uint32_t, syntax::position>> lines;  // first instruction of each source line
};

std::string make_listing(const std::vector<std::uint8_t>& story, const listing_notes& notes, const source_set& sources);

}  // namespace ink::compiler

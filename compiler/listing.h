#pragma once
// The instruction listing of `fernhollow-inkc --listing`: every instruction
// with its address, parameter and flags, the containers it opens (with the
// names the compiler gave them) and the source line it came from.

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

#pragma once
// The names of a story's knots and stitches, read from its ink sources.
//
// A compiled story file keeps names only as hashes. The explorer reports
// places by name, so when the story comes as ink it reads the headers again:
// every "== knot" line (two or more '=') names a knot, every "= stitch" line a
// stitch of the knot above it, as "knot.stitch"; function knots have no
// stitches and are left out, like the compiled file leaves them out of its
// names. INCLUDE lines are followed, relative to the including file's folder.
// Comments are skipped; nothing else is interpreted.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace fernhollow::tools {

// Name by name hash. Throws std::runtime_error when a file cannot be read.
std::unordered_map<std::uint32_t, std::string> read_story_names(const std::string& ink_path);

}  // namespace fernhollow::tools

#pragma once
// The back end: lays the syntax tree out as containers and instructions on
// the story-file writer.
//
// Layout in brief (the reasons are in code_generator.h and the files it names):
//   root container (flags 0): top-level weave, then implied done;
//   each knot (flags 13, named "knot"), its stitches inside it (flags 5,
//   named "knot.stitch"); each function (flags 5, unnamed); the
//   "global decl" container that sets the globals once.
// A weave level is cut at its gathers; each gather and each choice's target
// is an unnamed counted container (flags 5) laid out after the content of
// the section that owns it, and every stretch of content ends with an
// explicit terminator, because the runtime would otherwise run on into the
// next container.

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/source_set.h"
#include "compiler/syntax.h"
#include "story_format/position_table.h"

namespace ink::compiler {

// The story file for `story`, or an empty vector when errors were reported.
// With `listing` given, also the annotated instruction listing; with
// `positions` given, also the source position of every stretch of
// instructions (the story bytes are the same either way). The content
// of each knot is released once it has been laid out (declarations and
// headers stay), so that a large story is not held whole next to its code.
std::vector<std::uint8_t> generate_story(source_set& sources, syntax::story& story, std::string* listing,
                                         story_format::position_table* positions = nullptr);

}  // namespace ink::compiler

#pragma once
// Parsing source files into the syntax tree: line roles, knot and stitch
// headers, declarations, INCLUDEs, choices, gathers, logic lines and
// multiline blocks. Content inside a line is left to `line_parser`.
//
// Comments are blanked out first (keeping every line and column where it
// was), so that positions in diagnostics match the author's file; only the
// lines a block comment joins into one are numbered as the first of them.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compiler/source_set.h"
#include "compiler/syntax.h"

namespace ink::compiler {

// Reads the main file (already added to `sources` as file `main_file`) and
// everything it includes into `story`.
void parse_story(source_set& sources, int main_file, syntax::story& story);

// The text with `//` and `/* */` comments replaced by spaces (line ends
// kept). The offsets of the line ends inside block comments are appended to
// `line_ends_in_comments` when it is given.
std::string blank_comments(std::string_view text, std::vector<std::size_t>* line_ends_in_comments = nullptr);

}  // namespace ink::compiler

#pragma once
// What a line's content amounts to, as the code generator needs to know
// it: whether it prints anything, is only tags, leaves with a divert, and
// how its text is tidied. Pure functions of the syntax tree.

#include <string>
#include <string_view>
#include <vector>

#include "compiler/syntax.h"

namespace ink::compiler {

bool is_blank_text(std::string_view text);
// A text piece of nothing but spaces and tabs (or nothing at all).
bool is_blank_piece(const syntax::piece& p);
// Nothing but tags and blank text.
bool only_tags(const std::vector<syntax::piece>& pieces);
bool only_text(const std::vector<syntax::piece>& pieces);
// Something other than tags and blank text.
bool has_content(const std::vector<syntax::piece>& pieces);
// A line of only diverts and tags (a tunnel call on its own line) has no
// text to end, so it gets no line break.
bool prints_something(const std::vector<syntax::piece>& pieces);
// The line ends in a divert that does not come back: no line break follows.
bool ends_in_divert(const std::vector<syntax::piece>& pieces);
// The item leaves for somewhere else on every path: a line ending in a divert
// or a tunnel return, or a conditional with an else whose branches all do.
bool always_diverts(const syntax::item& it);
// The knot has content before its first stitch, beyond tags; ink enters the
// first stitch of a knot that has none.
bool has_own_content(const syntax::flow& knot);
// The story's first knot in source order (functions are no knots), or null.
const syntax::flow* first_knot(const syntax::story& story);

// Runs of spaces and tabs print as one space.
std::string tidy(std::string_view text);
// The same into `out`, replacing what it held: a buffer kept across calls
// spares an allocation per text.
void tidy_into(std::string_view text, std::string& out);
// The pieces' text joined and tidied (for content known to be only text).
std::string joined_text(const std::vector<syntax::piece>& pieces);

}  // namespace ink::compiler

#pragma once
// Substring test behind the story language's "?" and "!?" on texts.
//
// Both texts are byte strings compared byte by byte (case sensitive). The
// test is deliberately loose about white space in the text sought: leading
// white space of both texts is ignored, and a white-space byte of the sought
// text that does not match may be skipped, so "a b" is found in "xaby" while
// "ab" is not found in "xa by". White space is the C locale's: space, tab,
// line feed, vertical tab, form feed, carriage return.

#include <string_view>

namespace ink::runtime::internal {

// True when `sought` occurs in `searched` under the rule above. An empty
// sought text is found in every text that is not empty after its leading
// white space; an empty searched text contains only an empty sought text.
bool text_contains(std::string_view searched, std::string_view sought);

}  // namespace ink::runtime::internal

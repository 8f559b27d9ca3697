#pragma once
// The characters the story's font is loaded with, by the player and by the
// console tools alike, so that what is measured is what is drawn: the
// printable ASCII range, the Latin-1 letters and signs (the non-breaking
// space among them), and the typographic quotation marks, dashes and
// ellipsis an English story is set with. In ascending order.

#include <span>

namespace typeset {

std::span<const int> font_codepoints();

}  // namespace typeset

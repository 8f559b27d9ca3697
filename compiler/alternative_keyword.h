#pragma once
// The words that open a keyword alternative, inline (`{cycle: a|b}`) or as
// a multiline block (`{ shuffle once:` … `}`): `stopping`, `cycle`, `once`,
// `shuffle`, `shuffle once` and `shuffle stopping`. They are reserved in
// that place, so `{once: …}` is never a conditional on a name `once`.

#include <optional>
#include <string_view>

#include "compiler/syntax.h"

namespace ink::compiler {

// The kind of alternative the text before a block's colon names (`header`
// without the colon, spaces around and between the words free), or nothing.
std::optional<syntax::alternative_kind> alternative_keyword(std::string_view header);

}  // namespace ink::compiler

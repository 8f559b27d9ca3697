/*
 * Rebuilds a block's header with its spacing evened out, then looks it up in a table of exact
 * spellings; parse_block cuts the colon off first and reads an empty result as a conditional
 * block.
 */
#include "compiler/alternative_keyword.h"

#include <string>
#include <utility>

namespace ink::compiler {

using syntax::alternative_kind;

std::optional<alternative_kind> alternative_keyword(std::string_view header) {
    static const std::pair<std::string_view, alternative_kind> keywords[] = {
        {"stopping", alternative_kind::sequence},
        {"cycle", alternative_kind::cycle},
        {"once", alternative_kind::once},
        {"shuffle", alternative_kind::shuffle},
        {"shuffle once", alternative_kind::shuffle_once},
        {"shuffle stopping", alternative_kind::shuffle_stopping}};
    // The words with single spaces between them and none around.
    std::string words;
    for (char c : header) {
        const bool space = c == ' ' || c == '\t' || c == '\r';
        if (space) {
            // A run of spaces, tabs or carriage returns adds one space, and a leading run adds
            // none: "  shuffle \t once" becomes "shuffle once".
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += c;
        }
        if (words.size() > 16) return std::nullopt;  // longer than any keyword
    }
    if (!words.empty() && words.back() == ' ') words.pop_back();
    // The whole text must match, case included, so the table's order is free and "shuffle" cannot
    // win over "shuffle once".
    for (const auto& [name, kind] : keywords) {
        if (words == name) return kind;
    }
    return std::nullopt;
}

}  // namespace ink::compiler

/*
 * Classifies the pieces of a line and the items of a flow, and evens out the spacing of text. The
 * tests for content, printing and a final divert look past blank text, so a stray space does not
 * change their answer. For an empty piece list those three give false, while only_tags and
 * only_text give true. always_diverts builds on ends_in_divert and calls itself for the branches
 * of a conditional. No state is kept between calls.
 */
#include "compiler/content_rules.h"

#include <algorithm>

namespace ink::compiler {

using namespace syntax;

bool is_blank_text(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

bool is_blank_piece(const piece& p) {
    const auto* text = p.as<text_piece>();
    return text && is_blank_text(text->text);
}

bool only_tags(const std::vector<piece>& pieces) {
    return std::all_of(pieces.begin(), pieces.end(),
                       [](const piece& p) { return p.is<tag_piece>() || is_blank_piece(p); });
}

bool only_text(const std::vector<piece>& pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [](const piece& p) { return p.is<text_piece>(); });
}

void tidy_into(std::string_view text, std::string& out) {
    // Written in place and cut to length: most text comes out as it went in.
    out.resize(text.size());
    std::size_t length = 0;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t';
        // Leading blanks shrink to one space rather than vanish: " \ta \t b" becomes " a b".
        if (space && length > 0 && out[length - 1] == ' ') continue;
        out[length++] = space ? ' ' : c;
    }
    out.resize(length);
}

std::string tidy(std::string_view text) {
    std::string out;
    tidy_into(text, out);
    return out;
}

std::string joined_text(const std::vector<piece>& pieces) {
    std::string text;
    for (const piece& p : pieces) {
        if (const auto* t = p.as<text_piece>()) text += t->text;
    }
    // Tidied after joining, so blanks that meet where two pieces touch also merge: "a " and " b"
    // give "a b".
    return tidy(text);
}

bool has_content(const std::vector<piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [](const piece& p) {
        return !p.is<tag_piece>() && !is_blank_piece(p);
    });
}

bool always_diverts(const item& it) {
    if (const auto* text = it.as<text_line>()) {
        const std::vector<piece>& pieces = text->pieces;
        if (ends_in_divert(pieces)) return true;
        const auto* divert = pieces.empty() ? nullptr : pieces.back().as<divert_piece>();
        return divert && divert->chain.tunnel_return;
    }
    const auto* block = it.as<conditional_block>();
    if (!block) return false;
    bool has_else = false;
    for (const branch& b : block->branches) {
        if (!b.condition) has_else = true;
        // Only a branch's last item is examined, and an empty branch falls through to what follows
        // the conditional.
        if (b.items.empty() || !always_diverts(b.items.back())) return false;
    }
    return has_else;
}

bool prints_something(const std::vector<piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [](const piece& p) {
        return !p.is<tag_piece>() && !p.is<divert_piece>() && !is_blank_piece(p);
    });
}

bool ends_in_divert(const std::vector<piece>& pieces) {
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->is<tag_piece>() || is_blank_piece(*it)) continue;
        const auto* divert = it->as<divert_piece>();
        // `-> a ->` comes back after the call, so it does not count.
        return divert && !divert->chain.ends_with_tunnel;
    }
    return false;
}

bool has_own_content(const flow& knot) {
    return std::any_of(knot.items.begin(), knot.items.end(), [](const item& it) {
        const auto* text = it.as<text_line>();
        return !(text && only_tags(text->pieces));
    });
}

// Functions sit in the same list as knots, so the kind must be checked. The story keeps ownership
// of the result.
const flow* first_knot(const story& story) {
    auto knot =
        std::find_if(story.knots.begin(), story.knots.end(), [](const auto& f) { return f->kind == flow_kind::knot; });
    return knot == story.knots.end() ? nullptr : knot->get();
}

}  // namespace ink::compiler

#include "compiler/content_rules.h"

#include <algorithm>

namespace ink::compiler {

using namespace syntax;

bool is_blank_text(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

bool only_tags(const std::vector<piece>& pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [](const piece& p) {
        return p.kind == piece_kind::tag || (p.kind == piece_kind::text && is_blank_text(p.text));
    });
}

bool only_text(const std::vector<piece>& pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [](const piece& p) { return p.kind == piece_kind::text; });
}

void tidy_into(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (char c : text) {
        const bool space = c == ' ' || c == '\t';
        if (space && !out.empty() && out.back() == ' ') continue;
        out += space ? ' ' : c;
    }
}

std::string tidy(const std::string& text) {
    std::string out;
    tidy_into(text, out);
    return out;
}

std::string joined_text(const std::vector<piece>& pieces) {
    std::string text;
    for (const piece& p : pieces) text += p.text;
    return tidy(text);
}

bool has_content(const std::vector<piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [](const piece& p) {
        return p.kind != piece_kind::tag && !(p.kind == piece_kind::text && is_blank_text(p.text));
    });
}

bool always_diverts(const item& it) {
    if (const auto* text = it.as<text_line>()) {
        const std::vector<piece>& pieces = text->pieces;
        if (ends_in_divert(pieces)) return true;
        return !pieces.empty() && pieces.back().kind == piece_kind::divert &&
               pieces.back().details().divert.tunnel_return;
    }
    const auto* block = it.as<conditional_block>();
    if (!block) return false;
    bool has_else = false;
    for (const branch& b : block->branches) {
        if (!b.condition) has_else = true;
        if (b.items.empty() || !always_diverts(b.items.back())) return false;
    }
    return has_else;
}

bool prints_something(const std::vector<piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [](const piece& p) {
        return p.kind != piece_kind::tag && p.kind != piece_kind::divert &&
               !(p.kind == piece_kind::text && is_blank_text(p.text));
    });
}

bool ends_in_divert(const std::vector<piece>& pieces) {
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->kind == piece_kind::tag || (it->kind == piece_kind::text && is_blank_text(it->text))) continue;
        return it->kind == piece_kind::divert && !it->details().divert.ends_with_tunnel;
    }
    return false;
}

bool has_own_content(const flow& knot) {
    return std::any_of(knot.items.begin(), knot.items.end(), [](const item& it) {
        const auto* text = it.as<text_line>();
        return !(text && only_tags(text->pieces));
    });
}

const flow* first_knot(const story& story) {
    auto knot =
        std::find_if(story.knots.begin(), story.knots.end(), [](const auto& f) { return f->kind == flow_kind::knot; });
    return knot == story.knots.end() ? nullptr : knot->get();
}

}  // namespace ink::compiler

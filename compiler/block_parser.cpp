// Multiline `{ }` blocks: conditionals, switches on a value and
// alternatives, split into their branches.

#include <optional>

#include "compiler/story_parser.h"

namespace ink::compiler::parsing {

namespace {

// `stopping:`, `cycle:`, `shuffle once:` and the like open an alternative
// block; spaces between the words do not matter.
std::optional<alternative_kind> alternative_keyword(std::string_view header) {
    static const std::pair<std::string_view, alternative_kind> keywords[] = {
        {"stopping", alternative_kind::sequence},
        {"cycle", alternative_kind::cycle},
        {"once", alternative_kind::once},
        {"shuffle", alternative_kind::shuffle},
        {"shuffle once", alternative_kind::shuffle_once},
        {"shuffle stopping", alternative_kind::shuffle_stopping}};
    if (header.empty() || header.back() != ':') return std::nullopt;
    std::string collapsed;
    for (char c : trim(header.substr(0, header.size() - 1))) {
        if (is_space(c)) {
            if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
        } else {
            collapsed += c;
        }
    }
    for (const auto& [name, kind] : keywords) {
        if (collapsed == name) return kind;
    }
    return std::nullopt;
}

}  // namespace

// `{ condition: … - else: … }` or a switch `{ value: - 1: … - 2: … }`;
// false (reported) when the header has no colon.
bool story_parser::parse_condition_block(const source_line& header, const std::vector<source_line>& body, item& block) {
    block.kind = item_kind::conditional_block;
    line_parser p(_sources, header.text, header.where);
    std::size_t colon = p.find_top_level(':', 0, header.text.size());
    if (colon == std::string_view::npos) {
        _sources.error(header.where, "expected ':' after the condition of this block");
        return false;
    }
    line_parser condition(_sources, header.text.substr(0, colon), header.where);
    expression_ptr subject = condition.whole_expression();
    source_line after_colon = tail(header, colon + 1);
    std::size_t first_body = 0;
    while (first_body < body.size() && is_blank(body[first_body].text)) ++first_body;
    bool is_switch = false;
    if (is_blank(after_colon.text) && first_body < body.size()) {
        std::string_view first = trim(body[first_body].text);
        is_switch = is_dash_line(first) && !starts_with_word(trim(first.substr(1)), "else");
    }
    if (is_switch) {
        block.details().subject = std::move(subject);
        split_branches(body, true, block);
        return true;
    }
    std::vector<source_line> branch_lines;
    if (!is_blank(after_colon.text)) branch_lines.push_back(after_colon);
    branch_lines.insert(branch_lines.end(), body.begin(), body.end());
    split_branches(branch_lines, false, block);
    std::vector<branch>& branches = block.details().branches;
    // The lines before `- else:` are the true branch.
    if (!branches.empty() && branches.front().where.line == 0) {
        branches.front().condition = std::move(subject);
        branches.front().where = header.where;
    } else {
        branch first;
        first.condition = std::move(subject);
        first.where = header.where;
        branches.insert(branches.begin(), std::move(first));
    }
    for (std::size_t b = 1; b < branches.size(); ++b) {
        if (branches[b].condition) {
            _sources.error(branches[b].where, "only '- else:' may follow the content of a '{ condition: }' block");
        }
    }
    return true;
}

std::size_t story_parser::parse_block(const std::vector<source_line>& lines, std::size_t i, std::size_t open,
                                      item_list& out) {
    std::size_t close_line = 0;
    std::size_t close_offset = 0;
    find_closing_brace(lines, i, open, close_line, close_offset);
    if (_block_depth >= max_block_depth) {
        _sources.error(tail(lines[i], open).where, "'{ }' blocks are nested too deeply here");
        return close_line + 1;
    }
    struct enter {
        int& depth;
        explicit enter(int& d) : depth(d) { ++depth; }
        ~enter() { --depth; }
    } entering{_block_depth};
    source_line header = tail(lines[i], open + 1);
    std::vector<source_line> body(lines.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                  lines.begin() + static_cast<std::ptrdiff_t>(close_line));
    source_line last{lines[close_line].text.substr(0, close_offset), lines[close_line].where};
    if (!is_blank(last.text)) body.push_back(last);
    item block;
    block.where = tail(lines[i], open).where;
    std::string_view h = trim(header.text);
    if (std::optional<alternative_kind> kind = alternative_keyword(h)) {
        block.kind = item_kind::alternative_block;
        block.details().alternative = *kind;
        split_branches(body, false, block);
    } else if (h.empty()) {
        block.kind = item_kind::conditional_block;
        split_branches(body, false, block);
        for (const branch& b : block.details().branches) {
            if (b.where.line == 0) _sources.error(block.where, "expected '- condition:' lines inside this '{ }' block");
        }
    } else if (!parse_condition_block(header, body, block)) {
        return close_line + 1;
    }
    out.push_back(std::move(block));
    source_line after = tail(lines[close_line], close_offset + 1);
    if (!is_blank(after.text)) parse_text(trimmed_left(after), out);
    return close_line + 1;
}

// Cuts block lines at their top-level dash lines. Lines before the first dash
// line form a branch whose position line is 0. A dash line is `- else:`,
// `- condition:` (`values`: `- value:`) or, in alternatives, `- content`.
void story_parser::split_branches(const std::vector<source_line>& body, bool values, item& block) {
    const bool alternative = block.kind == item_kind::alternative_block;
    int depth = 0;
    std::vector<std::vector<source_line>> branch_lines;
    for (const source_line& raw : body) {
        source_line line = trimmed_left(raw);
        // `else:` without its dash still means the other branch.
        const bool bare_else = !alternative && depth == 0 && trim(line.text) == "else:";
        if (bare_else) _sources.warning(line.where, "write '- else:', with a dash, for the other branch");
        if (depth == 0 && (is_dash_line(line.text) || bare_else)) {
            block.details().branches.emplace_back();
            branch_lines.emplace_back();
            branch& current = block.details().branches.back();
            source_line content = bare_else ? line : trimmed_left(tail(line, 1));
            current.where = line.where;
            if (!alternative) {
                line_parser p(_sources, content.text, content.where);
                std::size_t colon = p.find_top_level(':', 0, content.text.size());
                if (colon == std::string_view::npos) {
                    _sources.error(content.where,
                                   values ? "expected '- value:' in this switch" : "expected '- condition:' here");
                    content.text = {};
                } else {
                    std::string_view condition_text = trim(content.text.substr(0, colon));
                    if (condition_text != "else") {
                        line_parser condition(_sources, content.text.substr(0, colon), content.where);
                        current.condition = condition.whole_expression();
                    }
                    content = tail(content, colon + 1);
                }
            }
            if (!is_blank(content.text)) branch_lines.back().push_back(content);
        } else {
            // Blank lines (comments among them) before the first branch make none.
            if (block.details().branches.empty() && is_blank(line.text)) continue;
            if (block.details().branches.empty()) {
                block.details().branches.emplace_back();
                branch_lines.emplace_back();
            }
            branch_lines.back().push_back(raw);
        }
        for (std::size_t k = 0; k < raw.text.size(); ++k) {
            char c = raw.text[k];
            if (c == '\\')
                ++k;
            else if (c == '{')
                ++depth;
            else if (c == '}')
                --depth;
        }
    }
    for (std::size_t b = 0; b < block.details().branches.size(); ++b)
        parse_lines(branch_lines[b], block.details().branches[b].items);
}

}  // namespace ink::compiler::parsing

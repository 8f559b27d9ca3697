// Multiline `{ }` blocks: conditionals, switches on a value and
// alternatives, split into their branches.

#include <optional>

#include "compiler/alternative_keyword.h"
#include "compiler/story_parser.h"

namespace ink::compiler::parsing {

namespace {

// A dash line's condition: the text before the first top-level colon of its
// content, when it reads as an expression (`- else:` has none). So
// `- coins > 5: Rich.` has a condition, while `- You cannot pay.` and
// `- "Now: go," she said.` are content only.
struct dash_condition {
    std::size_t colon;
    expression_ptr condition;  // null for `else`
};

std::optional<dash_condition> read_dash_condition(source_set& sources, parse_storage storage, const source_line& content) {
    line_parser p(sources, storage, content.text, content.where);
    std::size_t colon = p.find_top_level(':', 0, content.text.size());
    if (colon == std::string_view::npos) return std::nullopt;
    if (trim(content.text.substr(0, colon)) == "else") return dash_condition{colon, nullptr};
    // Tried quietly: text that does not read is content, not a mistake. What
    // reads is the same tree a loud reading would give.
    line_parser condition(sources, storage, content.text.substr(0, colon), content.where);
    condition.set_quiet();
    expression_ptr e = condition.whole_expression();
    if (condition.failed()) return std::nullopt;
    return dash_condition{colon, std::move(e)};
}

}  // namespace

// `{ condition: … - else: … }`, `{ condition:` with dash lines for its true
// and else branches, or a switch `{ value: - 1: … - 2: … }`; false
// (reported) when the header has no colon.
bool story_parser::parse_condition_block(const source_line& header, const std::vector<source_line>& body,
                                         conditional_block& block) {
    line_parser p(_sources, content_storage(), header.text, header.where);
    std::size_t colon = p.find_top_level(':', 0, header.text.size());
    if (colon == std::string_view::npos) {
        _sources.error(header.where, "expected ':' after the condition of this block");
        return false;
    }
    line_parser condition(_sources, content_storage(), header.text.substr(0, colon), header.where);
    expression_ptr subject = condition.whole_expression();
    source_line after_colon = tail(header, colon + 1);
    std::size_t first_body = 0;
    while (first_body < body.size() && is_blank(body[first_body].text)) ++first_body;
    // Only a `- value:` line right after the header makes a switch.
    bool is_switch = false;
    if (is_blank(after_colon.text) && first_body < body.size()) {
        source_line first = trimmed_left(body[first_body]);
        if (is_dash_line(first.text)) {
            source_line content = trimmed_left(tail(first, 1));
            is_switch = !starts_with_word(content.text, "else") && read_dash_condition(_sources, content_storage(), content);
        }
    }
    if (is_switch) {
        block.subject = std::move(subject);
        split_branches(body, branch_reading::switch_values, block.branches);
        return true;
    }
    std::vector<source_line> branch_lines;
    if (!is_blank(after_colon.text)) branch_lines.push_back(after_colon);
    branch_lines.insert(branch_lines.end(), body.begin(), body.end());
    std::vector<branch_head> heads = split_branches(branch_lines, branch_reading::if_else, block.branches);
    std::vector<branch>& branches = block.branches;
    // The lines before the first dash line, or else the first colon-less dash
    // line, are the true branch; what follows is the else branch.
    if (!heads.empty() && (heads.front() == branch_head::before_dashes || heads.front() == branch_head::plain)) {
        branches.front().condition = std::move(subject);
        if (heads.front() == branch_head::before_dashes) branches.front().where = header.where;
    } else {
        branch first;
        first.condition = std::move(subject);
        first.where = header.where;
        branches.insert(branches.begin(), std::move(first));
        heads.insert(heads.begin(), branch_head::plain);
    }
    for (std::size_t b = 1; b < branches.size(); ++b) {
        if (heads[b] == branch_head::condition) {
            _sources.error(branches[b].where, "only '- else:' may follow the content of a '{ condition: }' block");
        } else if (b > 1) {
            _sources.error(branches[b].where, "a '{ condition: }' block has only a true and an else branch");
        }
    }
    return true;
}

story_parser::block_end story_parser::parse_block(const std::vector<source_line>& lines, std::size_t i,
                                                  std::size_t open, item_list& out) {
    std::size_t close_line = 0;
    std::size_t close_offset = 0;
    find_closing_brace(lines, i, open, close_line, close_offset);
    const block_end end{close_line, tail(lines[close_line], close_offset + 1)};
    if (_block_depth >= max_block_depth) {
        _sources.error(tail(lines[i], open).where, "'{ }' blocks are nested too deeply here");
        return end;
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
    const position where = tail(lines[i], open).where;
    std::string_view h = trim(header.text);
    std::optional<alternative_kind> kind;
    if (!h.empty() && h.back() == ':') kind = alternative_keyword(h.substr(0, h.size() - 1));
    if (kind) {
        alternative_block alternatives{*kind, {}};
        split_branches(body, branch_reading::alternative, alternatives.branches);
        out.push_back({where, make_boxed<alternative_block>(_story.nodes, std::move(alternatives))});
        return end;
    }
    conditional_block block;
    if (h.empty()) {
        // A chain: its colon-less dash line is the branch taken when no
        // condition above it holds.
        std::vector<branch_head> heads = split_branches(body, branch_reading::chain, block.branches);
        if (!heads.empty() && heads.front() == branch_head::before_dashes)
            _sources.error(where, "expected '- condition:' lines inside this '{ }' block");
        const std::vector<branch>& branches = block.branches;
        for (std::size_t b = 1; b < branches.size(); ++b) {
            if (!branches[b - 1].condition && heads[b - 1] != branch_head::before_dashes) {
                _sources.error(branches[b].where,
                               "no branch can follow the one without a condition in this '{ }' block");
                break;
            }
        }
    } else if (!parse_condition_block(header, body, block)) {
        return end;
    }
    out.push_back({where, make_boxed<conditional_block>(_story.nodes, std::move(block))});
    return end;
}

// Cuts block lines at their top-level dash lines. Lines before the first dash
// line form a branch whose position line is 0. How a dash line reads depends
// on the block (`reading`): in an alternative every one starts an element;
// elsewhere it is `- else:`, `- condition:` (in a switch `- value:`) or,
// outside a switch, a colon-less branch of content.
std::vector<story_parser::branch_head> story_parser::split_branches(const std::vector<source_line>& body,
                                                                    branch_reading reading,
                                                                    std::vector<branch>& branches) {
    int depth = 0;
    std::vector<branch_head> heads;
    std::vector<std::vector<source_line>> branch_lines;
    for (const source_line& raw : body) {
        source_line line = trimmed_left(raw);
        // `else:` without its dash still means the other branch.
        const bool bare_else = reading != branch_reading::alternative && depth == 0 && trim(line.text) == "else:";
        if (bare_else) _sources.warning(line.where, "write '- else:', with a dash, for the other branch");
        if (depth == 0 && (is_dash_line(line.text) || bare_else)) {
            branches.emplace_back();
            branch_lines.emplace_back();
            branch& current = branches.back();
            source_line content = bare_else ? line : trimmed_left(tail(line, 1));
            current.where = line.where;
            heads.push_back(read_branch_head(content, reading, current));
            if (!is_blank(content.text)) branch_lines.back().push_back(content);
        } else if (branches.empty() && is_blank(raw.text)) {
            // Blank lines (comments are blanked) before any content open no branch.
            continue;
        } else {
            if (branches.empty()) {
                branches.emplace_back();
                branch_lines.emplace_back();
                heads.push_back(branch_head::before_dashes);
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
    for (std::size_t b = 0; b < branches.size(); ++b) parse_lines(branch_lines[b], branches[b].items);
    return heads;
}

// What a dash line's content (after the dash) opens; `content` is left with
// the branch's own content.
story_parser::branch_head story_parser::read_branch_head(source_line& content, branch_reading reading,
                                                         branch& current) {
    if (reading == branch_reading::alternative) return branch_head::plain;
    std::optional<dash_condition> head = read_dash_condition(_sources, content_storage(), content);
    if (!head) {
        if (reading == branch_reading::switch_values) {
            _sources.error(content.where, "expected '- value:' in this switch");
            content.text = {};
        }
        return branch_head::plain;
    }
    content = tail(content, head->colon + 1);
    if (!head->condition) return branch_head::otherwise;
    current.condition = std::move(head->condition);
    return branch_head::condition;
}

}  // namespace ink::compiler::parsing

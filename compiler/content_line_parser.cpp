// Lines of a weave: choices, gathers, logic lines (`~`) and threads (`<-`).

#include "compiler/story_parser.h"

namespace ink::compiler::parsing {

// Returns the index of the first line not used, where the caller goes on. When the head cannot be
// read, nothing is added to `out` and the line at fault is skipped.
std::size_t story_parser::parse_choice(const std::vector<source_line>& lines, std::size_t i, item_list& out) {
    const source_line line = trimmed_left(lines[i]);
    line_parser p(_sources, content_storage(), line.text, line.where);
    auto data = make_boxed<choice>(_story.nodes);
    if (!parse_choice_head(line, p, *data)) return i + 1;
    // Moves the choice into `out`, so it may run only once; each path that calls it returns
    // straight after.
    auto finish = [&](line_parser& text) {
        parse_choice_text(text, *data);
        sort_choice_pieces(*data);
        out.push_back({line.where, std::move(data)});
    };
    // After a condition, the head may go on over line ends: more conditions,
    // then the text, which starts after the last of them.
    std::size_t next = i + 1;
    if (p.at_end() && !data->conditions.empty()) {
        // Blank lines are passed over but not claimed: `next` moves only when a line really
        // continues the head. For `* {a}`, a blank line, then `{b} go`, the result is index 3.
        // Were the third line `- on`, the loop would stop with `next` still 1 and the choice would
        // have no text.
        for (std::size_t k = next; k < lines.size(); ++k) {
            const source_line more = trimmed_left(lines[k]);
            if (more.text.empty()) continue;
            if (!continues_choice_head(more.text)) break;
            line_parser q(_sources, content_storage(), more.text, more.where);
            // The check above looked at the first group only; a second one on the same line, as in
            // `{a} {b`, can still be unclosed.
            if (!parse_choice_conditions(more, q, *data)) return k + 1;
            next = k + 1;
            if (!q.at_end()) {
                finish(q);
                return next;
            }
        }
    }
    // Reached with the text after the bullets, or with nothing left when only conditions followed;
    // the choice then becomes a fallback.
    finish(p);
    return next;
}

// Whether a line after a choice's condition goes on with its head: another
// `{condition}` closed on the line, or text; not a line of its own role.
bool story_parser::continues_choice_head(std::string_view trimmed) const {
    // Needs a non-empty line; the caller skips empty ones first.
    switch (trimmed[0]) {
        case '{': {
            line_parser probe(_sources, content_storage(), trimmed, {});
            // A brace not closed on its own line opens a multiline block, which belongs to what
            // follows the choice.
            return probe.matching_brace(0) != std::string_view::npos;
        }
        case '*':
        case '+':
        case '~':
        case '=':
        case '#':
        case '}':
            return false;
        case '-':
            // A divert can be the choice's text, but any other leading dash is a gather.
            return trimmed.substr(0, 2) == "->";
        case '<':
            return trimmed.substr(0, 2) != "<-";
        default:
            break;
    }
    for (std::string_view keyword : {"VAR", "CONST", "LIST", "EXTERNAL", "INCLUDE"}) {
        if (starts_with_word(trimmed, keyword)) return false;
    }
    return trimmed.substr(0, 5) != "TODO:";
}

// Bullets, label and conditions; false (reported) when the line cannot be a choice.
bool story_parser::parse_choice_head(const source_line& line, line_parser& p, choice& data) {
    // The first bullet alone decides this, so `+ *` is a sticky choice of depth 2.
    data.sticky = p.peek() == '+';
    data.depth = 0;
    while (p.peek() == '*' || p.peek() == '+') {
        ++data.depth;
        p.seek(p.offset() + 1);
        p.skip_space();
    }
    if (data.depth > max_weave_depth) {
        _sources.error(line.where,
                       "this choice is nested too deeply (more than " + std::to_string(max_weave_depth) + " levels)");
        return false;
    }
    if (p.peek() == '(') {
        p.seek(p.offset() + 1);
        p.skip_space();
        data.label_where = p.here();
        data.label = p.identifier();
        p.skip_space();
        // A bad label is reported but does not reject the choice, so the rest of the line is still
        // checked in the same compile.
        if (data.label.empty() || !p.accept(")")) _sources.error(p.here(), "expected a label name and ')'");
        p.skip_space();
    }
    return parse_choice_conditions(line, p, data);
}

// The `{condition}` groups at the cursor; false (reported) when one is never closed.
bool story_parser::parse_choice_conditions(const source_line& line, line_parser& p, choice& data) {
    while (p.peek() == '{') {
        std::size_t open = p.offset();
        std::size_t close = p.matching_brace(open);
        if (close == std::string_view::npos) {
            _sources.error(p.here(), "this condition's '{' is never closed");
            return false;
        }
        // The condition gets a parser of its own over just the text between the braces, started at
        // that text's position so that its errors point at the right column. In `* {abc} x` the
        // braces are at offsets 2 and 6, giving 3 bytes from offset 3.
        line_parser condition(_sources, content_storage(), line.text.substr(open + 1, close - open - 1), p.position_at(open + 1));
        data.conditions.push_back(condition.whole_expression());
        p.seek(close + 1);
        p.skip_space();
    }
    return true;
}

// The start, choice-only (`[ ]`) and output parts; without brackets the
// output is the divert the line ends with, if any.
void story_parser::parse_choice_text(line_parser& p, choice& data) {
    data.start = p.pieces("[");
    if (p.peek() == '[') {
        data.has_brackets = true;
        p.seek(p.offset() + 1);
        data.choice_only = p.pieces("]");
        if (p.peek() != ']') {
            _sources.error(p.here(), "expected ']' to close the choice-only text");
        } else {
            p.seek(p.offset() + 1);
        }
        // Stops at either bracket, so a second `[ ]` or a stray `]` is left at the cursor and
        // reported below.
        data.output = p.pieces("[]");
        drop_line_end_space(data.output);
        if (!p.at_end()) _sources.error(p.here(), "a choice has only one '[ ]' part");
        return;
    }
    // Everything from the first divert on moves to the output. `* Go -> cave` parses as a text and
    // a divert; the divert at index 1 is moved out, then the start is cut to one piece. Cutting
    // first would lose the divert.
    for (std::size_t k = 0; k < data.start.size(); ++k) {
        if (data.start[k].is<divert_piece>()) {
            data.output.assign(std::make_move_iterator(data.start.begin() + static_cast<std::ptrdiff_t>(k)),
                               std::make_move_iterator(data.start.end()));
            data.start.resize(k);
            return;
        }
    }
}

// Tags move to the menu's tag lists; a choice without text is a fallback.
void story_parser::sort_choice_pieces(choice& data) {
    auto take_tags = [](std::vector<piece>& from, std::vector<piece>& to) {
        std::vector<piece> kept;
        for (piece& q : from) (q.is<tag_piece>() ? to : kept).push_back(std::move(q));
        from = std::move(kept);
    };
    // Tags in the output part stay where they are, in order with the text around them.
    take_tags(data.start, data.start_tags);
    take_tags(data.choice_only, data.menu_tags);
    auto has_text = [](const std::vector<piece>& pieces) {
        for (const piece& q : pieces) {
            const auto* text = q.as<text_piece>();
            if (text && trim(text->text).empty()) continue;
            // Blank text, diverts and tags do not count as text; any other piece does, even if it
            // may print nothing when the story runs.
            if (q.is<divert_piece>() || q.is<tag_piece>()) continue;
            return true;
        }
        return false;
    };
    data.fallback = !has_text(data.start) && !has_text(data.choice_only) && !has_text(data.output);
    // `* ->` alone: a fallback whose body follows on the next lines.
    const auto* last = data.output.empty() ? nullptr : data.output.back().as<divert_piece>();
    // A divert without steps is valid only on a fallback, so that has to be settled first: `* ->`
    // passes and `* Go ->` is reported. A tunnel return also has no steps but is complete, so it
    // is kept. The empty divert is removed in both cases.
    if (last && last->chain.steps.empty() && !last->chain.tunnel_return) {
        if (!data.fallback) _sources.error(data.output.back().where, "expected a divert target after '->'");
        data.output.pop_back();
    }
}

// Returns what is left of the line when it is ordinary content, for the caller to parse; nullopt
// means the line is used up or was rejected.
std::optional<source_line> story_parser::parse_gather(const source_line& line, item_list& out) {
    line_parser p(_sources, content_storage(), line.text, line.where);
    auto g = make_boxed<gather>(_story.nodes);
    g->depth = 0;
    // The look ahead keeps a divert's dash from counting as a bullet: `- -> cave` has depth 1 and
    // leaves `-> cave`, while `- - text` has depth 2.
    while (p.peek() == '-' && p.peek(1) != '>') {
        ++g->depth;
        p.seek(p.offset() + 1);
        p.skip_space();
    }
    if (g->depth > max_weave_depth) {
        _sources.error(line.where,
                       "this gather is nested too deeply (more than " + std::to_string(max_weave_depth) + " levels)");
        return std::nullopt;
    }
    if (p.peek() == '(') {
        p.seek(p.offset() + 1);
        p.skip_space();
        g->label_where = p.here();
        g->label = p.identifier();
        p.skip_space();
        if (g->label.empty() || !p.accept(")")) _sources.error(p.here(), "expected a label name and ')'");
        p.skip_space();
    }
    source_line rest = tail(line, p.offset());
    // Added before the rest is parsed, so that the gather stands ahead of a choice, statement or
    // thread on its own line.
    out.push_back({line.where, std::move(g)});
    if (!is_blank(rest.text)) {
        if (rest.text[0] == '*' || rest.text[0] == '+') {
            // Passed as a list of one line, so this choice's head cannot go on over the following
            // lines.
            parse_choice(std::vector<source_line>{rest}, 0, out);
        } else if (rest.text[0] == '~') {
            parse_logic(rest, out);
        } else if (rest.text.substr(0, 2) == "<-") {
            parse_thread(rest, out);
        } else {
            return rest;
        }
    }
    return std::nullopt;
}

namespace {

// What may follow the variable at the start of a `~` line to make it a
// statement about that variable; anything else makes the line a call.
struct assignment_form {
    std::string_view spelling;
    logic_kind kind;
    // When false, anything written after the operator is reported as unexpected text.
    bool takes_value;
};

// No spelling here is the start of another, so the order of the table does not matter.
constexpr assignment_form assignment_forms[] = {
    {"++", logic_kind::increment, false}, {"--", logic_kind::decrement, false},
    {"+=", logic_kind::add_assign, true}, {"-=", logic_kind::subtract_assign, true},
    {"=", logic_kind::assignment, true},
};

const assignment_form* assignment_form_at(std::string_view rest) {
    if (rest.starts_with("==")) return nullptr;  // a comparison, not an assignment
    for (const assignment_form& form : assignment_forms) {
        if (rest.starts_with(form.spelling)) return &form;
    }
    return nullptr;
}

}  // namespace

// Expects the line to start with `~`, which is skipped unchecked.
void story_parser::parse_logic(const source_line& line, item_list& out) {
    line_parser p(_sources, content_storage(), line.text, line.where);
    p.seek(1);
    p.skip_space();
    const position where = p.here();
    auto statement = make_boxed<logic_statement>(_story.nodes);
    logic_statement& logic = *statement;
    if (p.accept_word("temp")) {
        logic.kind = logic_kind::temp_declaration;
        p.skip_space();
        logic.target_where = p.here();
        logic.target = p.identifier();
        p.skip_space();
        if (logic.target.empty() || !p.accept("=")) {
            _sources.error(p.here(), "expected 'temp name = value'");
            // The unfinished statement is dropped, so later steps never see a temporary without a
            // name or value.
            return;
        }
        logic.value = p.whole_expression();
    } else if (p.accept_word("return")) {
        logic.kind = logic_kind::ret;
        p.skip_space();
        // A bare `~ return` leaves the value unset.
        if (!p.at_end()) logic.value = p.whole_expression();
    } else {
        std::size_t start = p.offset();
        logic.target_where = p.here();
        logic.target = p.dotted_name();
        p.skip_space();
        // The name is read on trial, and what follows it decides the kind. `~ x += 2` matches a
        // form and keeps `x` as the target. In `~ f(x)` the rest is `(x)`, no form matches, and
        // the cursor goes back so that the name is parsed again as part of the whole expression.
        const assignment_form* form = logic.target.empty() ? nullptr : assignment_form_at(p.rest());
        if (form) {
            logic.kind = form->kind;
            p.seek(p.offset() + form->spelling.size());
            if (form->takes_value) logic.value = p.whole_expression();
        } else {
            logic.kind = logic_kind::call;
            logic.target = {};
            p.seek(start);
            logic.value = p.whole_expression();
        }
        p.skip_space();
        if (!p.at_end()) _sources.error(p.here(), "unexpected text after this statement");
    }
    // The recorded position is that of the statement after the `~`, not of the line's start.
    out.push_back({where, std::move(statement)});
}

// Expects the line to start with `<-`. Exactly one divert step is read, so anything after it is
// reported, though the thread is still added; without a name to start from, nothing is.
void story_parser::parse_thread(const source_line& line, item_list& out) {
    line_parser p(_sources, content_storage(), line.text, line.where);
    p.seek(2);
    p.skip_space();
    if (!line_parser::is_identifier_byte(p.peek())) {
        _sources.error(p.here(), "expected a knot or stitch to run as a thread after '<-'");
        return;
    }
    auto thread = make_boxed<thread_start>(_story.nodes, p.divert_step());
    p.skip_space();
    if (!p.at_end()) _sources.error(p.here(), "unexpected text after the thread");
    out.push_back({line.where, std::move(thread)});
}

// A multiline `{ … }` block: conditional, switch, chain or alternative.

}  // namespace ink::compiler::parsing

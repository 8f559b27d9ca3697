// Declarations (VAR, CONST, LIST, EXTERNAL) and knot, stitch and function
// headers with their parameters.

#include "compiler/story_parser.h"

namespace ink::compiler::parsing {

// True means the line was a declaration, even one that was reported as broken; false means no
// keyword matched and nothing was stored.
bool story_parser::parse_declaration(const source_line& line) {
    std::string_view s = line.text;
    const bool is_var = starts_with_word(s, "VAR");
    const bool is_const = starts_with_word(s, "CONST");
    const bool is_list = starts_with_word(s, "LIST");
    const bool is_external = starts_with_word(s, "EXTERNAL");
    const bool is_include = starts_with_word(s, "INCLUDE");
    if (!(is_var || is_const || is_list || is_external || is_include)) return false;
    std::size_t keyword = s.find_first_of(" \t");
    // A bare `VAR` has no blank after it, so the keyword is the whole line and the missing name is
    // reported below.
    if (keyword == std::string_view::npos) keyword = s.size();
    if (is_include) {
        parse_include(line, trim(s.substr(keyword)));
        return true;
    }
    // The parser gets the whole line and then skips the keyword, so offsets still count from the
    // start of the line.
    line_parser p(_sources, declaration_storage(), s, line.where);
    p.seek(keyword);
    p.skip_space();
    position name_at = p.here();
    const std::string_view name = p.identifier();
    if (name.empty()) {
        _sources.error(name_at, "expected a name after '" + std::string(s.substr(0, keyword)) + "'");
        return true;
    }
    if (is_external) {
        parse_external(p, external_declaration{name, name_at, {}});
        return true;
    }
    p.skip_space();
    if (!p.accept("=")) {
        _sources.error(p.here(), "expected '=' and a value after '" + std::string(name) + "'");
        return true;
    }
    if (is_list) {
        list_declaration list{name, name_at, {}};
        parse_list(line, p, list);
        // Stored even when parse_list stopped at an error, with the items read up to there.
        _story.lists.push_back(std::move(list));
        return true;
    }
    variable_declaration variable;
    variable.name = name;
    variable.where = name_at;
    variable.constant = is_const;
    variable.value = p.whole_expression();
    // The name stays declared, so that its uses raise no further errors; a
    // value that did not parse is left out rather than checked again.
    if (p.failed()) variable.value.reset();
    _story.variables.push_back(std::move(variable));
    return true;
}

// `EXTERNAL name(a, b)`: the parameters after the name.
void story_parser::parse_external(line_parser& p, external_declaration external) {
    p.skip_space();
    if (p.accept("(")) {
        while (!p.accept(")")) {
            p.skip_space();
            std::string parameter(p.identifier());
            // An empty name also ends the loop when the line stops before ')', which would
            // otherwise never be found.
            if (parameter.empty()) {
                _sources.error(p.here(), "expected a parameter name or ')'");
                // Still declared, so that its calls raise no further errors.
                external.parameters_parsed = false;
                break;
            }
            external.parameters.push_back(parameter);
            p.accept(",");
        }
    }
    _story.externals.push_back(std::move(external));
}

// Items count up from 1, and an explicit value restarts the count: `a, b = 5, c` gives 1, 5 and 6.
// An item in brackets starts out set. An error ends the list and drops the item being read, but
// the earlier ones stay in `list`.
void story_parser::parse_list(const source_line&, line_parser& p, list_declaration& list) {
    int next_value = 1;
    for (;;) {
        p.skip_space();
        list_item_declaration item;
        bool bracketed = p.accept("(");
        p.skip_space();
        item.where = p.here();
        item.name = p.identifier();
        if (item.name.empty()) {
            _sources.error(p.here(), "expected a list item name");
            return;
        }
        // Called inside and after the brackets, so `(a = 3)` and `(a) = 3` mean the same; if both
        // are given, the later value wins. Without '=' the running count is left as it is.
        auto explicit_value = [&] {
            p.skip_space();
            if (!p.accept("=")) return;
            p.skip_space();
            bool negative = p.accept("-");
            std::string digits(p.identifier());
            // Nine digits at most keep the number within a 32-bit int, so std::stoi below cannot
            // throw for range; the digit check rules out its other failure.
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
                _sources.error(p.here(), "a list item's value must be a whole number");
                return;
            }
            next_value = std::stoi(digits) * (negative ? -1 : 1);
        };
        explicit_value();
        if (bracketed) {
            p.skip_space();
            if (!p.accept(")")) {
                _sources.error(p.here(), "expected ')' after the list item");
                return;
            }
            item.initially_set = true;
            explicit_value();
        }
        // The count moves on after use: an item with `= -2` is followed by one worth -1.
        item.value = next_value++;
        list.items.push_back(std::move(item));
        p.skip_space();
        if (p.at_end()) return;
        if (!p.accept(",")) {
            _sources.error(p.here(), "expected ',' between list items");
            return;
        }
    }
}

// Reads an optional bracketed list for knot and stitch headers. No brackets and `()` both give an
// empty list. After an error the parameters read so far are returned, so the header can still be
// declared.
std::vector<parameter> story_parser::parameters(line_parser& p, bool allow_reference) {
    std::vector<parameter> list;
    p.skip_space();
    if (!p.accept("(")) return list;
    p.skip_space();
    // Handled before the loop, because each round there demands a name; for the same reason `(a,)`
    // is an error.
    if (p.accept(")")) return list;
    for (;;) {
        parameter parameter;
        p.skip_space();
        if (p.accept_word("ref")) {
            parameter.by_reference = true;
            // Reported, but the parameter is still kept in the list.
            if (!allow_reference) _sources.error(p.here(), "only functions and knots take 'ref' parameters");
        } else if (p.accept("->")) {
            parameter.divert_target = true;
        }
        p.skip_space();
        parameter.where = p.here();
        parameter.name = p.identifier();
        if (parameter.name.empty()) {
            _sources.error(p.here(), "expected a parameter name");
            return list;
        }
        list.push_back(std::move(parameter));
        if (p.accept(",")) continue;
        if (!p.accept(")")) _sources.error(p.here(), "expected ',' or ')' after the parameter");
        return list;
    }
}

// Handles both knots and functions, such as `== name ==` or `=== function f(x) ===`. Runs of '='
// may have any length, and those at the end are optional. From here on, _current and _current_knot
// point to the new flow.
void story_parser::parse_knot_header(const source_line& line) {
    line_parser p(_sources, declaration_storage(), line.text, line.where);
    while (p.peek() == '=') p.seek(p.offset() + 1);
    p.skip_space();
    auto knot = make_boxed<flow>(_story.lasting);
    knot->kind = flow_kind::knot;
    // The mark is taken while the header is read, before any of the knot's body.
    knot->first_block = static_cast<std::uint32_t>(_story.nodes.mark());
    if (p.accept_word("function")) knot->kind = flow_kind::function;
    p.skip_space();
    knot->where = p.here();
    knot->name = p.identifier();
    if (knot->name.empty()) {
        _sources.error(p.here(), "expected a knot name after '=='");
        // A nameless knot is still created, so the lines below it do not end up in the knot
        // before.
        knot->name = "?";
    }
    knot->parameters = parameters(p, true);
    p.skip_space();
    while (p.peek() == '=') p.seek(p.offset() + 1);
    p.skip_space();
    if (!p.at_end()) _sources.error(p.here(), "unexpected text after the knot header");
    // Both pointers are taken before the move below, which leaves `knot` empty.
    _current = knot.get();
    _current_knot = knot.get();
    _story.knots.push_back(std::move(knot));
}

void story_parser::parse_stitch_header(const source_line& line) {
    line_parser p(_sources, declaration_storage(), line.text, line.where);
    // Steps over the single '=' that opens a stitch header.
    p.seek(1);
    p.skip_space();
    auto stitch = make_boxed<flow>(_story.lasting);
    stitch->kind = flow_kind::stitch;
    stitch->where = p.here();
    stitch->name = p.identifier();
    if (stitch->name.empty()) {
        _sources.error(p.here(), "expected a stitch name after '='");
        // Unlike a nameless knot, the stitch is dropped and _current stays where it was.
        return;
    }
    stitch->parameters = parameters(p, true);
    p.skip_space();
    if (!p.at_end()) _sources.error(p.here(), "unexpected text after the stitch header");
    // Before the first knot, a stitch belongs to the story's top-level content.
    flow& parent = _current_knot ? *_current_knot : _story.root;
    // Checked after the header is parsed, so mistakes in the header are reported too. _current
    // stays on the function.
    if (parent.kind == flow_kind::function) {
        _sources.error(line.where, "a function cannot have stitches");
        return;
    }
    // Only _current moves; _current_knot stays on the parent, so the next stitch becomes a sibling
    // of this one rather than its child.
    _current = stitch.get();
    parent.stitches.push_back(std::move(stitch));
}

}  // namespace ink::compiler::parsing

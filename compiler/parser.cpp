#include "compiler/parser.h"

#include <deque>

#include "compiler/line_parser.h"
#include "compiler/source_reader.h"

namespace ink::compiler {

using namespace syntax;

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// One line of source (or the part of one that is left to parse) and where
// its first byte is.
struct source_line {
    std::string_view text;
    position where;
};

source_line tail(const source_line& line, std::size_t from) {
    from = std::min(from, line.text.size());
    source_line t{line.text.substr(from), line.where};
    t.where.column += static_cast<int>(from);
    return t;
}

source_line trimmed_left(const source_line& line) {
    std::size_t first = 0;
    while (first < line.text.size() && is_space(line.text[first])) ++first;
    return tail(line, first);
}

bool starts_with_word(std::string_view s, std::string_view word) {
    return s.substr(0, word.size()) == word &&
           (s.size() == word.size() || !line_parser::is_identifier_byte(s[word.size()]));
}

bool is_blank(std::string_view s) {
    return trim(s).empty();
}

bool is_dash_line(std::string_view trimmed) {
    return !trimmed.empty() && trimmed[0] == '-' && !(trimmed.size() > 1 && trimmed[1] == '>');
}

class story_parser {
public:
    story_parser(source_set& sources, story& story) : _sources(sources), _story(story) {}

    void parse_file(int file);

private:
    std::vector<source_line> lines_of(int file);
    void parse_lines(const std::vector<source_line>& lines, item_list& out);
    std::size_t parse_content(const std::vector<source_line>& lines, std::size_t i, item_list& out);
    bool parse_declaration(const source_line& line);
    void parse_knot_header(const source_line& line);
    void parse_stitch_header(const source_line& line);
    std::vector<parameter> parameters(line_parser& p, bool allow_reference);
    void parse_include(const source_line& line, std::string_view path_text);
    void parse_list(const source_line& line, line_parser& p, list_declaration& list);
    void parse_choice(const source_line& line, item_list& out);
    void parse_gather(const source_line& line, item_list& out);
    void parse_logic(const source_line& line, item_list& out);
    void parse_thread(const source_line& line, item_list& out);
    void parse_text(const source_line& line, item_list& out);
    std::size_t parse_block(const std::vector<source_line>& lines, std::size_t i, std::size_t open, item_list& out);
    void split_branches(const std::vector<source_line>& body, bool values, item& block);
    bool find_closing_brace(const std::vector<source_line>& lines, std::size_t line, std::size_t open,
                            std::size_t& close_line, std::size_t& close_offset) const;
    item_list& current_items() { return _current ? _current->items : _story.root.items; }

    source_set& _sources;
    story& _story;
    flow* _current = nullptr;  // null: the root
    flow* _current_knot = nullptr;
    std::deque<std::string> _texts;  // comment-free copies the lines point into
    std::vector<int> _open_files;    // include chain, for cycles
    std::set<std::filesystem::path> _read_paths;
    std::filesystem::path _main_folder;
    int _block_depth = 0;  // multiline blocks open around the line being read
    static constexpr int max_block_depth = 50;
};

// Deeper weaves than this are surely a mistake, and each level costs
// recursion when the weave is laid out.
constexpr int max_weave_depth = 50;

}  // namespace

std::string blank_comments(std::string_view text) {
    std::string out(text);
    std::size_t i = 0;
    while (i < out.size()) {
        char c = out[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            out[i] = out[i + 1] = ' ';
            i += 2;
            while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
                if (out[i] != '\n') out[i] = ' ';
                ++i;
            }
            if (i < out.size()) {
                out[i] = out[i + 1] = ' ';
                i += 2;
            }
        } else {
            ++i;
        }
    }
    return out;
}

namespace {

// Item lists grew by doubling while being read; a large story keeps them for
// the whole compilation.
void shrink(item_list& items) {
    items.shrink_to_fit();
    for (item& it : items) {
        if (!it.detail) continue;
        for (branch& b : it.detail->branches) shrink(b.items);
    }
}

}  // namespace

void parse_story(source_set& sources, int main_file, story& story) {
    story_parser parser(sources, story);
    parser.parse_file(main_file);
    shrink(story.root.items);
    for (auto& knot : story.knots) {
        shrink(knot->items);
        for (auto& stitch : knot->stitches) shrink(stitch->items);
    }
}

namespace {

std::vector<source_line> story_parser::lines_of(int file) {
    _texts.push_back(blank_comments(_sources.file(file).text));
    std::string_view text = _texts.back();
    std::vector<source_line> lines;
    std::size_t start = 0;
    int number = 1;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, position{file, number, 1}});
        ++number;
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

void story_parser::parse_file(int file) {
    if (_open_files.empty()) {
        _main_folder = _sources.file(file).path.parent_path();
        std::error_code ignored;
        _read_paths.insert(std::filesystem::weakly_canonical(_sources.file(file).path, ignored));
    }
    _open_files.push_back(file);
    flow* saved_current = _current;
    flow* saved_knot = _current_knot;
    _current = nullptr;
    _current_knot = nullptr;
    std::vector<source_line> lines = lines_of(file);
    // Story strings end at a zero byte, so text cannot hold one.
    for (const source_line& line : lines) {
        std::size_t zero = line.text.find('\0');
        if (zero == std::string_view::npos) continue;
        _sources.error(tail(line, zero).where, "the file contains a zero byte: is it really ink source?");
        lines.clear();
        break;
    }
    std::size_t i = 0;
    while (i < lines.size() && !_sources.error_limit_reached()) {
        source_line line = trimmed_left(lines[i]);
        std::string_view s = line.text;
        if (s.empty()) {
            ++i;
        } else if (s.substr(0, 2) == "==") {
            parse_knot_header(line);
            ++i;
        } else if (s[0] == '=') {
            parse_stitch_header(line);
            ++i;
        } else {
            i = parse_content(lines, i, current_items());
        }
    }
    _current = saved_current;
    _current_knot = saved_knot;
    _open_files.pop_back();
}

void story_parser::parse_lines(const std::vector<source_line>& lines, item_list& out) {
    std::size_t i = 0;
    while (i < lines.size() && !_sources.error_limit_reached()) {
        source_line line = trimmed_left(lines[i]);
        if (line.text.empty()) {
            ++i;
        } else if (line.text[0] == '=') {
            _sources.error(line.where, "a knot or stitch cannot start inside a '{ }' block");
            ++i;
        } else {
            i = parse_content(lines, i, out);
        }
    }
}

std::size_t story_parser::parse_content(const std::vector<source_line>& lines, std::size_t i, item_list& out) {
    source_line line = trimmed_left(lines[i]);
    std::string_view s = line.text;
    if (s.substr(0, 5) == "TODO:") {
        _sources.warning(line.where, std::string(trim(s)));
        return i + 1;
    }
    if (parse_declaration(line)) return i + 1;
    switch (s[0]) {
        case '*':
        case '+':
            parse_choice(line, out);
            return i + 1;
        case '~':
            parse_logic(line, out);
            return i + 1;
        case '-':
            if (s.size() < 2 || s[1] != '>') {
                parse_gather(line, out);
                return i + 1;
            }
            break;
        case '<':
            if (s.size() >= 2 && s[1] == '-') {
                parse_thread(line, out);
                return i + 1;
            }
            break;
        case '{': {
            std::size_t close_line = 0;
            std::size_t close_offset = 0;
            std::size_t open = static_cast<std::size_t>(line.where.column - lines[i].where.column);
            if (find_closing_brace(lines, i, open, close_line, close_offset) && close_line != i) {
                return parse_block(lines, i, open, out);
            }
            break;
        }
        default:
            break;
    }
    parse_text(line, out);
    return i + 1;
}

bool story_parser::find_closing_brace(const std::vector<source_line>& lines, std::size_t line, std::size_t open,
                                      std::size_t& close_line, std::size_t& close_offset) const {
    int depth = 0;
    for (std::size_t l = line; l < lines.size(); ++l) {
        std::string_view text = lines[l].text;
        for (std::size_t k = l == line ? open : 0; k < text.size(); ++k) {
            char c = text[k];
            if (c == '\\') {
                ++k;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                close_line = l;
                close_offset = k;
                return true;
            }
        }
    }
    return false;
}

void story_parser::parse_text(const source_line& line, item_list& out) {
    line_parser p(_sources, line.text, line.where);
    item it;
    it.kind = item_kind::line;
    it.where = line.where;
    it.pieces = p.pieces();
    if (!it.pieces.empty()) out.push_back(std::move(it));
}

bool story_parser::parse_declaration(const source_line& line) {
    std::string_view s = line.text;
    const bool is_var = starts_with_word(s, "VAR");
    const bool is_const = starts_with_word(s, "CONST");
    const bool is_list = starts_with_word(s, "LIST");
    const bool is_external = starts_with_word(s, "EXTERNAL");
    const bool is_include = starts_with_word(s, "INCLUDE");
    if (!(is_var || is_const || is_list || is_external || is_include)) return false;
    std::size_t keyword = s.find_first_of(" \t");
    if (keyword == std::string_view::npos) keyword = s.size();
    if (is_include) {
        parse_include(line, trim(s.substr(keyword)));
        return true;
    }
    line_parser p(_sources, s, line.where);
    p.seek(keyword);
    p.skip_space();
    position name_at = p.here();
    std::string name = p.identifier();
    if (name.empty()) {
        _sources.error(name_at, "expected a name after '" + std::string(s.substr(0, keyword)) + "'");
        return true;
    }
    if (is_external) {
        external_declaration external{name, name_at, {}};
        p.skip_space();
        if (p.accept("(")) {
            while (!p.accept(")")) {
                p.skip_space();
                std::string parameter = p.identifier();
                if (parameter.empty()) {
                    _sources.error(p.here(), "expected a parameter name or ')'");
                    return true;
                }
                external.parameters.push_back(parameter);
                p.accept(",");
            }
        }
        _story.externals.push_back(std::move(external));
        return true;
    }
    p.skip_space();
    if (!p.accept("=")) {
        _sources.error(p.here(), "expected '=' and a value after '" + name + "'");
        return true;
    }
    if (is_list) {
        list_declaration list{name, name_at, {}};
        parse_list(line, p, list);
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
        auto explicit_value = [&] {
            p.skip_space();
            if (!p.accept("=")) return;
            p.skip_space();
            bool negative = p.accept("-");
            std::string digits = p.identifier();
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

void story_parser::parse_include(const source_line& line, std::string_view path_text) {
    if (_current) {
        _sources.error(line.where, "INCLUDE belongs at the top of a file, before its first knot");
        return;
    }
    if (path_text.empty()) {
        _sources.error(line.where, "INCLUDE needs a file name");
        return;
    }
    const source_file& including = _sources.file(line.where.file);
    std::filesystem::path relative{std::string(path_text)};
    std::filesystem::path candidates[] = {including.path.parent_path() / relative, _main_folder / relative};
    std::error_code ignored;
    for (const std::filesystem::path& candidate : candidates) {
        if (!std::filesystem::is_regular_file(candidate, ignored)) continue;
        std::filesystem::path canonical = std::filesystem::weakly_canonical(candidate, ignored);
        for (int open : _open_files) {
            if (std::filesystem::weakly_canonical(_sources.file(open).path, ignored) == canonical) {
                _sources.error(line.where, "'" + std::string(path_text) + "' includes itself (an INCLUDE cycle)");
                return;
            }
        }
        if (!_read_paths.insert(canonical).second) return;  // read once
        std::optional<source_file> file = read_source_file(candidate, std::string(path_text));
        if (!file) break;
        parse_file(_sources.add(std::move(*file)));
        return;
    }
    _sources.error(line.where, "cannot find the included file '" + std::string(path_text) + "'");
}

std::vector<parameter> story_parser::parameters(line_parser& p, bool allow_reference) {
    std::vector<parameter> list;
    p.skip_space();
    if (!p.accept("(")) return list;
    p.skip_space();
    if (p.accept(")")) return list;
    for (;;) {
        parameter parameter;
        p.skip_space();
        if (p.accept_word("ref")) {
            parameter.by_reference = true;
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

void story_parser::parse_knot_header(const source_line& line) {
    line_parser p(_sources, line.text, line.where);
    while (p.peek() == '=') p.seek(p.offset() + 1);
    p.skip_space();
    auto knot = std::make_unique<flow>();
    knot->kind = flow_kind::knot;
    if (p.accept_word("function")) knot->kind = flow_kind::function;
    p.skip_space();
    knot->where = p.here();
    knot->name = p.identifier();
    if (knot->name.empty()) {
        _sources.error(p.here(), "expected a knot name after '=='");
        knot->name = "?";
    }
    knot->parameters = parameters(p, true);
    p.skip_space();
    while (p.peek() == '=') p.seek(p.offset() + 1);
    p.skip_space();
    if (!p.at_end()) _sources.error(p.here(), "unexpected text after the knot header");
    _current = knot.get();
    _current_knot = knot.get();
    _story.knots.push_back(std::move(knot));
}

void story_parser::parse_stitch_header(const source_line& line) {
    line_parser p(_sources, line.text, line.where);
    p.seek(1);
    p.skip_space();
    auto stitch = std::make_unique<flow>();
    stitch->kind = flow_kind::stitch;
    stitch->where = p.here();
    stitch->name = p.identifier();
    if (stitch->name.empty()) {
        _sources.error(p.here(), "expected a stitch name after '='");
        return;
    }
    stitch->parameters = parameters(p, true);
    p.skip_space();
    if (!p.at_end()) _sources.error(p.here(), "unexpected text after the stitch header");
    if (!_current_knot || _current_knot->kind == flow_kind::function) {
        _sources.error(line.where, _current_knot ? "a function cannot have stitches"
                                                 : "a stitch must be inside a knot ('== knot ==' comes first)");
        return;
    }
    _current = stitch.get();
    _current_knot->stitches.push_back(std::move(stitch));
}

void story_parser::parse_choice(const source_line& line, item_list& out) {
    line_parser p(_sources, line.text, line.where);
    auto data = std::make_unique<choice>();
    data->sticky = p.peek() == '+';
    data->depth = 0;
    while (p.peek() == '*' || p.peek() == '+') {
        ++data->depth;
        p.seek(p.offset() + 1);
        p.skip_space();
    }
    if (data->depth > max_weave_depth) {
        _sources.error(line.where,
                       "this choice is nested too deeply (more than " + std::to_string(max_weave_depth) + " levels)");
        return;
    }
    if (p.peek() == '(') {
        p.seek(p.offset() + 1);
        p.skip_space();
        data->label_where = p.here();
        data->label = p.identifier();
        p.skip_space();
        if (data->label.empty() || !p.accept(")")) _sources.error(p.here(), "expected a label name and ')'");
        p.skip_space();
    }
    while (p.peek() == '{') {
        std::size_t open = p.offset();
        std::size_t close = p.matching_brace(open);
        if (close == std::string_view::npos) {
            _sources.error(p.here(), "this condition's '{' is never closed");
            return;
        }
        line_parser condition(_sources, line.text.substr(open + 1, close - open - 1), p.position_at(open + 1));
        data->conditions.push_back(condition.whole_expression());
        p.seek(close + 1);
        p.skip_space();
    }
    data->start = p.pieces("[");
    if (p.peek() == '[') {
        data->has_brackets = true;
        p.seek(p.offset() + 1);
        data->choice_only = p.pieces("]");
        if (p.peek() != ']') {
            _sources.error(p.here(), "expected ']' to close the choice-only text");
        } else {
            p.seek(p.offset() + 1);
        }
        data->output = p.pieces("[]");
        if (!p.at_end()) _sources.error(p.here(), "a choice has only one '[ ]' part");
    } else {
        for (std::size_t k = 0; k < data->start.size(); ++k) {
            if (data->start[k].kind == piece_kind::divert) {
                data->output.assign(std::make_move_iterator(data->start.begin() + static_cast<std::ptrdiff_t>(k)),
                                    std::make_move_iterator(data->start.end()));
                data->start.resize(k);
                break;
            }
        }
    }
    auto take_tags = [](std::vector<piece>& from, std::vector<piece>& to) {
        std::vector<piece> kept;
        for (piece& q : from) (q.kind == piece_kind::tag ? to : kept).push_back(std::move(q));
        from = std::move(kept);
    };
    take_tags(data->start, data->start_tags);
    take_tags(data->choice_only, data->menu_tags);
    auto has_text = [](const std::vector<piece>& pieces) {
        for (const piece& q : pieces) {
            if (q.kind == piece_kind::text && trim(q.text).empty()) continue;
            if (q.kind == piece_kind::divert || q.kind == piece_kind::tag) continue;
            return true;
        }
        return false;
    };
    data->fallback = !has_text(data->start) && !has_text(data->choice_only) && !has_text(data->output);
    // `* ->` alone: a fallback whose body follows on the next lines.
    if (!data->output.empty() && data->output.back().kind == piece_kind::divert &&
        data->output.back().details().divert.steps.empty() && !data->output.back().details().divert.tunnel_return) {
        if (!data->fallback) _sources.error(data->output.back().where, "expected a divert target after '->'");
        data->output.pop_back();
    }
    item it;
    it.kind = item_kind::choice;
    it.where = line.where;
    it.choice_data = std::move(data);
    out.push_back(std::move(it));
}

void story_parser::parse_gather(const source_line& line, item_list& out) {
    line_parser p(_sources, line.text, line.where);
    item it;
    it.kind = item_kind::gather;
    it.where = line.where;
    it.details().gather_data.depth = 0;
    while (p.peek() == '-' && p.peek(1) != '>') {
        ++it.details().gather_data.depth;
        p.seek(p.offset() + 1);
        p.skip_space();
    }
    if (it.details().gather_data.depth > max_weave_depth) {
        _sources.error(line.where,
                       "this gather is nested too deeply (more than " + std::to_string(max_weave_depth) + " levels)");
        return;
    }
    if (p.peek() == '(') {
        p.seek(p.offset() + 1);
        p.skip_space();
        it.details().gather_data.label_where = p.here();
        it.details().gather_data.label = p.identifier();
        p.skip_space();
        if (it.details().gather_data.label.empty() || !p.accept(")"))
            _sources.error(p.here(), "expected a label name and ')'");
        p.skip_space();
    }
    source_line rest = tail(line, p.offset());
    out.push_back(std::move(it));
    if (!is_blank(rest.text)) {
        if (rest.text[0] == '*' || rest.text[0] == '+') {
            parse_choice(rest, out);
        } else if (rest.text[0] == '~') {
            parse_logic(rest, out);
        } else if (rest.text.substr(0, 2) == "<-") {
            parse_thread(rest, out);
        } else {
            parse_text(rest, out);
        }
    }
}

namespace {

// What may follow the variable at the start of a `~` line to make it a
// statement about that variable; anything else makes the line a call.
struct assignment_form {
    std::string_view spelling;
    logic_kind kind;
    bool takes_value;
};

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

void story_parser::parse_logic(const source_line& line, item_list& out) {
    line_parser p(_sources, line.text, line.where);
    p.seek(1);
    p.skip_space();
    item it;
    it.kind = item_kind::logic;
    it.where = p.here();
    logic_statement& logic = it.details().logic;
    if (p.accept_word("temp")) {
        logic.kind = logic_kind::temp_declaration;
        p.skip_space();
        logic.target_where = p.here();
        logic.target = p.identifier();
        p.skip_space();
        if (logic.target.empty() || !p.accept("=")) {
            _sources.error(p.here(), "expected 'temp name = value'");
            return;
        }
        logic.value = p.whole_expression();
    } else if (p.accept_word("return")) {
        logic.kind = logic_kind::ret;
        p.skip_space();
        if (!p.at_end()) logic.value = p.whole_expression();
    } else {
        std::size_t start = p.offset();
        logic.target_where = p.here();
        logic.target = p.dotted_name();
        p.skip_space();
        const assignment_form* form = logic.target.empty() ? nullptr : assignment_form_at(p.rest());
        if (form) {
            logic.kind = form->kind;
            p.seek(p.offset() + form->spelling.size());
            if (form->takes_value) logic.value = p.whole_expression();
        } else {
            logic.kind = logic_kind::call;
            logic.target.clear();
            p.seek(start);
            logic.value = p.whole_expression();
        }
        p.skip_space();
        if (!p.at_end()) _sources.error(p.here(), "unexpected text after this statement");
    }
    out.push_back(std::move(it));
}

void story_parser::parse_thread(const source_line& line, item_list& out) {
    line_parser p(_sources, line.text, line.where);
    p.seek(2);
    p.skip_space();
    item it;
    it.kind = item_kind::thread;
    it.where = line.where;
    if (!line_parser::is_identifier_byte(p.peek())) {
        _sources.error(p.here(), "expected a knot or stitch to run as a thread after '<-'");
        return;
    }
    it.details().thread_target = p.divert_step();
    p.skip_space();
    if (!p.at_end()) _sources.error(p.here(), "unexpected text after the thread");
    out.push_back(std::move(it));
}

// A multiline `{ … }` block: conditional, switch, chain or alternative.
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
    static const std::pair<std::string_view, alternative_kind> keywords[] = {
        {"stopping", alternative_kind::sequence},
        {"cycle", alternative_kind::cycle},
        {"once", alternative_kind::once},
        {"shuffle", alternative_kind::shuffle},
        {"shuffle once", alternative_kind::shuffle_once},
        {"shuffle stopping", alternative_kind::shuffle_stopping}};
    bool is_alternative = false;
    if (!h.empty() && h.back() == ':') {
        std::string_view word = trim(h.substr(0, h.size() - 1));
        std::string collapsed;
        for (char c : word) {
            if (is_space(c)) {
                if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
            } else {
                collapsed += c;
            }
        }
        for (const auto& [name, kind] : keywords) {
            if (collapsed == name) {
                is_alternative = true;
                block.details().alternative = kind;
            }
        }
    }
    if (is_alternative) {
        block.kind = item_kind::alternative_block;
        split_branches(body, false, block);
    } else if (h.empty()) {
        block.kind = item_kind::conditional_block;
        split_branches(body, false, block);
        for (const branch& b : block.details().branches) {
            if (b.where.line == 0) _sources.error(block.where, "expected '- condition:' lines inside this '{ }' block");
        }
    } else {
        block.kind = item_kind::conditional_block;
        line_parser p(_sources, header.text, header.where);
        std::size_t colon = p.find_top_level(':', 0, header.text.size());
        if (colon == std::string_view::npos) {
            _sources.error(header.where, "expected ':' after the condition of this block");
            return close_line + 1;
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
        } else {
            std::vector<source_line> branch_lines;
            if (!is_blank(after_colon.text)) branch_lines.push_back(after_colon);
            branch_lines.insert(branch_lines.end(), body.begin(), body.end());
            split_branches(branch_lines, false, block);
            // The lines before `- else:` are the true branch.
            if (!block.details().branches.empty() && block.details().branches.front().where.line == 0) {
                block.details().branches.front().condition = std::move(subject);
                block.details().branches.front().where = header.where;
            } else {
                branch first;
                first.condition = std::move(subject);
                first.where = header.where;
                block.details().branches.insert(block.details().branches.begin(), std::move(first));
            }
            for (std::size_t b = 1; b < block.details().branches.size(); ++b) {
                if (block.details().branches[b].condition) {
                    _sources.error(block.details().branches[b].where,
                                   "only '- else:' may follow the content of a '{ condition: }' block");
                }
            }
        }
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

}  // namespace

}  // namespace ink::compiler

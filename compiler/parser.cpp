#include "compiler/parser.h"

#include "compiler/source_reader.h"
#include "compiler/story_parser.h"

namespace ink::compiler {

using namespace syntax;
using parsing::story_parser;

std::string blank_comments(std::string_view text, std::vector<std::size_t>* line_ends_in_comments) {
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
                if (out[i] != '\n') {
                    out[i] = ' ';
                } else if (line_ends_in_comments) {
                    line_ends_in_comments->push_back(i);
                }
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

// Item lists grow by doubling while being read; a large story keeps them for
// the whole compilation. Each flow's are trimmed once it is complete, while
// they are still in the cache and before the next flow adds its own slack.
void shrink(item_list& items) {
    items.shrink_to_fit();
    for (item& it : items) {
        std::vector<branch>* branches = nullptr;
        if (auto* block = it.as<conditional_block>()) branches = &block->branches;
        if (auto* alternatives = it.as<alternative_block>()) branches = &alternatives->branches;
        if (branches) {
            for (branch& b : *branches) shrink(b.items);
        }
    }
}

}  // namespace

void parse_story(source_set& sources, int main_file, story& story) {
    story_parser parser(sources, story);
    parser.parse_file(main_file);
}

}  // namespace ink::compiler

namespace ink::compiler::parsing {

// A block comment does not end a line's statement (a LIST may go on through
// `/* … */` over several lines): the line ends inside one become spaces, so
// the lines it spans read as one, numbered as the first of them.
std::vector<source_line> story_parser::lines_of(int file) {
    // Lines point into the file's own text unless a comment has to be blanked
    // out first: most large stories are mostly comment-free, and a copy of
    // the whole text would live as long as the parser.
    std::vector<std::size_t> joined;
    std::string_view text = _sources.file(file).text;
    if (text.find("//") != std::string_view::npos || text.find("/*") != std::string_view::npos) {
        std::string blanked = blank_comments(text, &joined);
        for (std::size_t end : joined) {
            blanked[end] = ' ';
            if (end > 0 && blanked[end - 1] == '\r') blanked[end - 1] = ' ';
        }
        // The tree's texts point into it: the story keeps it.
        text = _story.texts.keep(std::move(blanked));
    }
    std::vector<source_line> lines;
    lines.reserve(_sources.file(file).line_starts.size());
    std::size_t start = 0;
    std::size_t next_joined = 0;
    int number = 1;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, position{file, number, 1}});
        ++number;
        for (; next_joined < joined.size() && joined[next_joined] < end; ++next_joined) ++number;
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
            shrink(current_items());  // the flow read so far is complete
            parse_knot_header(line);
            ++i;
        } else if (s[0] == '=') {
            shrink(current_items());
            parse_stitch_header(line);
            ++i;
        } else {
            i = parse_content(lines, i, current_items());
        }
    }
    shrink(current_items());
    _current = saved_current;
    _current_knot = saved_knot;
    _open_files.pop_back();
}

// The counterpart of parse_file's loop for the inside of a block. The destination list is fixed,
// since knot and stitch headers are refused here.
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
    if (trim(s) == "}") {
        // ink accepts a line that closes no block, so it only earns a warning.
        _sources.warning(line.where, "this '}' closes no '{': it is ignored");
        return i + 1;
    }
    switch (s[0]) {
        case '*':
        case '+':
            return parse_choice(lines, i, out);
        case '~':
            parse_logic(line, out);
            return i + 1;
        case '-':
            if (s.size() < 2 || s[1] != '>') {
                std::optional<source_line> text = parse_gather(line, out);
                return text ? parse_text_and_blocks(lines, i, *text, out) : i + 1;
            }
            break;
        case '<':
            if (s.size() >= 2 && s[1] == '-') {
                parse_thread(line, out);
                return i + 1;
            }
            break;
        default:
            break;
    }
    return parse_text_and_blocks(lines, i, line, out);
}

// A multiline block may open wherever a line's content may go on: the first
// `{` of the line that closes on a later line opens one, the text before it
// is a line of its own, and the text after the block's `}` is read the same
// way (so `} <> { true:` opens the next block).
std::size_t story_parser::parse_text_and_blocks(const std::vector<source_line>& lines, std::size_t i, source_line line,
                                                item_list& out) {
    for (;;) {
        const std::size_t offset = static_cast<std::size_t>(line.where.column - lines[i].where.column);
        std::optional<std::size_t> open = block_opening(lines, i, offset);
        if (!open) {
            parse_text(line, out);
            return i + 1;
        }
        source_line before{line.text.substr(0, *open - offset), line.where};
        if (!is_blank(before.text)) parse_text(before, out, text_end::block_follows);
        block_end end = parse_block(lines, i, *open, out);
        if (is_blank(end.rest.text)) return end.close_line + 1;
        i = end.close_line;
        line = trimmed_left(end.rest);
    }
}

// The offset in `lines[i]` of the first top-level `{` from `from` on that
// closes on a later line, if any.
std::optional<std::size_t> story_parser::block_opening(const std::vector<source_line>& lines, std::size_t i,
                                                       std::size_t from) const {
    std::string_view text = lines[i].text;
    line_parser scan(_sources, content_storage(), text, lines[i].where);
    for (std::size_t k = from; k < text.size(); ++k) {
        if (text[k] == '\\') {
            ++k;
        } else if (text[k] == '{') {
            std::size_t close = scan.matching_brace(k);
            if (close != std::string_view::npos) {
                k = close;
                continue;
            }
            std::size_t close_line = 0;
            std::size_t close_offset = 0;
            if (find_closing_brace(lines, i, k, close_line, close_offset)) return k;
            return std::nullopt;  // never closed: reported as a line's own '{'
        }
    }
    return std::nullopt;
}

// Expects `{` at `open`, so the depth is 1 after the first step and the match is the `}` that
// brings it back to 0. Escaped characters are passed over. The two results are set only when it
// returns true.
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

void story_parser::parse_text(const source_line& line, item_list& out, text_end end) {
    line_parser p(_sources, content_storage(), line.text, line.where);
    text_line text{p.pieces()};
    if (end == text_end::line_end) drop_line_end_space(text.pieces);
    if (!text.pieces.empty()) out.push_back({line.where, std::move(text)});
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
        if (_sources.size() > position::max_files) {
            _sources.error(line.where, "cannot include '" + std::string(path_text) + "': a story reads at most " +
                                           std::to_string(position::max_files + 1) + " files");
            return;
        }
        std::optional<source_file> file = read_source_file(candidate, std::string(path_text));
        if (!file) break;
        parse_file(_sources.add(std::move(*file)));
        return;
    }
    _sources.error(line.where, "cannot find the included file '" + std::string(path_text) + "'");
}

}  // namespace ink::compiler::parsing

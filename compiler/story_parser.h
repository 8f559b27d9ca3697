#pragma once
// The line-level parser's state and the helpers its files share: one
// story_parser reads a file's lines (and, through INCLUDE, other files),
// the parts of it living in parser.cpp (files, lines, text lines and the
// multiline blocks that open in them, includes),
// declaration_parser.cpp (VAR, CONST, LIST, EXTERNAL, knot and stitch
// headers), content_line_parser.cpp (choices, gathers, logic lines,
// threads) and block_parser.cpp (multiline `{ }` blocks).

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/line_parser.h"
#include "compiler/source_set.h"
#include "compiler/syntax.h"

namespace ink::compiler::parsing {

using namespace syntax;

inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

inline std::string_view trim(std::string_view s) {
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

inline source_line tail(const source_line& line, std::size_t from) {
    from = std::min(from, line.text.size());
    source_line t{line.text.substr(from), line.where};
    t.where = t.where.right_by(from);
    return t;
}

inline source_line trimmed_left(const source_line& line) {
    std::size_t first = 0;
    while (first < line.text.size() && is_space(line.text[first])) ++first;
    return tail(line, first);
}

inline bool starts_with_word(std::string_view s, std::string_view word) {
    return s.substr(0, word.size()) == word &&
           (s.size() == word.size() || !line_parser::is_identifier_byte(s[word.size()]));
}

inline bool is_blank(std::string_view s) {
    return trim(s).empty();
}

inline bool is_dash_line(std::string_view trimmed) {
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
    void parse_external(line_parser& p, external_declaration external);
    void parse_list(const source_line& line, line_parser& p, list_declaration& list);
    std::size_t parse_choice(const std::vector<source_line>& lines, std::size_t i, item_list& out);
    bool continues_choice_head(std::string_view trimmed) const;
    bool parse_choice_head(const source_line& line, line_parser& p, choice& data);
    bool parse_choice_conditions(const source_line& line, line_parser& p, choice& data);
    void parse_choice_text(line_parser& p, choice& data);
    void sort_choice_pieces(choice& data);
    // The gather's text, when it has some: it may open a multiline block.
    std::optional<source_line> parse_gather(const source_line& line, item_list& out);
    void parse_logic(const source_line& line, item_list& out);
    void parse_thread(const source_line& line, item_list& out);
    // Whether a line's text runs to the line's end, or a multiline block
    // opens after it on the same line.
    enum class text_end { line_end, block_follows };
    void parse_text(const source_line& line, item_list& out, text_end end = text_end::line_end);
    std::size_t parse_text_and_blocks(const std::vector<source_line>& lines, std::size_t i, source_line line,
                                      item_list& out);
    std::optional<std::size_t> block_opening(const std::vector<source_line>& lines, std::size_t i,
                                             std::size_t from) const;
    // Where a multiline block ends: the line of its `}` and what follows it.
    struct block_end {
        std::size_t close_line;
        source_line rest;
    };
    block_end parse_block(const std::vector<source_line>& lines, std::size_t i, std::size_t open, item_list& out);
    bool parse_condition_block(const source_line& header, const std::vector<source_line>& body,
                               syntax::conditional_block& block);
    // How the dash lines of a multiline block read, and what each branch of
    // one began with.
    enum class branch_reading { alternative, chain, if_else, switch_values };
    enum class branch_head { before_dashes, otherwise, condition, plain };
    std::vector<branch_head> split_branches(const std::vector<source_line>& body, branch_reading reading,
                                            std::vector<syntax::branch>& branches);
    branch_head read_branch_head(source_line& content, branch_reading reading, branch& current);
    bool find_closing_brace(const std::vector<source_line>& lines, std::size_t line, std::size_t open,
                            std::size_t& close_line, std::size_t& close_offset) const;
    item_list& current_items() { return _current ? _current->items : _story.root.items; }
    // Content nodes go with their flow; declarations last the whole compile.
    parse_storage content_storage() const { return {_story.texts, _story.nodes}; }
    parse_storage declaration_storage() const { return {_story.texts, _story.lasting}; }

    source_set& _sources;
    story& _story;
    flow* _current = nullptr;  // null: the root
    flow* _current_knot = nullptr;
    std::vector<int> _open_files;    // include chain, for cycles
    std::set<std::filesystem::path> _read_paths;
    std::filesystem::path _main_folder;
    int _block_depth = 0;  // multiline blocks open around the line being read
    static constexpr int max_block_depth = 50;
};

// Deeper weaves than this are surely a mistake, and each level costs
// recursion when the weave is laid out.
inline constexpr int max_weave_depth = 50;

}  // namespace ink::compiler::parsing

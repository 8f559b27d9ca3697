#pragma once
// Parsing inside one source line: content pieces (text, glue, `{…}` logic,
// tags, diverts) and expressions.
//
// The two are mutually recursive (a string literal holds content pieces, a
// piece holds expressions), so one parser does both. It works on a view of
// the line with the position of its first byte; positions of nodes are
// computed from offsets into that view. Errors go to the source set and the
// parser recovers by skipping what it could not read.

#include <string>
#include <string_view>
#include <vector>

#include "compiler/source_set.h"
#include "compiler/syntax.h"

namespace ink::compiler {

struct binary_operator;

// Where a parser puts what it makes: the texts it changes and the nodes it
// boxes.
struct parse_storage {
    syntax::text_store& texts;
    syntax::node_store& nodes;
};

class line_parser {
public:
    // `text` must outlive the tree made from it (piece texts and names are
    // views into it).
    line_parser(source_set& sources, parse_storage storage, std::string_view text, syntax::position start);

    // Content pieces up to the end of the text or a character of `stops` at
    // the top level (not inside braces). `allow_tags`: `#` starts a tag.
    std::vector<syntax::piece> pieces(std::string_view stops = {}, bool allow_tags = true);
    // The whole text as one expression (reports an error when it is not).
    syntax::expression_ptr whole_expression();
    // Parses `-> …` starting at the arrow.
    syntax::divert_chain divert();
    // A comma-separated list of expressions up to the end of the text.
    std::vector<syntax::expression_ptr> expression_list();

    // Cursor access for the line-level parser.
    std::size_t offset() const { return _at; }
    void seek(std::size_t offset) { _at = offset; }
    bool at_end() const { return _at >= _text.size(); }
    char peek(std::size_t ahead = 0) const { return _at + ahead < _text.size() ? _text[_at + ahead] : '\0'; }
    void skip_space();
    std::string_view identifier();   // one word, or empty
    std::string_view dotted_name();  // words joined by dots, or empty
    syntax::position position_at(std::size_t offset) const;
    syntax::position here() const { return position_at(_at); }
    std::string_view rest() const { return _text.substr(std::min(_at, _text.size())); }
    // Offset of the `}` matching the `{` at `open`, or npos.
    std::size_t matching_brace(std::size_t open) const;
    // Offset of the first top-level occurrence of `c` in [from, to), or npos.
    std::size_t find_top_level(char c, std::size_t from, std::size_t to) const;
    bool failed() const { return _failed; }
    // Reports nothing: for trying whether text reads as an expression.
    void set_quiet() { _quiet = true; }
    bool accept(std::string_view token);
    bool accept_word(std::string_view word);
    syntax::divert_step divert_step();
    syntax::expression_ptr expression();

    static bool is_identifier_byte(char c);
    // How deeply braces, parentheses and operators may nest in one line.
    static constexpr int max_depth = 100;
    // How many binary operators may stand between an operand and the top of
    // its expression: far more than any written expression has, few enough
    // that walking the tree cannot exhaust the stack.
    static constexpr int max_chain = 1000;

private:
    // A parser of [from, to) of this text, one level deeper. A quiet one only
    // tries whether the text reads, and leaves reporting to a later attempt.
    enum class quietness { quiet, as_this };
    line_parser nested(std::size_t from, std::size_t to, quietness quiet) const;
    bool starts_piece(bool allow_tags) const;
    bool read_piece(std::vector<syntax::piece>& out, std::string_view stops);
    syntax::piece inline_logic(std::size_t open, std::size_t close);
    std::vector<syntax::piece> sub_pieces(std::size_t from, std::size_t to, std::string_view stops = {});
    std::vector<std::vector<syntax::piece>> split_elements(std::size_t from, std::size_t to);
    syntax::piece tag(std::string_view stops);
    syntax::piece thread();

    // Binary operators of at least `min_level`, and the one they stand at.
    syntax::expression_ptr binary(int min_level);
    const binary_operator* binary_operator_here() const;
    syntax::expression_ptr unary();
    syntax::expression_ptr primary();
    syntax::expression_ptr string_literal();
    bool starts_name() const;
    syntax::expression_ptr number();
    syntax::expression_ptr parenthesised();
    std::vector<syntax::expression_ptr> arguments();
    void error(std::size_t offset, std::string message);

    source_set& _sources;
    parse_storage _storage;
    std::string_view _text;
    syntax::position _start;
    std::size_t _at = 0;
    bool _failed = false;
    bool _quiet = false;
    int _depth = 0;          // nesting of this parser's text inside the line
    int _chain_depth = 0;    // binary operators above the operand being read
    bool _in_logic = false;  // an element of inline logic, where `<-` starts a thread
};

// Spaces at a line's real end never show: they go from its last text piece,
// which goes too when nothing else is left of it.
void drop_line_end_space(std::vector<syntax::piece>& pieces);

// Builds a binary or unary expression node.
syntax::expression_ptr make_operator(syntax::node_store& nodes, syntax::operator_kind op, syntax::position where,
                                     syntax::expression_ptr left, syntax::expression_ptr right = nullptr);

}  // namespace ink::compiler

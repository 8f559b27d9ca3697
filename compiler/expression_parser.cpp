// The expression half of the line parser: precedence climbing over the
// binary operator table, unary operators, and the primaries (numbers,
// strings, names, calls, divert targets, list literals).

#include "compiler/line_parser.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace ink::compiler {

using namespace syntax;

namespace {

expression_ptr placeholder(node_store& nodes, position where) {
    return make_expression(nodes, where, integer_literal{});
}

}  // namespace

expression_ptr make_operator(node_store& nodes, operator_kind op, position where, expression_ptr left,
                             expression_ptr right) {
    if (right) return make_expression(nodes, where, binary_expression{op, std::move(left), std::move(right)});
    return make_expression(nodes, where, unary_expression{op, std::move(left)});
}

expression_ptr line_parser::whole_expression() {
    skip_space();
    if (at_end()) {
        error(_at, "expected an expression");
        return placeholder(_storage.nodes, here());
    }
    expression_ptr e = expression();
    skip_space();
    if (!at_end()) error(_at, "unexpected '" + std::string(1, peek()) + "' in this expression");
    return e;
}

std::vector<expression_ptr> line_parser::expression_list() {
    std::vector<expression_ptr> list;
    skip_space();
    if (at_end()) return list;
    for (;;) {
        list.push_back(expression());
        skip_space();
        if (peek() == ',') {
            ++_at;
            continue;
        }
        if (!at_end()) error(_at, "expected ',' between values");
        return list;
    }
}

// The binary operators, one row per spelling. `level` is the precedence
// (higher binds tighter: or, and, comparisons, additive, multiplicative, list
// intersection); every level associates to the left. A spelling that is the
// start of a longer one comes after it, and `not_before` lists the
// characters that make it part of something else (`->`, `<>`, `+=`, `x++`)
// rather than this operator. Word operators must stand apart from a name.
struct binary_operator {
    std::string_view spelling;
    operator_kind op;
    int level;
    std::string_view not_before = {};
    bool word = false;
};

namespace {

constexpr int lowest_level = 1;

constexpr binary_operator binary_operators[] = {
    {"||", operator_kind::logical_or, 1},
    {"or", operator_kind::logical_or, 1, {}, true},
    {"&&", operator_kind::logical_and, 2},
    {"and", operator_kind::logical_and, 2, {}, true},
    {"==", operator_kind::equal, 3},
    {"!=", operator_kind::not_equal, 3},
    {"!?", operator_kind::hasnt, 3},
    {"<=", operator_kind::less_or_equal, 3},
    {">=", operator_kind::greater_or_equal, 3},
    {"<", operator_kind::less, 3, "->"},
    {">", operator_kind::greater, 3},
    {"?", operator_kind::has, 3},
    {"hasnt", operator_kind::hasnt, 3, {}, true},
    {"has", operator_kind::has, 3, {}, true},
    {"+", operator_kind::add, 4, "+="},
    {"-", operator_kind::subtract, 4, ">-="},
    {"*", operator_kind::multiply, 5, "="},
    {"/", operator_kind::divide, 5, "="},
    {"%", operator_kind::modulo, 5},
    {"mod", operator_kind::modulo, 5, {}, true},
    {"^", operator_kind::intersection, 6},
};

// Whether an operator's spelling starts with the byte: most operands are
// followed by none, and this spares comparing each spelling there.
constexpr std::array<bool, 256> operator_starts = [] {
    std::array<bool, 256> starts{};
    for (const binary_operator& op : binary_operators) starts[static_cast<unsigned char>(op.spelling[0])] = true;
    return starts;
}();

}  // namespace

expression_ptr line_parser::expression() {
    return binary(lowest_level);
}

const binary_operator* line_parser::binary_operator_here() const {
    if (!operator_starts[static_cast<unsigned char>(peek())]) return nullptr;
    for (const binary_operator& op : binary_operators) {
        if (_text.substr(_at, op.spelling.size()) != op.spelling) continue;
        char next = peek(op.spelling.size());
        bool joined = op.word ? is_identifier_byte(next) : op.not_before.find(next) != std::string_view::npos;
        if (!joined) return &op;
    }
    return nullptr;
}

// Precedence climbing: an operand, then every operator of at least
// `min_level`, each taking as its right operand what binds tighter than it.
expression_ptr line_parser::binary(int min_level) {
    const int chain_start = _chain_depth;
    expression_ptr left = unary();
    for (;;) {
        skip_space();
        position where = here();
        const binary_operator* op = binary_operator_here();
        if (!op || op->level < min_level) break;
        // Each operator of a chain puts its left side one level deeper in
        // the tree, which is walked recursively later: bound the depth.
        if (_chain_depth + 1 > max_chain) {
            error(_at, "this expression is too long: more than " + std::to_string(max_chain) +
                           " operators in a row; split it into several statements");
            _at = _text.size();
            break;
        }
        ++_chain_depth;
        _at += op->spelling.size();
        left = make_operator(_storage.nodes, op->op, where, std::move(left), binary(op->level + 1));
    }
    _chain_depth = chain_start;
    return left;
}

expression_ptr line_parser::unary() {
    skip_space();
    position where = here();
    // Each operator or parenthesis costs a level of recursion here; bound it
    // so that no source can exhaust the stack.
    if (++_depth > max_depth) {
        error(_at, "this is nested too deeply");
        _at = _text.size();
        --_depth;
        return placeholder(_storage.nodes, where);
    }
    struct leave {
        int& depth;
        ~leave() { --depth; }
    } leaving{_depth};
    if (peek() == '-' && peek(1) != '>') {
        ++_at;
        return make_operator(_storage.nodes, operator_kind::negate, where, unary());
    }
    if (peek() == '!' && peek(1) != '=' && peek(1) != '?') {
        ++_at;
        return make_operator(_storage.nodes, operator_kind::logical_not, where, unary());
    }
    if (accept_word("not")) return make_operator(_storage.nodes, operator_kind::logical_not, where, unary());
    return primary();
}

expression_ptr line_parser::primary() {
    skip_space();
    position where = here();
    char c = peek();
    if (c >= '0' && c <= '9' && !starts_name()) return number();
    if (c == '"') return string_literal();
    if (c == '(') return parenthesised();
    if (c == '-' && peek(1) == '>') {
        _at += 2;
        skip_space();
        position target_where = here();
        std::string_view path = dotted_name();
        if (path.empty()) error(_at, "expected a knot, stitch or label name after '->'");
        return make_expression(_storage.nodes, target_where, divert_target_literal{path});
    }
    if (is_identifier_byte(c)) {
        std::string_view name = dotted_name();
        if (name == "true" || name == "false") return make_expression(_storage.nodes, where, boolean_literal{name == "true"});
        std::size_t after = _at;
        skip_space();
        if (peek() == '(') return make_expression(_storage.nodes, where, call_expression{name, arguments()});
        _at = after;
        return make_expression(_storage.nodes, where, name_reference{name});
    }
    if (at_end()) {
        error(_at, "expected a value at the end of this expression");
    } else {
        error(_at, "unexpected '" + std::string(1, c) + "' where a value was expected");
    }
    _at = _text.size();
    return placeholder(_storage.nodes, where);
}

// A word that begins with digits is a name when a letter or '_' follows
// them (`2nd`, `512x2`); digits alone, or digits with a fraction, are a number.
bool line_parser::starts_name() const {
    std::size_t k = _at;
    while (k < _text.size() && _text[k] >= '0' && _text[k] <= '9') ++k;
    return k < _text.size() && is_identifier_byte(_text[k]);
}

expression_ptr line_parser::number() {
    position where = here();
    std::size_t from = _at;
    while (peek() >= '0' && peek() <= '9') ++_at;
    bool is_float = false;
    if (peek() == '.' && peek(1) >= '0' && peek(1) <= '9') {
        is_float = true;
        ++_at;
        while (peek() >= '0' && peek() <= '9') ++_at;
    }
    std::string digits(_text.substr(from, _at - from));
    if (is_float) return make_expression(_storage.nodes, where, float_literal{std::strtof(digits.c_str(), nullptr)});
    errno = 0;
    long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno != 0 || value > std::numeric_limits<std::int32_t>::max()) {
        error(from, "the number " + digits + " is too large (integers are 32-bit)");
    }
    return make_expression(_storage.nodes, where, integer_literal{static_cast<std::int32_t>(value)});
}

expression_ptr line_parser::string_literal() {
    position where = here();
    std::size_t open = _at;
    int depth = 0;
    std::size_t close = std::string_view::npos;
    for (std::size_t i = open + 1; i < _text.size(); ++i) {
        char c = _text[i];
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth > 0) --depth;
        } else if (c == '"' && depth == 0) {
            close = i;
            break;
        }
    }
    if (close == std::string_view::npos) {
        error(open, "this string is never closed: a '\"' is missing");
        _at = _text.size();
        return placeholder(_storage.nodes, where);
    }
    syntax::string_literal literal{sub_pieces(open + 1, close)};
    _at = close + 1;
    return make_expression(_storage.nodes, where, std::move(literal));
}

expression_ptr line_parser::parenthesised() {
    position where = here();
    ++_at;  // '('
    skip_space();
    if (peek() == ')') {
        ++_at;
        return make_expression(_storage.nodes, where, list_literal{});
    }
    expression_ptr first = expression();
    skip_space();
    if (peek() == ',') {
        list_literal list;
        auto add_item = [&](expression_ptr item) {
            auto* named = std::get_if<name_reference>(&item->node);
            if (!named) {
                error(_at, "a list literal holds only list item names");
                return;
            }
            list.items.push_back({named->name, item->where});
        };
        add_item(std::move(first));
        while (accept(",")) add_item(expression());
        if (!accept(")")) error(_at, "expected ')' to close this list");
        return make_expression(_storage.nodes, where, std::move(list));
    }
    if (!accept(")")) error(_at, "expected ')'");
    return first;
}

std::vector<expression_ptr> line_parser::arguments() {
    std::vector<expression_ptr> list;
    ++_at;  // '('
    skip_space();
    if (accept(")")) return list;
    for (;;) {
        list.push_back(expression());
        if (accept(",")) continue;
        if (!accept(")")) {
            error(_at, "expected ',' or ')' in this argument list");
            _at = _text.size();
        }
        return list;
    }
}

}  // namespace ink::compiler

#pragma once
// The syntax tree of an ink story, as the parser builds it and the code
// generator reads it.
//
// ink is line oriented, so the tree keeps the author's lines: a flow (the
// root, a knot, a stitch or a function) holds a flat list of items in source
// order. Choices and gathers carry their depth (number of bullets or
// dashes); the generator folds the flat list into weave levels, because a
// choice's body is only known once the next choice or gather of the same or
// a shallower depth is seen. Inside a line, content is a list of pieces:
// text, glue, printed values, inline conditionals and alternatives, tags and
// diverts. Every node carries the position it came from, for diagnostics
// and the listing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "compiler/node_store.h"
#include "compiler/text_store.h"

namespace ink::compiler::syntax {

// Where a node came from. The tree holds one per node, so it is packed into
// 8 bytes: up to max_files files (the reader refuses more), and lines and
// columns up to max_line_or_column; a later line or column is held as that
// number, and a diagnostic there says that it lies at or past it.
struct position {
    static constexpr int max_files = (1 << 16) - 1;
    static constexpr int max_line_or_column = (1 << 24) - 1;

    constexpr position() = default;
    constexpr position(int file_index, int line_number, int column_number)
        : file(static_cast<std::uint64_t>(std::clamp(file_index, 0, max_files))),
          line(held(line_number)),
          column(held(column_number)) {}

    // The position `bytes` further along the same line.
    constexpr position right_by(std::size_t bytes) const {
        const std::size_t moved = column + std::min<std::size_t>(bytes, max_line_or_column);
        return position(file, line, static_cast<int>(std::min<std::size_t>(moved, max_line_or_column)));
    }
    // The line or the column was past what a position holds.
    constexpr bool clamped() const { return line == max_line_or_column || column == max_line_or_column; }

    std::uint64_t file : 16 = 0;    // index into the compilation's file list
    std::uint64_t line : 24 = 0;    // 1-based
    std::uint64_t column : 24 = 0;  // 1-based, in bytes

private:
    static constexpr std::uint64_t held(int number) {
        return static_cast<std::uint64_t>(std::clamp(number, 0, max_line_or_column));
    }
};

struct piece;
struct expression;

// A node kind held through a pointer, so that the variant holding it stays
// as small as its common kinds. It lives in a node store: letting go of it
// runs its destructor, and the store frees the bytes.
struct in_store {
    template <class T>
    void operator()(T* node) const noexcept {
        node->~T();
    }
};
template <class T>
using boxed = std::unique_ptr<T, in_store>;

template <class T, class... Fields>
boxed<T> make_boxed(node_store& store, Fields&&... fields) {
    void* place = store.allocate(sizeof(T), alignof(T));
    return boxed<T>(new (place) T{std::forward<Fields>(fields)...});
}

using expression_ptr = boxed<expression>;

// A node kind as held in a variant (in place or boxed) seen as the kind itself.
template <class T>
const T& unboxed(const T& node) {
    return node;
}
template <class T>
const T& unboxed(const boxed<T>& node) {
    return *node;
}

// Whether a node variant holds kind T in place (rather than boxed).
template <class T, class Variant>
struct holds_in_place;
template <class T, class... Kinds>
struct holds_in_place<T, std::variant<Kinds...>> : std::bool_constant<(std::is_same_v<T, Kinds> || ...)> {};

// The node of kind T in a node variant, in place or boxed; null when the
// variant holds another kind.
template <class T, class Variant>
const T* node_as(const Variant& node) {
    if constexpr (holds_in_place<T, Variant>::value) {
        return std::get_if<T>(&node);
    } else {
        const auto* held = std::get_if<boxed<T>>(&node);
        return held ? held->get() : nullptr;
    }
}

// std::visit over a node variant whose visitor takes each kind as itself,
// boxed or not.
template <class Visitor, class Variant>
decltype(auto) visit_node(Visitor&& visitor, const Variant& node) {
    return std::visit([&](const auto& held) -> decltype(auto) { return visitor(unboxed(held)); }, node);
}

// The operators of expressions; `||` and `or`, `mod` and `%`, `?` and `has`
// are each one operator.
enum class operator_kind {
    negate,  // unary `-`
    logical_not,
    add,
    subtract,
    multiply,
    divide,
    modulo,
    equal,
    not_equal,
    less,
    greater,
    less_or_equal,
    greater_or_equal,
    logical_and,
    logical_or,
    has,
    hasnt,
    intersection,  // `^` of lists
};

// The operator's name in messages: its symbol, or its word for the word
// operators ("-", "not", "+", "%", "==", "and", "or", "has", "^", ...).
std::string_view operator_name(operator_kind op);

// One struct per kind of expression, each with only its own fields.
struct integer_literal {
    std::int32_t value = 0;
};

struct float_literal {
    float value = 0;
};

struct boolean_literal {
    bool value = false;
};

// `"text"`: its pieces, which may hold inline logic.
struct string_literal {
    std::vector<piece> text;
    // Some piece is not plain text: the string is built at run time.
    bool has_logic() const;
};

// `-> path`.
struct divert_target_literal {
    std::string_view path;
};

// A (possibly dotted) name: variable, constant, list item, read count.
struct name_reference {
    std::string_view name;
};

// `name(arguments)`.
struct call_expression {
    std::string_view name;
    std::vector<expression_ptr> arguments;
};

// `op` is negate or logical_not.
struct unary_expression {
    operator_kind op = operator_kind::negate;
    expression_ptr operand;
};

// `op` is the operator, whichever of its spellings was written.
struct binary_expression {
    operator_kind op = operator_kind::add;
    expression_ptr left;
    expression_ptr right;
};

struct list_literal_item {
    std::string_view name;
    position where;
};

// `(a, b)`, `()`.
struct list_literal {
    std::vector<list_literal_item> items;
};

// A call, the largest kind, is boxed so that every other node stays small.
using expression_node =
    std::variant<integer_literal, float_literal, boolean_literal, string_literal, divert_target_literal, name_reference,
                 boxed<call_expression>, unary_expression, binary_expression, list_literal>;

struct expression {
    position where;
    expression_node node;

    // The node as kind T, or null when it is another kind.
    template <class T>
    const T* as() const {
        return node_as<T>(node);
    }
};

// For std::visit over a node: one lambda per kind.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

// One step of a divert chain: `-> name(arguments)`.
struct divert_step {
    position where;
    std::string_view path;  // "DONE", "END", a knot/stitch/label path or a variable
    // Most steps pass nothing: their arguments are held apart, so that the
    // many plain diverts of a large story stay small.
    std::unique_ptr<std::vector<expression_ptr>> passed;

    const std::vector<expression_ptr>& arguments() const {
        static const std::vector<expression_ptr> none;
        return passed ? *passed : none;
    }
};

// `-> a`, `-> t ->`, `-> t -> u`, `->->`, `->-> u`.
struct divert_chain {
    std::vector<divert_step> steps;
    bool ends_with_tunnel = false;  // `-> t ->`: every step is a tunnel call
    bool tunnel_return = false;     // starts with `->->`; steps then name where to go on
};

enum class alternative_kind { sequence, cycle, once, shuffle, shuffle_once, shuffle_stopping };

// One struct per kind of piece, each with only its own fields. Text, glue
// and printed values, by far the most common, are held in place; the larger
// and rarer kinds through a pointer, so that a piece stays small.
struct text_piece {
    std::string_view text;  // escapes already resolved; see story for who owns it
};

struct glue_piece {};

// `{value}`.
struct value_piece {
    expression_ptr value;
};

// `{condition: yes|no}`: one or two branches.
struct conditional_piece {
    expression_ptr condition;
    std::vector<std::vector<piece>> branches;  // true, then false if written
};

// `{a|b}`, `{&a|b}`, `{stopping: a|b}`, ...
struct alternative_piece {
    alternative_kind kind = alternative_kind::sequence;
    std::vector<std::vector<piece>> elements;
};

struct divert_piece {
    divert_chain chain;
};

// `<- name(arguments)` inside inline logic; no target when it did not parse.
struct thread_piece {
    std::vector<divert_step> target;  // empty or one step
};

// `# text`: its text and any inline logic.
struct tag_piece {
    std::vector<piece> content;
};

using piece_node = std::variant<text_piece, glue_piece, value_piece, boxed<conditional_piece>,
                                boxed<alternative_piece>, boxed<divert_piece>,
                                boxed<thread_piece>, boxed<tag_piece>>;

struct piece {
    position where;
    piece_node node;

    // The piece as kind T (any of the structs above), or null when it is
    // another kind.
    template <class T>
    const T* as() const {
        return node_as<T>(node);
    }
    template <class T>
    T* as() {
        return const_cast<T*>(std::as_const(*this).as<T>());
    }
    template <class T>
    bool is() const {
        return as<T>() != nullptr;
    }
};

// A piece of kind Node at `where`, boxed when Node is one of the boxed kinds.
template <class Node>
piece make_piece(node_store& store, position where, Node node) {
    if constexpr (holds_in_place<Node, piece_node>::value) {
        return piece{where, piece_node(std::move(node))};
    } else {
        return piece{where, piece_node(make_boxed<Node>(store, std::move(node)))};
    }
}

// After `piece` is complete: an expression node may hold pieces (a string
// literal), and making one needs the whole node type.
template <class Node>
expression_ptr make_expression(node_store& store, position where, Node node) {
    if constexpr (std::is_same_v<Node, call_expression>) {
        return make_boxed<expression>(store, where, expression_node(make_boxed<Node>(store, std::move(node))));
    } else {
        return make_boxed<expression>(store, where, expression_node(std::move(node)));
    }
}

inline bool string_literal::has_logic() const {
    for (const piece& p : text) {
        if (!p.is<text_piece>()) return true;
    }
    return false;
}

struct item;
using item_list = std::vector<item>;

enum class logic_kind { temp_declaration, assignment, increment, decrement, add_assign, subtract_assign, call, ret };

struct logic_statement {
    logic_kind kind = logic_kind::call;
    std::string_view target; // assigned variable
    position target_where;
    expression_ptr value;  // right side, called expression, returned value (may be null for `~ return`)
};

struct choice {
    int depth = 1;
    bool sticky = false;
    std::string_view label;
    position label_where;
    std::vector<expression_ptr> conditions;
    std::vector<piece> start;        // before `[`
    std::vector<piece> choice_only;  // inside `[ ]`
    std::vector<piece> output;       // after `]` (ends with the divert piece, if any)
    std::vector<piece> start_tags;   // tags written before `[`: on the menu entry and the printed line
    std::vector<piece> menu_tags;    // tags written inside `[ ]`: on the menu entry only
    bool has_brackets = false;
    bool fallback = false;  // no text at all: taken when nothing else is offered
};

struct gather {
    int depth = 1;
    std::string_view label;
    position label_where;
};

// A branch of a multiline conditional: `- condition:` (or the whole block's
// `condition:`), `- value:` of a switch, or `- else:` (no condition).
struct branch {
    expression_ptr condition;
    position where;
    item_list items;
};

// One struct per kind of item; the large and rarer ones are held through
// a pointer so that a line, by far the most common item, stays small.
struct text_line {
    std::vector<piece> pieces;
};

// `- condition: ...` branches, or a switch on `subject`.
struct conditional_block {
    expression_ptr subject;  // switch subject; null for conditions
    std::vector<branch> branches;
};

// A multiline sequence, cycle, once or shuffle: one branch per element.
struct alternative_block {
    alternative_kind alternative = alternative_kind::sequence;
    std::vector<branch> branches;
};

// `<- target`.
struct thread_start {
    divert_step target;
};

// Lines, by far the most common items, are held in place; the rest boxed.
using item_node = std::variant<text_line, boxed<logic_statement>, boxed<struct choice>, boxed<struct gather>,
                               boxed<conditional_block>, boxed<alternative_block>, boxed<thread_start>>;

struct item {
    position where;
    item_node node;

    // The item as kind T (text_line, logic_statement, choice, gather,
    // conditional_block, alternative_block, thread_start), or null when it
    // is another kind.
    template <class T>
    const T* as() const {
        return node_as<T>(node);
    }
    template <class T>
    T* as() {
        return const_cast<T*>(std::as_const(*this).as<T>());
    }

    // The branches of a conditional or alternative block; none for the rest.
    const std::vector<branch>& branches() const {
        static const std::vector<branch> none;
        if (const auto* c = as<conditional_block>()) return c->branches;
        if (const auto* a = as<alternative_block>()) return a->branches;
        return none;
    }
};

struct parameter {
    std::string_view name;
    position where;
    bool by_reference = false;
    bool divert_target = false;
};

enum class flow_kind { root, knot, stitch, function };

struct flow {
    flow_kind kind = flow_kind::root;
    std::uint32_t first_block = 0;  // knots: the story's node mark where it began
    std::string_view name;  // knot or stitch name as written
    position where;
    std::vector<parameter> parameters;
    item_list items;
    std::vector<boxed<flow>> stitches;  // knots and the root
};

struct variable_declaration {
    std::string_view name;
    position where;
    expression_ptr value;  // null when it did not parse
    bool constant = false;
};

struct list_item_declaration {
    std::string_view name;
    position where;
    int value = 0;
    bool initially_set = false;
};

struct list_declaration {
    std::string_view name;
    position where;
    std::vector<list_item_declaration> items;
};

struct external_declaration {
    std::string_view name;
    position where;
    std::vector<std::string> parameters;
    bool parameters_parsed = true;  // false: the line had an error, calls are not checked
};

// Who owns the tree's texts: every piece text, name, label and path is a
// view (an external's parameter names excepted). Most point into the source
// text as written, which the compilation's source set keeps (or the caller,
// for a source compiled from memory) for as long as the tree lives; texts
// the parser changed (escapes resolved, a file with its comments blanked
// out) live in the story's text store. Nodes held through a pointer live in
// its node stores: the declarations' in `lasting`, the flows' in `nodes`.
struct story {
    // First: they go after every node that points into them.
    text_store texts;
    node_store lasting;
    node_store nodes;
    flow root;
    std::vector<boxed<flow>> knots;  // knots and functions, in source order (in `lasting`)
    std::vector<variable_declaration> variables;
    std::vector<list_declaration> lists;
    std::vector<external_declaration> externals;
};

}  // namespace ink::compiler::syntax

// Expressions: literals, names (variables, constants, list items, read
// counts), calls of functions and externals, divert values, and unary and
// binary operators, with the kind of value each gives as far as it is known
// here.

#include "compiler/code_generator.h"
#include "compiler/content_rules.h"
#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

// Compiles an expression tree into commands for a stack machine by walking it operands first: each
// emitter below leaves one value on the stack, and an operator's command follows the commands of
// its operands. Nested operands, arguments and constant values come back through this function,
// which picks the emitter by node type. The returned kind is what the compiler can tell about the
// value; parents use it to reject misuse and to derive their own kind, and `unknown` passes their
// checks. Errors go to `_sources`, and some error paths return without having emitted a value.
value_kind code_generator::emit_expression(const expression& e) {
    const position where = e.where;
    return visit_node(overloaded{
                          [&](const integer_literal& n) {
                              _w.emit_int(n.value);
                              return value_kind::integer;
                          },
                          [&](const float_literal& n) {
                              _w.emit_float(n.value);
                              return value_kind::floating;
                          },
                          [&](const boolean_literal& n) {
                              emit(Command::BOOL, n.value ? 1u : 0u);
                              return value_kind::boolean;
                          },
                          [&](const string_literal& n) { return emit_string(n); },
                          [&](const divert_target_literal& n) { return emit_divert_value(n.path, where); },
                          [&](const name_reference& n) { return emit_name(n.name, where); },
                          [&](const call_expression& n) { return emit_call(n, where); },
                          [&](const unary_expression& n) { return emit_unary(n, where); },
                          [&](const binary_expression& n) { return emit_binary(n, where); },
                          [&](const list_literal& n) { return emit_list_literal(n, where); },
                      },
                      e.node);
}

// Text without logic becomes a single STR that refers to a stored string. Text with logic is put
// together at run time from whatever its pieces output between START_STR and END_STR, so the two
// markers must stay paired around emit_text_value.
value_kind code_generator::emit_string(const string_literal& s) {
    if (!s.has_logic()) {
        emit(Command::STR, _w.add_string(joined_text(s.text)));
    } else {
        emit(Command::START_STR);
        emit_text_value(s.text);
        emit(Command::END_STR);
    }
    return value_kind::string;
}

value_kind code_generator::emit_unary(const unary_expression& e, position where) {
    value_kind kind = emit_expression(*e.operand);
    // Noted after the operand, because a nested operator or call notes its own position and this
    // command should be attributed to this operator.
    note_position(where);
    if (e.op == operator_kind::negate) {
        // Only kinds known to be wrong are reported. An `unknown` operand, such as an ordinary
        // temp, goes through and is left to the runtime.
        if (kind == value_kind::divert || kind == value_kind::string || kind == value_kind::list) {
            _sources.error(where, "'-' needs a number");
        }
        emit(Command::NEGATE);
        // Negation keeps the operand's kind, so `-2.5` stays floating and can still make an
        // enclosing sum floating. NOT, below, gives a boolean whatever it is applied to.
        return kind;
    }
    emit(Command::NOT);
    return value_kind::boolean;
}

value_kind code_generator::emit_list_literal(const list_literal& list, position where) {
    if (!_symbols.has_lists()) {
        // List values are built on the story's list definitions.
        _sources.error(where, "a list value needs a LIST definition in the story");
        return value_kind::list;
    }
    std::vector<flag_word> words;
    for (const list_literal_item& item : list.items) {
        flag_word word;
        // An item that does not resolve is left out and the loop goes on, so one literal can
        // report several bad names. The check of the error limit avoids building messages once
        // that limit is reached.
        if (find_item(item.name, item.where, word, true)) {
            words.push_back(word);
        } else if (!_sources.error_limit_reached()) {
            _sources.error(item.where, "'" + std::string(item.name) + "' is not a list item");
        }
    }
    emit(Command::LIST, static_cast<std::uint32_t>(list_instance(words)));
    return value_kind::list;
}

value_kind code_generator::emit_read_count(const target_info& target) {
    // The patch entry must be taken before the emit: it records where this READ_COUNT lands,
    // together with the node whose id replaces `unknown_id`.
    _id_patches.emplace_back(_w.here(), target.node);
    emit(Command::READ_COUNT, unknown_id);
    return value_kind::integer;
}

value_kind code_generator::emit_divert_value(std::string_view path, position where) {
    // `-> f` of a function: a value to call it through (`v(arguments)`).
    if (const flow* function = _symbols.find_function(path)) {
        emit(Command::DIVERT_VAL, label_for(function));
        return value_kind::divert;
    }
    // When the path does not resolve, no command is emitted, yet the kind is still `divert`, so
    // enclosing operators are checked as if the target had been found.
    if (const target_info* t = resolve_target(path, where, true)) {
        emit(Command::DIVERT_VAL, label_for(t->node));
        note_stored_entry(*t);
    }
    return value_kind::divert;
}

// The first match wins: temp, global, constant, list item, then the read count of a knot or other
// target. A temp therefore hides a global of the same name. A dotted name such as `knot.stitch`
// cannot be a variable or constant and goes straight to the last two lookups.
value_kind code_generator::emit_name(std::string_view name, position where) {
    const bool plain = name.find('.') == std::string::npos;
    if (plain && is_temp(name)) {
        emit(Command::PUSH_VARIABLE_VALUE, name_hash(name));
        // A temp's kind is known only when it is a parameter declared as a divert target; any
        // other temp may hold anything at run time.
        const parameter* p = find_parameter(name);
        return p && p->divert_target ? value_kind::divert : value_kind::unknown;
    }
    if (plain && is_global(name)) {
        emit(Command::PUSH_VARIABLE_VALUE, name_hash(name));
        return _symbols.global_kind(name);
    }
    // Constants have no storage at run time: the declared expression is compiled again at each
    // use, so a constant of 3 used twice emits the integer twice.
    if (const variable_declaration* constant = plain ? _symbols.find_constant(name) : nullptr) {
        if (!constant->value) return value_kind::unknown;  // its line did not parse
        // Bounds the recursion through emit_expression when constants refer to each other, as with
        // A defined as B and B as A. The depth starts at 0, so 17 nested constants expand and the
        // 18th is reported.
        if (_constant_depth > 16) {
            _sources.error(where, "the constant '" + std::string(name) + "' is defined in terms of itself");
            return value_kind::unknown;
        }
        ++_constant_depth;
        value_kind kind = emit_expression(*constant->value);
        --_constant_depth;
        return kind;
    }
    flag_word word;
    if (find_item(name, where, word, true)) {
        // A bare item name stands for a list holding just that item.
        emit(Command::LIST, static_cast<std::uint32_t>(list_instance({word})));
        return value_kind::list;
    }
    // A knot name used as a value, as in `{knot > 2}`, reads how often it was visited.
    if (const target_info* t = resolve_target(name, where, false)) return emit_read_count(*t);
    std::string message = "'" + std::string(name) + "' is not a variable, constant, list item or knot";
    if (_symbols.find_function(name) || _symbols.find_external(name)) {
        message = "'" + std::string(name) + "' is a function: call it as '" + std::string(name) + "()'";
    } else {
        message += suggestion_for(name);
    }
    _sources.error(where, message);
    return value_kind::unknown;
}

// Only reports the mismatch. Callers compare the counts again themselves and give up on the call
// before emitting any argument.
void code_generator::check_argument_count(const call_expression& c, position where, std::size_t expected) {
    if (c.arguments.size() == expected) return;
    _sources.error(where, "'" + std::string(c.name) + "' takes " + std::to_string(expected) + " argument" +
                              (expected == 1 ? "" : "s") + ", not " + std::to_string(c.arguments.size()));
}

value_kind code_generator::emit_call(const call_expression& e, position where) {
    value_kind builtin_kind = value_kind::unknown;
    // Lookup order matters here too: a builtin wins over an external, an external over an ink
    // function, and a variable is considered only when no function has the name.
    if (emit_builtin(e, where, builtin_kind)) return builtin_kind;
    if (const external_declaration* external = _symbols.find_external(e.name)) {
        return emit_external_call(e, where, *external);
    }
    const flow* function = _symbols.find_function(e.name);
    if (!function && is_variable_path(e.name)) return emit_call_through_variable(e);
    if (!function) {
        std::string message = "there is no function named '" + std::string(e.name) + "'";
        if (_symbols.find_target(e.name)) {
            message = "'" + std::string(e.name) + "' is a knot, not a function: divert to it with '-> " + std::string(e.name) + "'";
        } else {
            std::string suggestion = nearest_name(e.name, _symbols.function_names());
            if (!suggestion.empty()) message += ": did you mean '" + suggestion + "'?";
        }
        _sources.error(where, message);
        return value_kind::unknown;
    }
    // Checked before the first argument is emitted, since the loop below indexes the parameters by
    // argument position.
    if (e.arguments.size() != function->parameters.size()) {
        check_argument_count(e, where, function->parameters.size());
        return value_kind::unknown;
    }
    for (std::size_t k = 0; k < e.arguments.size(); ++k) emit_argument(*e.arguments[k], &function->parameters[k]);
    note_position(where);
    emit(Command::FUNCTION, label_for(function));
    // The kind of a function's result is not worked out, so operators applied to a call accept it
    // unchecked.
    return value_kind::unknown;
}

// `v(arguments)` where v holds a function as a divert value. Which function
// is known only at run time, so the arguments go by value.
value_kind code_generator::emit_call_through_variable(const call_expression& e) {
    // With the callee unknown there is no parameter list to compare against, so the number of
    // arguments is not checked here.
    for (const auto& operand : e.arguments) emit_expression(*operand);
    // The flag changes what the operand means: the hash of the variable to read, where a direct
    // call carries the function's label.
    emit(Command::FUNCTION, name_hash(e.name), bits(CommandFlag::FUNCTION_TO_VARIABLE));
    return value_kind::unknown;
}

value_kind code_generator::emit_external_call(const call_expression& e, position where,
                                              const external_declaration& external) {
    if (!external.parameters_parsed) return value_kind::unknown;  // its declaration was reported
    if (e.arguments.size() != external.parameters.size()) {
        check_argument_count(e, where, external.parameters.size());
        return value_kind::unknown;
    }
    for (const auto& operand : e.arguments) emit_expression(*operand);
    note_position(where);
    // The argument count travels in the byte that other commands use for flags. A FUNCTION command
    // marked as fallback follows directly in both branches below, so an external call is always
    // this pair.
    emit(Command::CALL_EXTERNAL, name_hash(e.name), static_cast<std::uint8_t>(e.arguments.size()));
    // Unbound, the external call leaves the arguments for the ink function
    // of the same name; with none, target 0 makes the runtime fail loudly.
    const std::uint8_t fallback = bits(CommandFlag::FALLBACK_FUNCTION);
    if (const flow* function = _symbols.find_function(e.name)) {
        emit(Command::FUNCTION, label_for(function), fallback);
    } else {
        emit(Command::FUNCTION, 0u, fallback);
    }
    return value_kind::unknown;
}

namespace {

// What each binary operator compiles to, and what it gives.
struct binary_rule {
    operator_kind op;
    Command command;
    bool arithmetic;  // a divert target cannot take part
    // When false, the kind of the result comes from arithmetic_kind instead.
    bool gives_boolean;
};

// Rows are found by operator, so their order is free. Comparisons are not marked arithmetic, which
// lets two divert targets be compared with `==`. An operator without a row gets no command from
// emit_binary.
constexpr binary_rule binary_rules[] = {
    {operator_kind::add, Command::ADD, true, false},
    {operator_kind::subtract, Command::SUBTRACT, true, false},
    {operator_kind::multiply, Command::MULTIPLY, true, false},
    {operator_kind::divide, Command::DIVIDE, true, false},
    {operator_kind::modulo, Command::MOD, true, false},
    {operator_kind::intersection, Command::INTERSECTION, true, false},
    {operator_kind::equal, Command::IS_EQUAL, false, true},
    {operator_kind::not_equal, Command::NOT_EQUAL, false, true},
    {operator_kind::less, Command::LESS_THAN, false, true},
    {operator_kind::greater, Command::GREATER_THAN, false, true},
    {operator_kind::less_or_equal, Command::LESS_THAN_OR_EQUALS, false, true},
    {operator_kind::greater_or_equal, Command::GREATER_THAN_OR_EQUALS, false, true},
    {operator_kind::logical_and, Command::AND, false, true},
    {operator_kind::logical_or, Command::OR, false, true},
    {operator_kind::has, Command::HAS, false, true},
    {operator_kind::hasnt, Command::HASNT, false, true},
};

const binary_rule* rule_for(operator_kind op) {
    for (const binary_rule& rule : binary_rules) {
        if (rule.op == op) return &rule;
    }
    return nullptr;
}

// The kind of an arithmetic result: lists win, then strings, then floats.
value_kind arithmetic_kind(value_kind left, value_kind right) {
    if (left == value_kind::list || right == value_kind::list) return value_kind::list;
    if (left == value_kind::string || right == value_kind::string) return value_kind::string;
    if (left == value_kind::floating || right == value_kind::floating) return value_kind::floating;
    // Both sides must be known integers: in `1 + x` with x unknown, x could turn out to be a float
    // or a list, so the result is unknown. Booleans end up there as well.
    if (left == value_kind::integer && right == value_kind::integer) return value_kind::integer;
    return value_kind::unknown;
}

}  // namespace

value_kind code_generator::emit_binary(const binary_expression& e, position where) {
    const expression& right_side = *e.right;
    // Singles out `x ? ()` and `x !? ()`, which are answered without a HAS or HASNT command.
    const bool membership = e.op == operator_kind::has || e.op == operator_kind::hasnt;
    const list_literal* right_list = right_side.as<list_literal>();
    if (membership && right_list && right_list->items.empty()) {
        // Nothing contains the empty list, not even the empty list: the answer
        // is known here, whatever the left side holds (it is still evaluated).
        emit_expression(*e.left);
        // Drops the left value, kept only for its side effects, so that the stack gains just the
        // boolean answer.
        emit(Command::POP);
        emit(Command::BOOL, e.op == operator_kind::has ? 0u : 1u);
        return value_kind::boolean;
    }
    // Both sides are emitted unconditionally, also for `&&` and `||`: in `f() && g()`, g is called
    // even when f gives false.
    value_kind left = emit_expression(*e.left);
    value_kind right = emit_expression(right_side);
    const binary_rule* rule = rule_for(e.op);
    if (!rule) return value_kind::unknown;
    if (rule->arithmetic && (left == value_kind::divert || right == value_kind::divert)) {
        _sources.error(where, "a divert target cannot be used with '" + std::string(operator_name(e.op)) + "'");
    }
    note_position(where);
    emit(rule->command);
    // For example, `1 + 2.5` emits the integer, the float and ADD, and gives `floating`; `1 < 2.5`
    // gives `boolean`.
    return rule->gives_boolean ? value_kind::boolean : arithmetic_kind(left, right);
}

}  // namespace ink::compiler

// The built-in functions, as one table: each name, how many arguments it
// takes, the instruction that computes it and the kind of its result.
// `TURNS_SINCE` and `READ_COUNT` take a divert target and are built by
// their own rule; a call of a list's name makes a list value.

#include <array>

#include "compiler/code_generator.h"
#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

namespace {

struct builtin {
    std::string_view name;
    std::size_t arguments;
    Command command;
    value_kind result;
};

constexpr std::array builtins{
    builtin{"RANDOM", 2, Command::RANDOM, value_kind::integer},
    builtin{"INT", 1, Command::INT_CAST, value_kind::integer},
    builtin{"FLOOR", 1, Command::FLOOR, value_kind::unknown},
    builtin{"CEILING", 1, Command::CEILING, value_kind::unknown},
    builtin{"MIN", 2, Command::MIN, value_kind::unknown},
    builtin{"MAX", 2, Command::MAX, value_kind::unknown},
    builtin{"TURNS", 0, Command::TURN, value_kind::integer},
    builtin{"CHOICE_COUNT", 0, Command::CHOICE_COUNT, value_kind::integer},
    builtin{"LIST_COUNT", 1, Command::LIST_COUNT, value_kind::integer},
    builtin{"LIST_MIN", 1, Command::LIST_MIN, value_kind::list},
    builtin{"LIST_MAX", 1, Command::LIST_MAX, value_kind::list},
    builtin{"LIST_ALL", 1, Command::LIST_ALL, value_kind::list},
    builtin{"LIST_INVERT", 1, Command::LIST_INVERT, value_kind::list},
    builtin{"LIST_RANDOM", 1, Command::LIST_RANDOM, value_kind::list},
    builtin{"LIST_VALUE", 1, Command::LIST_VALUE, value_kind::integer},
    builtin{"LIST_RANGE", 3, Command::LIST_RANGE, value_kind::list},
    // Pushes an empty result, as a function without a value does.
    builtin{"SEED_RANDOM", 1, Command::SEED, value_kind::unknown},
    builtin{"FLOAT", 1, Command::FLOAT_CAST, value_kind::floating},
    builtin{"POW", 2, Command::POW, value_kind::floating},
};

}  // namespace

bool code_generator::emit_builtin(const call_expression& e, position where, value_kind& result) {
    for (const builtin& b : builtins) {
        if (e.name != b.name) continue;
        check_argument_count(e, where, b.arguments);
        for (const auto& operand : e.arguments) emit_expression(*operand);
        emit(b.command);
        result = b.result;
        return true;
    }
    if (e.name == "TURNS_SINCE" || e.name == "READ_COUNT") {
        result = emit_count_builtin(e, where);
        return true;
    }
    if (_symbols.is_list(e.name)) {
        result = emit_list_call(e, where);
        return true;
    }
    return false;
}

// `TURNS_SINCE(-> knot)`, `READ_COUNT(-> knot)`, or either with a variable
// holding a divert target.
value_kind code_generator::emit_count_builtin(const call_expression& e, position where) {
    const bool read_count = e.name == "READ_COUNT";
    check_argument_count(e, where, 1);
    if (e.arguments.size() != 1) return value_kind::integer;
    const expression& a = *e.arguments[0];
    const auto* named = a.as<name_reference>();
    if (const auto* target = a.as<divert_target_literal>()) {
        if (read_count) {
            if (const target_info* t = resolve_target(target->path, a.where, true)) emit_read_count(*t);
            return value_kind::integer;
        }
        emit_divert_value(target->path, a.where);
    } else if (named && _symbols.is_variable(named->name, _scope)) {
        emit(Command::PUSH_VARIABLE_VALUE, name_hash(named->name));
    } else {
        _sources.error(a.where, "'" + std::string(e.name) + "' needs a divert target such as '-> knot'");
        return value_kind::integer;
    }
    emit(read_count ? Command::READ_COUNT_VAR : Command::TURNS);
    return value_kind::integer;
}

// `List()` is the list's empty value; `List(n)` its item of value n.
value_kind code_generator::emit_list_call(const call_expression& e, position where) {
    if (!_symbols.is_defined_list(e.name)) return value_kind::list;  // reported where it was declared
    if (e.arguments.empty()) {
        emit(Command::LIST, static_cast<std::uint32_t>(list_instance({_w.empty_of(e.name)})));
        return value_kind::list;
    }
    check_argument_count(e, where, 1);
    emit(Command::STR, _w.add_string(e.name));
    emit_expression(*e.arguments[0]);
    emit(Command::LIST_INT);
    return value_kind::list;
}

}  // namespace ink::compiler

// Logic lines: `~ temp x = …`, assignments, `++`, `--`, `+=`, `-=`, calls
// for their effect, and `~ return`.

#include "compiler/code_generator.h"
#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

void code_generator::emit_assignment(std::string_view name, position where, value_kind kind) {
    // A redefining assignment keeps the type of an emptied list; the runtime
    // also needs it to write through a reference parameter.
    const std::uint8_t redefine = bits(CommandFlag::ASSIGNMENT_IS_REDEFINE);
    const std::uint8_t list_flag = kind == value_kind::list ? redefine : bits(CommandFlag::NO_FLAGS);
    if (is_temp(name)) {
        const parameter* p = find_parameter(name);
        if (p && p->by_reference) {
            emit(Command::SET_VARIABLE, name_hash(name), redefine);
        } else {
            emit(Command::DEFINE_TEMP, name_hash(name), list_flag);
        }
        return;
    }
    if (is_global(name)) {
        emit(Command::SET_VARIABLE, name_hash(name), list_flag);
        return;
    }
    if (_symbols.find_constant(name)) {
        _sources.error(where, "'" + std::string(name) + "' is a constant and cannot be assigned");
        return;
    }
    _sources.error(
        where, "assignment to '" + std::string(name) + "', which is not declared (use 'VAR' or '~ temp')" + suggestion_for(name));
}

// A logic line that calls a function may print: that text is a line of its
// own, so the line ends after it. When nothing was printed the runtime
// drops the line break, as it drops every break that ends no text.
bool code_generator::may_print(const expression& e) const {
    if (const auto* call = e.as<call_expression>()) {
        // A list's name called makes an item; any other variable called holds a function.
        const bool through_variable = is_variable_path(call->name) && !_symbols.is_list(call->name);
        if (_symbols.find_function(call->name) || _symbols.find_external(call->name) || through_variable) return true;
        for (const expression_ptr& argument : call->arguments) {
            if (may_print(*argument)) return true;
        }
        return false;
    }
    if (const auto* unary = e.as<unary_expression>()) return may_print(*unary->operand);
    if (const auto* binary = e.as<binary_expression>()) return may_print(*binary->left) || may_print(*binary->right);
    return false;
}

void code_generator::emit_logic(const logic_statement& logic, position where) {
    emit_statement(logic, where);
    if (logic.kind != logic_kind::ret && logic.value && may_print(*logic.value)) emit(Command::NEWLINE);
}

void code_generator::emit_statement(const logic_statement& logic, position where) {
    switch (logic.kind) {
        case logic_kind::temp_declaration:
            emit(Command::START_EVAL);
            emit_expression(*logic.value);
            if (_symbols.find_constant(logic.target) || is_global(logic.target)) {
                _sources.warning(logic.target_where,
                                 "the temporary '" + std::string(logic.target) + "' hides the global of that name");
            }
            // A declaration makes the temporary: nothing there yet to redefine.
            emit(Command::DEFINE_TEMP, name_hash(logic.target));
            emit(Command::END_EVAL);
            return;
        case logic_kind::assignment: {
            // Assignments pop from the evaluation stack in either mode, so the
            // evaluation ends after them and merges with the next statement's.
            emit(Command::START_EVAL);
            value_kind kind = emit_expression(*logic.value);
            emit_assignment(logic.target, logic.target_where, kind);
            emit(Command::END_EVAL);
            return;
        }
        case logic_kind::increment:
        case logic_kind::decrement:
        case logic_kind::add_assign:
        case logic_kind::subtract_assign:
            emit_update(logic);
            return;
        case logic_kind::call:
            emit(Command::START_EVAL);
            emit_expression(*logic.value);
            emit(Command::POP);
            emit(Command::END_EVAL);
            return;
        case logic_kind::ret:
            emit_return(logic, where);
            return;
    }
}

// `x++`, `x--`, `x += v`, `x -= v`: the variable's value, updated, assigned back.
void code_generator::emit_update(const logic_statement& logic) {
    emit(Command::START_EVAL);
    value_kind kind = emit_name(logic.target, logic.target_where);
    if (logic.value) {
        emit_expression(*logic.value);
    } else {
        emit(Command::INT, 1u);
    }
    const bool adds = logic.kind == logic_kind::increment || logic.kind == logic_kind::add_assign;
    emit(adds ? Command::ADD : Command::SUBTRACT);
    emit_assignment(logic.target, logic.target_where, kind);
    emit(Command::END_EVAL);
}

void code_generator::emit_return(const logic_statement& logic, position where) {
    if (!_scope.function) {
        _sources.error(where, "'return' is only allowed inside a function");
        return;
    }
    emit(Command::START_EVAL);
    if (logic.value) {
        emit_expression(*logic.value);
    } else {
        emit(Command::VOID);
    }
    emit(Command::END_EVAL);
    emit(Command::FUNCTION_RETURN);
}

}  // namespace ink::compiler

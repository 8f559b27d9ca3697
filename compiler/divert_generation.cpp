// Diverts, tunnels and threads: `-> target`, `-> t ->`, `-> t -> u`,
// `->->`, `->-> u`, `<- thread`, with their arguments. A divert to a stitch
// or label of another knot goes through that knot's start (knot_entry.cpp).

#include "compiler/code_generator.h"
#include "compiler/content_rules.h"
#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

void code_generator::emit_divert(const divert_chain& chain, position where) {
    if (_scope.function) {
        _sources.error(where, "a function cannot divert: it returns to where it was called");
        return;
    }
    if (chain.tunnel_return) {
        emit_tunnel_return(chain);
        return;
    }
    if (chain.steps.empty()) {
        _sources.error(where, "expected a divert target after '->'");
        return;
    }
    for (std::size_t k = 0; k < chain.steps.size(); ++k) {
        emit_divert_step(chain.steps[k], chain.ends_with_tunnel || k + 1 < chain.steps.size());
    }
}

// `->->`, or `->-> target`: return from the tunnel but go on at the target.
// The runtime starts a tunnel to a divert value left on the stack; the second
// return leaves the enclosing tunnel when that target returns.
void code_generator::emit_tunnel_return(const divert_chain& chain) {
    if (chain.steps.empty()) {
        emit(Command::TUNNEL_RETURN);
        return;
    }
    // The target's arguments stay on the evaluation stack across the return,
    // for the target to take as its parameters.
    const divert_step& step = chain.steps.front();
    if (is_temp(step.path) || is_global(step.path)) {
        emit_arguments(step.arguments(), nullptr, step.path, step.where);
        const bool shared = prepare_variable_entry(step.path);
        emit(Command::START_EVAL);
        if (shared) {
            emit(Command::DIVERT_VAL, _variable_entry);
        } else {
            emit(Command::PUSH_VARIABLE_VALUE, name_hash(step.path));
        }
        emit(Command::END_EVAL);
    } else if (const target_info* t = resolve_target(step.path, step.where, true)) {
        emit_arguments(step.arguments(), parameters_of(*t), step.path, step.where);
        // Like any divert, a stitch or label of another knot is reached
        // through that knot's start, which counts the knot.
        label destination = prepare_entry(*t);
        emit(Command::START_EVAL);
        emit(Command::DIVERT_VAL, destination);
        emit(Command::END_EVAL);
    }
    emit(Command::TUNNEL_RETURN);
    emit(Command::TUNNEL_RETURN);
}

// One step of a chain: a plain divert, or a tunnel call when more follows
// or the chain ends with `->`.
void code_generator::emit_divert_step(const divert_step& step, bool tunnel) {
    at(step.where);
    if (step.path == "DONE" || step.path == "END") {
        if (tunnel) {
            _sources.error(step.where, "'" + std::string(step.path) + "' cannot be called as a tunnel");
        } else if (step.path == "DONE") {
            implied_done();
        } else {
            emit(Command::END);
        }
        return;
    }
    if (is_variable_path(step.path)) {
        emit_through_variable(step, tunnel ? Command::TUNNEL : Command::DIVERT);
        return;
    }
    const target_info* target = resolve_target(step.path, step.where, true);
    if (!target) return;
    emit_arguments(step.arguments(), parameters_of(*target), step.path, step.where);
    note_position(step.where);
    emit_enter(*target, tunnel ? Command::TUNNEL : Command::DIVERT);
}

// A divert, tunnel or thread to where a variable points, with its arguments
// (by value: the target is known only at run time).
void code_generator::emit_through_variable(const divert_step& step, Command command) {
    emit_arguments(step.arguments(), nullptr, step.path, step.where);
    const bool shared = prepare_variable_entry(step.path);
    std::string_view variable = step.path;
    if (command == Command::THREAD && !shared && is_temp(step.path)) {
        emit(Command::START_EVAL);
        emit(Command::PUSH_VARIABLE_VALUE, name_hash(step.path));
        emit(Command::END_EVAL);
        emit(Command::SET_VARIABLE, name_hash(hidden::thread_target));
        variable = hidden::thread_target;
        _uses_thread_target = true;
    }
    // The entering divert must directly follow `thread`.
    if (command == Command::THREAD) emit(Command::THREAD);
    if (shared) {
        emit(command == Command::TUNNEL ? Command::TUNNEL : Command::DIVERT, _variable_entry);
    } else if (command == Command::TUNNEL) {
        emit(Command::TUNNEL, name_hash(variable), bits(CommandFlag::TUNNEL_TO_VARIABLE));
    } else {
        emit(Command::DIVERT_TO_VARIABLE, name_hash(variable));
    }
}

// The parameters a divert, tunnel or thread must give arguments for; a label
// takes none (and is given none).
const std::vector<parameter>* code_generator::parameters_of(const target_info& target) {
    return target.what == target_info::type::label ? nullptr : &target.owner->parameters;
}

void code_generator::emit_thread(const divert_step& step, position where) {
    if (_scope.function) {
        _sources.error(where, "a function cannot start a thread");
        return;
    }
    if (is_variable_path(step.path)) {
        emit_through_variable(step, Command::THREAD);
        return;
    }
    const target_info* target = resolve_target(step.path, step.where, true);
    if (!target) return;
    emit_arguments(step.arguments(), parameters_of(*target), step.path, step.where);
    note_position(step.where);
    emit_enter(*target, Command::THREAD);
}

// Enters a knot, stitch or label with a divert, tunnel or thread entry.
void code_generator::emit_enter(const target_info& target, Command command) {
    label destination = prepare_entry(target);
    if (command == Command::THREAD) {
        // The entering divert must directly follow `thread`: the thread returns
        // to the instruction after it.
        emit(Command::THREAD);
        emit(Command::DIVERT, destination);
    } else {
        emit(command, destination);
    }
}

// The target of pieces that are only a plain divert (no arguments, no
// tunnel, no variable) to a stitch, gather or choice that a conditional jump
// can reach directly: not a knot (entering one must be unconditional for its
// tags), and nothing that needs the way through a knot's start.
const target_info* code_generator::plain_jump(const std::vector<piece>& pieces) const {
    const divert_piece* only = nullptr;
    for (const piece& p : pieces) {
        if (is_blank_piece(p)) continue;
        if (only || !p.is<divert_piece>()) return nullptr;
        only = p.as<divert_piece>();
    }
    if (!only || _scope.function) return nullptr;
    const divert_chain& chain = only->chain;
    if (chain.tunnel_return || chain.ends_with_tunnel || chain.steps.size() != 1) return nullptr;
    const divert_step& step = chain.steps.front();
    if (!step.arguments().empty() || step.path == "DONE" || step.path == "END") return nullptr;
    if (is_variable_path(step.path)) return nullptr;
    const target_info* target = resolve_target(step.path, step.where, false);
    if (!target || target->what == target_info::type::knot || target->knot != _scope.knot) return nullptr;
    if (target->what == target_info::type::label && target->owner->kind == flow_kind::stitch &&
        target->owner != _scope.stitch) {
        return nullptr;
    }
    if (target->what == target_info::type::stitch && !target->owner->parameters.empty()) return nullptr;
    return target;
}

void code_generator::emit_arguments(const std::vector<expression_ptr>& arguments,
                                    const std::vector<parameter>* parameters, std::string_view callee,
                                    position where) {
    if (parameters && arguments.size() != parameters->size()) {
        _sources.error(where, "'" + std::string(callee) + "' takes " + std::to_string(parameters->size()) + " argument" +
                                  (parameters->size() == 1 ? "" : "s") + ", not " + std::to_string(arguments.size()));
        return;
    }
    if (arguments.empty()) return;
    emit(Command::START_EVAL);
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        emit_argument(*arguments[k], parameters ? &(*parameters)[k] : nullptr);
    }
    emit(Command::END_EVAL);
}

// One argument of a call, a divert or a thread: its value, or for a `ref`
// parameter a pointer to the variable. False (reported) when a `ref`
// parameter is given something other than a variable.
bool code_generator::emit_argument(const expression& argument, const parameter* parameter) {
    if (!parameter || !parameter->by_reference) {
        emit_expression(argument);
        return true;
    }
    const auto* variable = argument.as<name_reference>();
    if (!variable || !_symbols.is_variable(variable->name, _scope)) {
        _sources.error(argument.where, "the argument for 'ref " + std::string(parameter->name) + "' must be a variable");
        return false;
    }
    // The flag is the reference's frame plus one: 1 for a global, 0 for a
    // temporary of the calling frame.
    const std::uint8_t frame = is_temp(variable->name) ? 0 : 1;
    emit(Command::VALUE_POINTER, name_hash(variable->name), frame);
    return true;
}

}  // namespace ink::compiler

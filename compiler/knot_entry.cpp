// Knot entry: how a divert reaches a stitch or label inside another knot.
//
// Why: ink counts a knot's visit (and a stitch's) whenever flow enters it,
// also when a divert goes straight to one of its stitches or labels. The
// runtime counts a container only when flow passes its start, and knots are
// counted at their start only, so a jump into the middle of a knot would
// leave the knot uncounted (and a label inside a stitch would leave the
// stitch uncounted).
//
// How: a knot that has stitches or labels ("dispatches") begins with a
// check of the hidden flag "$enter". A divert from outside the knot to
// something inside it sets "$enter", leaves its real target as a divert
// value in "$target", and diverts to the knot's start. The start, seeing the
// flag, jumps to the knot's forward code at its end, which clears the flag
// and diverts to "$target": the knot was entered at its start, so it is
// counted, and flow arrives where the author pointed. A stitch with labels
// does the same with "$enter_stitch" and "$stitch_target". A divert from
// inside the same knot (or stitch) jumps directly.
//
// Diverts through variables know their target only at run time. They leave
// the target and the knot and stitch they come from in "$via", "$via_knot"
// and "$via_stitch" and go to one shared piece of code, laid out after the
// global declarations, that compares the target with every stitch and label
// the story takes as a divert value and enters a match as a written divert
// would. The hidden variables are set once in the "global decl" container.

#include "compiler/code_generator.h"
#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

// Sets the hidden variables through which a knot's (and a stitch's) start
// forwards to a stitch or label inside it, when the target is reached from
// outside, and gives the place to go to: the knot's start, so that ink's
// count of the knot (and of the stitch) goes up, or the target itself.
label code_generator::prepare_entry(const target_info& given) {
    const target_info* effective = &given;
    target_info stitch_target;
    if (given.what == target_info::type::label && given.owner->kind == flow_kind::stitch &&
        given.owner != _scope.stitch) {
        emit_entry_request(hidden::enter_stitch_flag, hidden::enter_stitch_target, given.node);
        stitch_target = target_info{target_info::type::stitch, given.knot, given.owner, given.owner, given.where};
        effective = &stitch_target;
    }
    const target_info& target = *effective;
    if (target.what != target_info::type::knot && target.knot && target.knot != _scope.knot) {
        emit_entry_request(hidden::enter_flag, hidden::enter_target, target.node);
        return label_for(target.knot);
    }
    return label_for(target.node);
}

void code_generator::emit_entry_request(std::string_view flag, std::string_view target_variable, const void* node) {
    emit_set_flag(flag, true);
    emit(Command::START_EVAL);
    emit(Command::DIVERT_VAL, label_for(node));
    emit(Command::END_EVAL);
    emit(Command::SET_VARIABLE, name_hash(target_variable));
}

void code_generator::emit_jump_if_equal(std::string_view variable, const void* node, label destination) {
    emit(Command::START_EVAL);
    emit(Command::PUSH_VARIABLE_VALUE, name_hash(variable));
    emit(Command::DIVERT_VAL, label_for(node));
    emit(Command::IS_EQUAL);
    emit(Command::END_EVAL);
    emit(Command::DIVERT, destination, divert_if_true);
}

void code_generator::emit_set_flag(std::string_view flag, bool value) {
    emit(Command::START_EVAL);
    emit(Command::BOOL, value ? 1u : 0u);
    emit(Command::END_EVAL);
    emit(Command::SET_VARIABLE, name_hash(flag));
}

void code_generator::emit_jump_if_set(std::string_view flag, label destination) {
    emit(Command::START_EVAL);
    emit(Command::PUSH_VARIABLE_VALUE, name_hash(flag));
    emit(Command::END_EVAL);
    emit(Command::DIVERT, destination, divert_if_true);
}

// The end of a knot or stitch that forwards an entry from outside: clear the
// flag that sent flow here and go on at the target left for it.
void code_generator::emit_forward(label here, std::string_view flag, std::string_view target_variable) {
    place(here);
    emit_set_flag(flag, false);
    emit(Command::DIVERT_TO_VARIABLE, name_hash(target_variable));
}

// A divert through a variable learns its target only at run time. When that
// may be a stitch or label of a knot, it goes through one shared piece of
// code (emit_variable_entry) that enters the target as a written divert
// would, counting the knot and stitch when they are entered from outside.
// Leaves the target and the current knot and stitch for that code; returns
// false when the story has no such targets and the plain divert will do.
bool code_generator::prepare_variable_entry(std::string_view variable) {
    if (!_symbols.uses_dispatch()) return false;
    if (!_uses_variable_entry) {
        _uses_variable_entry = true;
        _variable_entry = _w.make_label();
    }
    auto store = [&](std::string_view hidden, label value) {
        emit(Command::START_EVAL);
        emit(Command::DIVERT_VAL, value);
        emit(Command::END_EVAL);
        emit(Command::SET_VARIABLE, name_hash(hidden));
    };
    emit(Command::START_EVAL);
    emit(Command::PUSH_VARIABLE_VALUE, name_hash(variable));
    emit(Command::END_EVAL);
    emit(Command::SET_VARIABLE, name_hash(hidden::via_target));
    // Outside any knot or stitch: a place that no target's knot or stitch equals.
    store(hidden::via_knot, _scope.knot ? label_for(_scope.knot) : _variable_entry);
    store(hidden::via_stitch, _scope.stitch ? label_for(_scope.stitch) : _variable_entry);
    return true;
}

// The shared way in for diverts through variables: the target is compared
// with every stitch and label that the story takes as a divert value; one
// that matches is entered through its knot (and stitch) unless the divert
// came from inside it; anything else is gone to directly.
void code_generator::emit_variable_entry() {
    if (!_uses_variable_entry) return;
    _scope = scope{};
    begin(nullptr, "", plain_container, "variable divert");
    place(_variable_entry);
    std::vector<label> matches;
    for (const target_info* target : _stored_entries) {
        matches.push_back(_w.make_label());
        emit_jump_if_equal(hidden::via_target, target->node, matches.back());
    }
    emit(Command::DIVERT_TO_VARIABLE, name_hash(hidden::via_target));
    for (std::size_t k = 0; k < _stored_entries.size(); ++k) {
        place(matches[k]);
        emit_stored_entry(*_stored_entries[k]);
    }
    _w.end_container();
}

void code_generator::emit_stored_entry(const target_info& target) {
    const flow* stitch =
        target.what == target_info::type::label && target.owner->kind == flow_kind::stitch ? target.owner : nullptr;
    label within_stitch = _w.make_label();
    const void* through = target.node;  // what the knot's start forwards to
    if (stitch) {
        emit_jump_if_equal(hidden::via_stitch, stitch, within_stitch);
        emit_entry_request(hidden::enter_stitch_flag, hidden::enter_stitch_target, target.node);
        through = stitch;
    }
    if (target.knot) {  // a stitch of the top-level content has no knot to enter
        label within_knot = _w.make_label();
        emit_jump_if_equal(hidden::via_knot, target.knot, within_knot);
        emit_entry_request(hidden::enter_flag, hidden::enter_target, through);
        emit(Command::DIVERT, label_for(target.knot));
        place(within_knot);
    }
    emit(Command::DIVERT, label_for(through));
    if (stitch) {
        place(within_stitch);
        emit(Command::DIVERT, label_for(target.node));
    }
}

// A stitch or label of a knot taken as a divert value may be the target of a
// divert through a variable: the shared entry code must know it.
void code_generator::note_stored_entry(const target_info& target) {
    if (target.what == target_info::type::knot) return;
    // Of the top-level content, only a label in one of its stitches has a way in.
    if (!target.knot && !(target.what == target_info::type::label && target.owner->kind == flow_kind::stitch)) return;
    if (_stored_entry_nodes.insert(target.node).second) _stored_entries.push_back(&target);
}

}  // namespace ink::compiler

// Flows: the root's weave, each knot with its stitches, each function, and
// the "global decl" container that sets the globals once.
//
// Layout: the root container (no flags) holds the top-level weave, the
// implied done and the stitches of the top-level content (named "stitch");
// each knot (counted at its start, marked as a knot, named "knot") holds its
// stitches (named "knot.stitch"); a stitch counts when entered from outside;
// each function is an unnamed counted container.

#include <algorithm>

#include "compiler/code_generator.h"
#include "compiler/content_rules.h"
#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

void code_generator::emit_root() {
    _scope = scope{};
    _scope.root = &_story.root;
    // Top-level content that runs out ends the story as quietly as `-> DONE`.
    // That is the whole story when there are no knots, but seldom what an
    // author meant once there are; a story with no top-level content at all
    // is started at a knot by its host.
    loose_end after;
    if (first_knot(_story) && has_own_content(_story.root)) after.what = loose_end::kind::done_with_warning;
    emit_own_content(_story.root, after);
    for (const auto& stitch : _story.root.stitches) emit_stitch(_story.root, *stitch);
    // Laid out: its nodes may go with the blocks the first knots release.
    item_list().swap(_story.root.items);
    for (auto& stitch : _story.root.stitches) item_list().swap(stitch->items);
    _scope.stitch = nullptr;
}

void code_generator::emit_parameters(const flow& f) {
    // Arguments were pushed in order, so the last one is on top.
    for (auto p = f.parameters.rbegin(); p != f.parameters.rend(); ++p) {
        emit(Command::DEFINE_TEMP, name_hash(p->name));
    }
}

void code_generator::emit_knot(const flow& knot) {
    _scope = scope{};
    _scope.knot = &knot;
    at(knot.where);
    begin(&knot, knot.name, knot_flags, std::string(knot.name));
    const bool dispatching = _symbols.dispatches(&knot);
    label dispatch = _w.make_label();
    if (dispatching) {
        // Reaching a stitch or label from outside the knot goes through here, so
        // that the knot's visit is counted too.
        emit_jump_if_set(hidden::enter_flag, dispatch);
    }
    emit_parameters(knot);
    emit_own_content(knot, loose_end{loose_end::kind::done_with_warning, {}});
    for (const auto& stitch : knot.stitches) emit_stitch(knot, *stitch);
    _scope.stitch = nullptr;
    if (dispatching) emit_forward(dispatch, hidden::enter_flag, hidden::enter_target);
    _w.end_container();
}

// The weave of a knot or of the top-level content, before its stitches.
void code_generator::emit_own_content(const flow& f, loose_end after) {
    if (!has_own_content(f) && !f.stitches.empty()) {
        // ink enters the first stitch of a knot that has no content of its
        // own; a story whose top-level content is only stitches starts likewise.
        for (const item& it : f.items) {
            if (const auto* text = it.as<text_line>()) emit_pieces(text->pieces);
        }
        emit(Command::DIVERT, label_for(f.stitches.front().get()));
        return;
    }
    weave_level level = build_weave(f.items, _sources, false);
    emit_level(level, after, &f);
}

// A stitch of a knot, or of the top-level content (named by its own name).
void code_generator::emit_stitch(const flow& parent, const flow& stitch) {
    _scope.stitch = &stitch;
    at(stitch.where);
    const std::string path = parent.kind == flow_kind::root ? std::string(stitch.name)
                                                            : std::string(parent.name) + "." + std::string(stitch.name);
    begin(&stitch, path, stitch_flags, path);
    const bool dispatching = _symbols.dispatches(&stitch);
    label dispatch = _w.make_label();
    if (dispatching) emit_jump_if_set(hidden::enter_stitch_flag, dispatch);
    emit_parameters(stitch);
    weave_level level = build_weave(stitch.items, _sources, false);
    emit_level(level, loose_end{loose_end::kind::done_with_warning, {}}, &stitch);
    if (dispatching) emit_forward(dispatch, hidden::enter_stitch_flag, hidden::enter_stitch_target);
    _w.end_container();
}

void code_generator::emit_function(const flow& function) {
    _scope = scope{};
    _scope.function = &function;
    at(function.where);
    begin(&function, "", counted_flags, "function " + std::string(function.name));
    emit_parameters(function);
    weave_level level = build_weave(function.items, _sources, false);
    emit_level(level, loose_end{loose_end::kind::function_return, {}}, &function);
    _w.end_container();
}

namespace {

// A global's initial value is set before the story starts, so it must be
// known without running anything.
bool is_constant_value(const expression& e, const symbols& table) {
    return visit_node(overloaded{
                          [](const integer_literal&) { return true; },
                          [](const float_literal&) { return true; },
                          [](const boolean_literal&) { return true; },
                          [](const divert_target_literal&) { return true; },
                          [](const list_literal&) { return true; },
                          [](const string_literal& n) { return !n.has_logic(); },
                          [&](const name_reference& n) {
                              return table.find_constant(n.name) || table.is_item_name(n.name) ||
                                     n.name.find('.') != std::string::npos;
                          },
                          // `not`, `!` and `-` over constants (parentheses leave no node of
                          // their own) are worked out as the declarations run; `-` of
                          // something that is not a number is reported where it is emitted.
                          [&](const unary_expression& n) { return is_constant_value(*n.operand, table); },
                          [](const auto&) { return false; },
                      },
                      e.node);
}

}  // namespace

void code_generator::emit_constant_value(const expression& e, std::string_view variable) {
    if (is_constant_value(e, _symbols)) {
        emit_expression(e);
        return;
    }
    _sources.error(e.where, "the initial value of '" + std::string(variable) +
                                "' must be a constant (a number, a plain string, true/false, a divert target, a list "
                                "value or a CONST): it is set before the story starts");
}

void code_generator::emit_global_declarations() {
    bool any = _symbols.uses_dispatch() || !_story.lists.empty() || _uses_thread_target;
    for (const variable_declaration& v : _story.variables) any = any || !v.constant;
    if (!any) return;
    _scope = scope{};
    begin(nullptr, "global decl", plain_container, "global decl");
    emit(Command::START_EVAL);
    for (const variable_declaration& v : _story.variables) {
        if (v.constant || !v.value) continue;
        at(v.where);
        emit_constant_value(*v.value, v.name);
        emit(Command::SET_VARIABLE, name_hash(v.name));
    }
    emit_list_initial_values();
    emit_hidden_initial_values();
    emit(Command::END_EVAL);
    emit(Command::END);
    _w.end_container();
}

void code_generator::emit_list_initial_values() {
    for (const list_declaration& list : _story.lists) {
        if (!_symbols.is_defined_list(list.name)) continue;
        std::vector<flag_word> words;
        for (const list_item_declaration& item : list.items) {
            if (item.initially_set) words.push_back(_w.flag(list.name, item.name));
        }
        if (words.empty()) words.push_back(_w.empty_of(list.name));
        at(list.where);
        emit(Command::LIST, static_cast<std::uint32_t>(list_instance(words)));
        emit(Command::SET_VARIABLE, name_hash(list.name));
    }
}

void code_generator::emit_hidden_initial_values() {
    if (_uses_variable_entry) {
        for (std::string_view name : {hidden::via_target, hidden::via_knot, hidden::via_stitch}) {
            emit(Command::INT, 0u);
            emit(Command::SET_VARIABLE, name_hash(name));
        }
    }
    if (_uses_thread_target) {
        emit(Command::INT, 0u);
        emit(Command::SET_VARIABLE, name_hash(hidden::thread_target));
    }
    if (!_symbols.uses_dispatch()) return;
    emit(Command::BOOL, 0u);
    emit(Command::SET_VARIABLE, name_hash(hidden::enter_flag));
    emit(Command::INT, 0u);
    emit(Command::SET_VARIABLE, name_hash(hidden::enter_target));
    emit(Command::BOOL, 0u);
    emit(Command::SET_VARIABLE, name_hash(hidden::enter_stitch_flag));
    emit(Command::INT, 0u);
    emit(Command::SET_VARIABLE, name_hash(hidden::enter_stitch_target));
}

}  // namespace ink::compiler

/*
 * Collects uses of flows and variables in one pass over the syntax tree, then subtracts them from
 * the declarations to leave the unused ones. `run` sets `_scope` before each flow is walked, and
 * the walkers descend from items to pieces, diverts and expressions until a name ends up in
 * `_used`, `_read_globals` or `_read_temps`. Those sets are compared with the declarations only
 * after the whole walk, so a use may stand before or after what it names. Findings wait in
 * `_warnings` until `report` passes them on.
 */
#include "compiler/reference_check.h"

#include <algorithm>
#include <tuple>

#include "compiler/content_rules.h"

namespace ink::compiler {

using namespace syntax;

void reference_check::run() {
    _scope = scope{};
    _scope.root = &_story.root;
    // Initial values are walked in the top-level scope, so `VAR a = -> k` already counts as a use
    // of `k`. Constants are in this list too, which is how names inside their values get counted.
    for (const variable_declaration& v : _story.variables) {
        if (v.value) walk_expression(*v.value);
    }
    walk_flow(_story.root);
    for (const auto& stitch : _story.root.stitches) {
        _scope.stitch = stitch.get();
        walk_flow(*stitch);
    }
    // With neither content nor stitches at the top level, the first knot goes straight into
    // `_used`, as no divert need name it. `first_knot` may give null, when there is nothing to
    // mark.
    if (!has_own_content(_story.root) && _story.root.stitches.empty()) {
        if (const flow* start = first_knot(_story)) _used.insert(start);
    }
    for (const auto& knot : _story.knots) {
        // A fresh scope drops the stitch left over from the previous knot or the top level. Kept,
        // it would make `use` take this knot's references to that stitch for the stitch's own and
        // ignore them.
        _scope = scope{};
        if (knot->kind == flow_kind::function) {
            _scope.function = knot.get();
            walk_flow(*knot);
            continue;
        }
        _scope.knot = knot.get();
        walk_flow(*knot);
        // `_scope.knot` stays set while the stitches are walked, so a stitch that diverts back to
        // its own knot does not make that knot used.
        for (const auto& stitch : knot->stitches) {
            _scope.stitch = stitch.get();
            walk_flow(*stitch);
        }
    }
    find_unused_flows();
    find_unread_variables();
}

void reference_check::report() {
    std::stable_sort(_warnings.begin(), _warnings.end(), [](const auto& a, const auto& b) {
        // By value: the fields of a position are bit-fields.
        return std::make_tuple(a.first.file, a.first.line, a.first.column) <
               std::make_tuple(b.first.file, b.first.line, b.first.column);
    });
    for (auto& [where, message] : _warnings) _sources.warning(where, std::move(message));
    _warnings.clear();
}

void reference_check::warn(position where, std::string message) {
    _warnings.emplace_back(where, std::move(message));
}

void reference_check::walk_flow(const flow& flow) {
    walk_items(flow.items);
}

void reference_check::walk_items(const item_list& items) {
    for (const item& it : items) walk_item(it);
}

void reference_check::walk_item(const item& it) {
    if (const auto* text = it.as<text_line>()) {
        walk_pieces(text->pieces);
    } else if (const auto* logic = it.as<logic_statement>()) {
        if (logic->kind == logic_kind::temp_declaration) {
            // The owner is part of the key, so an `x` in one knot and an `x` in another are
            // tracked apart.
            _temps.push_back({{_symbols.temp_owner(logic->target, _scope), logic->target}, logic->target_where});
        }
        // The target of an assignment is not walked, only the value: `~ x = y` reads `y` alone,
        // while `~ x = x + 1` does read `x`.
        if (logic->value) walk_expression(*logic->value);
    } else if (const auto* c = it.as<choice>()) {
        walk_choice(*c);
    } else if (const auto* block = it.as<conditional_block>()) {
        if (block->subject) walk_expression(*block->subject);
        for (const branch& b : block->branches) {
            if (b.condition) walk_expression(*b.condition);
            walk_items(b.items);
        }
    } else if (const auto* alternatives = it.as<alternative_block>()) {
        for (const branch& b : alternatives->branches) walk_items(b.items);
    } else if (const auto* thread = it.as<thread_start>()) {
        walk_divert(thread->target);
    }
}

void reference_check::walk_choice(const choice& choice) {
    for (const expression_ptr& condition : choice.conditions) walk_expression(*condition);
    for (const std::vector<piece>* part :
         {&choice.start, &choice.choice_only, &choice.output, &choice.start_tags, &choice.menu_tags}) {
        walk_pieces(*part);
    }
}

void reference_check::walk_pieces(const std::vector<piece>& pieces) {
    for (const piece& p : pieces) {
        // The last, generic handler accepts whatever kind has no handler of its own. A new kind of
        // piece that holds expressions or diverts therefore compiles without one, and the names in
        // it go uncounted until it is added here. The same goes for `walk_expression`.
        visit_node(overloaded{
                       [&](const value_piece& v) { walk_expression(*v.value); },
                       [&](const conditional_piece& c) {
                           walk_expression(*c.condition);
                           for (const std::vector<piece>& branch : c.branches) walk_pieces(branch);
                       },
                       [&](const alternative_piece& a) {
                           for (const std::vector<piece>& element : a.elements) walk_pieces(element);
                       },
                       [&](const divert_piece& d) {
                           for (const divert_step& step : d.chain.steps) walk_divert(step);
                       },
                       [&](const thread_piece& t) {
                           for (const divert_step& step : t.target) walk_divert(step);
                       },
                       [&](const tag_piece& t) { walk_pieces(t.content); },
                       [](const auto&) {},  // text and glue name nothing
                   },
                   p.node);
    }
}

void reference_check::walk_divert(const divert_step& step) {
    // Arguments come before the early return, so the names in them count whatever the path turns
    // out to be.
    for (const expression_ptr& argument : step.arguments()) walk_expression(*argument);
    if (step.path == "DONE" || step.path == "END") return;
    // A variable wins over a flow of the same name: `-> x` with a variable `x` in scope reads the
    // variable and leaves a knot `x` unmarked.
    if (!read_if_variable(step.path)) refer_to(step.path, step.where);
}

void reference_check::walk_expression(const expression& e) {
    visit_node(overloaded{
                   [&](const name_reference& n) { walk_name(n.name, e.where); },
                   [&](const divert_target_literal& n) {
                       // `-> f` of a function is a value to call it through.
                       if (const flow* function = _symbols.find_function(n.path)) {
                           use(function);
                       } else {
                           refer_to(n.path, e.where);
                       }
                   },
                   [&](const call_expression& n) {
                       // As code generation takes a call: a function, an
                       // external, else a call through the variable, which reads it.
                       if (const flow* function = _symbols.find_function(n.name)) {
                           use(function);
                       } else if (!_symbols.find_external(n.name)) {
                           read_if_variable(n.name);
                       }
                       for (const expression_ptr& argument : n.arguments) walk_expression(*argument);
                   },
                   [&](const string_literal& n) { walk_pieces(n.text); },
                   [&](const unary_expression& n) { walk_expression(*n.operand); },
                   [&](const binary_expression& n) {
                       walk_expression(*n.left);
                       walk_expression(*n.right);
                   },
                   [](const auto&) {},
               },
               e.node);
}

// The same order of meanings as code generation gives a name: a temporary,
// a global, a constant, a list item, then a knot, stitch or label whose
// visit count is read.
void reference_check::walk_name(std::string_view name, position where) {
    if (read_if_variable(name)) return;
    const bool plain = name.find('.') == std::string::npos;
    if (plain && _symbols.find_constant(name)) return;  // its value is walked where it is declared
    if (_symbols.find_item(name, where, false)) return;
    refer_to(name, where);
}

// Records the read when `name` is a variable seen from the current scope.
bool reference_check::read_if_variable(std::string_view name) {
    if (name.find('.') != std::string::npos) return false;
    // A temporary hides a global of the same name. With `VAR x` and a temporary `x` in knot `k`,
    // `{x}` inside `k` records the pair of `k` and `x`, and the global stays unread unless
    // something else reads it.
    if (const flow* owner = _symbols.temp_owner(name, _scope)) {
        _read_temps.emplace(owner, name);
        return true;
    }
    if (!_symbols.is_global(name)) return false;
    _read_globals.insert(name);
    return true;
}

void reference_check::refer_to(std::string_view path, position where) {
    const target_info* target = _symbols.resolve_target(path, _scope, where, false);
    if (!target) return;
    // Entering a stitch or a label also uses the knot around it. Without this, `find_unused_flows`
    // would report the knot and never get to its stitches.
    use(target->knot);
    if (target->owner && target->owner->kind == flow_kind::stitch) use(target->owner);
}

void reference_check::use(const flow* flow) {
    // Recursion and self-loops end here, as does a null flow. What counts is a reference from
    // elsewhere, not a path from the start: two knots that divert only to each other are both
    // used.
    if (!flow || flow == _scope.knot || flow == _scope.stitch || flow == _scope.function) return;
    _used.insert(flow);
}

void reference_check::find_unused_flows() {
    find_unused_stitches(_story.root, "");
    for (const auto& knot : _story.knots) {
        if (knot->kind == flow_kind::function) {
            if (!_used.contains(knot.get()))
                warn(knot->where, "the function '" + std::string(knot->name) + "' is never used: nothing calls it");
            continue;
        }
        if (!_used.contains(knot.get())) {
            // Its stitches cannot be reached either; one warning says it all.
            warn(knot->where,
                 "the knot '" + std::string(knot->name) + "' is never used: nothing diverts to it, threads into it or refers to it");
            continue;
        }
        find_unused_stitches(*knot, std::string(knot->name) + ".");
    }
}

// The stitches of a knot, or of the top-level content (`prefix` empty).
void reference_check::find_unused_stitches(const flow& parent, const std::string& prefix) {
    const bool own_content = has_own_content(parent);
    for (const auto& stitch : parent.stitches) {
        // For a knot without content and with stitches `a` and `b`, `a` is skipped and `b` still
        // needs a reference. Once the knot has content of its own, `a` needs one too.
        const bool entered_with_parent = !own_content && stitch == parent.stitches.front();
        if (entered_with_parent || _used.contains(stitch.get())) continue;
        warn(stitch->where, "the stitch '" + prefix + std::string(stitch->name) +
                                "' is never used: nothing diverts to it, threads into it or refers to it");
    }
}

void reference_check::find_unread_variables() {
    for (const variable_declaration& v : _story.variables) {
        if (v.constant || _read_globals.count(v.name)) continue;
        warn(v.where, "the variable '" + std::string(v.name) + "' is assigned but never read");
    }
    std::unordered_set<temp_key, temp_key_hash> reported;
    for (const temp_declaration& temp : _temps) {
        // One warning per temporary, at its first declaration: `~ temp x` in two branches of the
        // same flow shares a key, so the second insert fails and is skipped.
        if (_read_temps.count(temp.key) || !reported.insert(temp.key).second) continue;
        warn(temp.where, "the temporary variable '" + std::string(temp.key.second) + "' is assigned but never read");
    }
}

}  // namespace ink::compiler

#include "compiler/symbols.h"

#include <algorithm>

#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

void symbols::declare() {
    declare_lists();
    declare_variables();
    declare_flows();
    check_name_hashes();
}

void symbols::declare_lists() {
    for (const list_declaration& list : _story.lists) {
        if (!_list_names.insert(list.name).second) {
            _sources.error(list.where, "a list named '" + list.name + "' is already defined");
            continue;
        }
        // The name is known even when no item is valid, so that its uses raise
        // no further errors; only a list with items is written to the story.
        _global_kinds[list.name] = value_kind::list;
        std::vector<list_flag_definition> flags;
        std::set<std::string> seen;
        for (const list_item_declaration& item : list.items) {
            if (!seen.insert(item.name).second) {
                _sources.error(item.where, "the list '" + list.name + "' already has an item '" + item.name + "'");
                continue;
            }
            if (item.value < -32768 || item.value > 32767) {
                _sources.error(item.where, "a list item's value must lie between -32768 and 32767");
                continue;
            }
            flags.push_back({item.name, static_cast<std::int16_t>(item.value)});
            _items[item.name].push_back({list.name, item.name});
        }
        if (flags.empty()) continue;
        // The story file keeps a list's items in order of value; ink orders them
        // by value too, whatever order they were written in.
        std::stable_sort(flags.begin(), flags.end(), [](const list_flag_definition& a, const list_flag_definition& b) {
            return a.value < b.value;
        });
        bool distinct = true;
        for (std::size_t k = 1; k < flags.size(); ++k) {
            if (flags[k].value != flags[k - 1].value) continue;
            _sources.error(list.where, "the items '" + flags[k - 1].name + "' and '" + flags[k].name +
                                           "' of the list '" + list.name + "' both have the value " +
                                           std::to_string(flags[k].value));
            distinct = false;
        }
        if (!distinct) continue;
        _lists.push_back({list.name, std::move(flags)});
        _defined_lists.insert(list.name);
    }
}

namespace {

// The kind of a global's initial value, as far as it shows.
value_kind initial_kind(const expression& value, bool names_an_item) {
    return std::visit(overloaded{
                          [](const integer_literal&) { return value_kind::integer; },
                          [](const float_literal&) { return value_kind::floating; },
                          [](const boolean_literal&) { return value_kind::boolean; },
                          [](const string_literal&) { return value_kind::string; },
                          [](const divert_target_literal&) { return value_kind::divert; },
                          [](const list_literal&) { return value_kind::list; },
                          [&](const name_reference& n) {
                              return names_an_item || n.name.find('.') != std::string::npos ? value_kind::list
                                                                                            : value_kind::unknown;
                          },
                          [](const unary_expression& n) {
                              if (n.op == operator_kind::logical_not) return value_kind::boolean;
                              return initial_kind(*n.operand, false);
                          },
                          [](const auto&) { return value_kind::unknown; },
                      },
                      value.node);
}

}  // namespace

void symbols::declare_variables() {
    for (const variable_declaration& v : _story.variables) {
        if (_global_kinds.count(v.name) || _constants.count(v.name)) {
            _sources.error(v.where, "'" + v.name + "' is already declared");
            continue;
        }
        if (v.constant) {
            _constants[v.name] = &v;
            continue;
        }
        const auto* named = v.value ? v.value->as<name_reference>() : nullptr;
        _global_kinds[v.name] =
            v.value ? initial_kind(*v.value, named && _items.count(std::string(named->name)) != 0) : value_kind::unknown;
    }
    for (const external_declaration& e : _story.externals) _externals[e.name] = &e;
}

void symbols::collect_temps(const item_list& items, std::set<std::string>& temps) {
    for (const item& it : items) {
        const logic_statement* logic = it.as<logic_statement>();
        if (logic && logic->kind == logic_kind::temp_declaration) temps.insert(logic->target);
        for (const branch& b : it.branches()) collect_temps(b.items, temps);
    }
}

void symbols::add_target(const std::string& name, target_info info) {
    auto [place, added] = _targets.emplace(name, info);
    if (!added) {
        const source_file& file = _sources.file(place->second.where.file);
        _sources.error(info.where, "'" + name + "' is already defined at " + file.name + ":" +
                                       std::to_string(place->second.where.line));
    }
}

void symbols::declare_labels(const item_list& items, const flow* knot, const flow* owner, const std::string& prefix) {
    for (const item& it : items) {
        const std::string* label = nullptr;
        position where;
        const choice* c = it.as<choice>();
        const gather* g = it.as<gather>();
        if (c && !c->label.empty()) {
            label = &c->label;
            where = c->label_where;
        } else if (g && !g->label.empty()) {
            label = &g->label;
            where = g->label_where;
        }
        if (label) {
            ++_labels_declared;
            const auto twin = _targets.find(prefix + *label);
            if (twin != _targets.end() && twin->second.what == target_info::type::label) {
                // Labels have unnamed containers, so the second one still
                // compiles; only the name stays with the first.
                const source_file& file = _sources.file(twin->second.where.file);
                _sources.warning(where, "the label '" + *label + "' is already defined at " + file.name + ":" +
                                            std::to_string(twin->second.where.line) +
                                            " in the same scope: diverts to it go to that one");
            } else {
                add_target(prefix + *label, {target_info::type::label, knot, owner, &it, where});
            }
        }
        for (const branch& b : it.branches()) declare_labels(b.items, knot, owner, prefix);
    }
}

void symbols::report_flow_clash(const flow& flow, const syntax::flow& first) {
    _sources.error(flow.where, "a knot or function named '" + flow.name + "' is already defined at " +
                                   _sources.file(first.where.file).name + ":" + std::to_string(first.where.line));
}

void symbols::declare_flows() {
    collect_temps(_story.root.items, _temps[&_story.root]);
    declare_labels(_story.root.items, nullptr, &_story.root, "");
    for (const auto& stitch : _story.root.stitches) {
        if (declare_stitch(*stitch, nullptr, stitch->name)) _uses_dispatch = true;
    }
    for (const auto& knot : _story.knots) {
        std::set<std::string>& temps = _temps[knot.get()];
        for (const parameter& p : knot->parameters) temps.insert(p.name);
        collect_temps(knot->items, temps);
        if (knot->kind == flow_kind::function) {
            auto [place, added] = _functions.emplace(knot->name, knot.get());
            if (!added) {
                report_flow_clash(*knot, *place->second);
            } else if (const target_info* earlier = find_target(knot->name)) {
                report_flow_clash(*knot, *earlier->owner);  // a knot came first
            }
            continue;
        }
        auto function = _functions.find(knot->name);
        if (function != _functions.end()) {
            report_flow_clash(*knot, *function->second);
            continue;
        }
        declare_knot(*knot);
    }
    for (const auto& [name, function] : _functions) {
        if (_global_kinds.count(name) || _constants.count(name)) {
            _sources.error(function->where, "'" + name + "' is both a function and a variable");
        }
    }
}

void symbols::declare_knot(const flow& knot) {
    add_target(knot.name, {target_info::type::knot, &knot, &knot, &knot, knot.where});
    const std::size_t labels_before = _labels_declared;
    declare_labels(knot.items, &knot, &knot, knot.name + ".");
    for (const auto& stitch : knot.stitches) declare_stitch(*stitch, &knot, knot.name + "." + stitch->name);
    // A label that clashed was not added, but the one it clashed with lies in
    // this knot too (its name starts with the knot's).
    if (!knot.stitches.empty() || _labels_declared != labels_before) {
        _dispatching.insert(&knot);
        _uses_dispatch = true;
    }
}

// A stitch of a knot (or, with no knot, of the top-level content) at its
// full path; true when it has labels, so that its start forwards entries.
bool symbols::declare_stitch(const flow& stitch, const flow* knot, const std::string& path) {
    add_target(path, {target_info::type::stitch, knot, &stitch, &stitch, stitch.where});
    std::set<std::string>& stitch_temps = _temps[&stitch];
    for (const parameter& p : stitch.parameters) stitch_temps.insert(p.name);
    collect_temps(stitch.items, stitch_temps);
    std::size_t before = _targets.size();
    declare_labels(stitch.items, knot, &stitch, path + ".");
    if (_targets.size() == before) return false;
    _dispatching.insert(&stitch);
    return true;
}

namespace {

using hash_table = std::unordered_map<std::uint32_t, std::string>;

// Enters `name` into `seen`; false when another name there has its hash.
bool enter_hash(hash_table& seen, const std::string& name, std::string& other) {
    auto [place, added] = seen.emplace(name_hash(name), name);
    if (added || place->second == name) return true;
    other = place->second;
    return false;
}

}  // namespace

// The runtime knows knots, stitches, variables and externals only by their
// 32-bit name hash, so two names with one hash would silently become one.
void symbols::check_name_hashes() {
    auto check = [&](hash_table& seen, const std::string& name, position where) {
        std::string other;
        if (!enter_hash(seen, name, other)) {
            _sources.error(where, "'" + other + "' and '" + name + "' have the same name hash; rename one");
        }
    };
    hash_table table;
    check(table, "global decl", {});
    for (const auto& [name, info] : _targets) {
        if (info.what == target_info::type::label) continue;
        check(table, name, info.where);
        if (name_hash(name) == 0xFFFFFFFFu)
            _sources.error(info.where, "the name '" + name + "' cannot be used: rename it");
    }
    hash_table globals;
    for (std::string_view name : {hidden::return_address, hidden::enter_flag, hidden::enter_target,
                                  hidden::enter_stitch_flag, hidden::enter_stitch_target, hidden::via_target,
                                  hidden::via_knot, hidden::via_stitch, hidden::thread_target}) {
        check(globals, std::string(name), {});
    }
    for (const variable_declaration& v : _story.variables) check(globals, v.name, v.where);
    for (const list_declaration& list : _story.lists) {
        check(globals, list.name, list.where);
        for (const list_item_declaration& item : list.items) check(globals, item.name, item.where);
    }
    check_temp_hashes(globals);
    hash_table externals;
    for (const external_declaration& e : _story.externals) check(externals, e.name, e.where);
}

// Each flow's temporaries share the runtime's name space with the globals
// (and each other), but not with other flows' temporaries: each flow is
// checked against the globals alone, without copying them per flow.
void symbols::check_temp_hashes(const hash_table& globals) {
    for (const auto& [flow, temps] : _temps) {
        hash_table own;
        for (const std::string& temp : temps) {
            const std::uint32_t hash = name_hash(temp);
            auto global = globals.find(hash);
            std::string other;
            const bool clashes = global != globals.end() ? global->second != temp : !enter_hash(own, temp, other);
            if (global != globals.end()) other = global->second;
            if (clashes) {
                _sources.error(flow->where, "'" + other + "' and '" + temp + "' have the same name hash; rename one");
            }
            if (hash == 0 || hash == 0xFFFFFFFFu)
                _sources.error(flow->where, "the name '" + temp + "' cannot be used: rename it");
        }
    }
}

const target_info* symbols::find_target(const std::string& path) const {
    auto it = _targets.find(path);
    return it == _targets.end() ? nullptr : &it->second;
}

// ink's scoping: a name is looked for in the current stitch, then in the
// current knot's own weave and stitches (the top-level content's, outside
// any knot), then among knots and the top-level labels, and last in the
// knot's other stitches, when exactly one of them has a label of that name.
// A dotted name may start with a stitch of the current knot.
const target_info* symbols::resolve_target(const std::string& path, const scope& from, position where,
                                           bool report) const {
    const std::string prefix = from.knot ? from.knot->name + "." : "";
    if (from.stitch) {
        if (const target_info* t = find_target(prefix + from.stitch->name + "." + path)) return t;
    }
    if (from.knot) {
        if (const target_info* t = find_target(prefix + path)) return t;
    } else if (const target_info* t = find_target(path); t && t->what != target_info::type::knot) {
        return t;
    }
    if (const target_info* t = find_target(path)) return t;
    bool ambiguous = false;
    if (const target_info* t = find_sibling_label(path, from, where, report, ambiguous)) return t;
    if (ambiguous) return nullptr;
    if (!report) return nullptr;
    std::string message = "there is no knot, stitch or label named '" + path + "'";
    if (_functions.count(path)) {
        message = "'" + path + "' is a function: call it as '" + path + "()' instead of diverting to it";
    } else {
        std::vector<std::string> names;
        for (const auto& [name, info] : _targets) {
            names.push_back(name);
            if (from.knot && info.knot == from.knot && name.size() > from.knot->name.size() + 1) {
                names.push_back(name.substr(from.knot->name.size() + 1));
            }
        }
        std::string suggestion = nearest_name(path, names);
        if (!suggestion.empty()) message += ": did you mean '" + suggestion + "'?";
    }
    _sources.error(where, message);
    return nullptr;
}

// A plain label name in one of the other stitches of the flow `from` is in:
// real stories divert from one stitch to a gather of a sibling this way.
// Found in more than one stitch, the name is `ambiguous` (reported).
const target_info* symbols::find_sibling_label(const std::string& path, const scope& from, position where, bool report,
                                               bool& ambiguous) const {
    const flow* parent = from.knot ? from.knot : from.root;
    if (!parent || path.find('.') != std::string::npos) return nullptr;
    const std::string prefix = from.knot ? from.knot->name + "." : "";
    std::vector<std::pair<std::string, const target_info*>> found;
    for (const auto& stitch : parent->stitches) {
        if (stitch.get() == from.stitch) continue;
        std::string full = prefix + stitch->name + "." + path;
        const target_info* t = find_target(full);
        if (t && t->what == target_info::type::label) found.emplace_back(full, t);
    }
    if (found.size() == 1) return found.front().second;
    if (found.size() > 1) {
        ambiguous = true;
        if (report) {
            std::string candidates;
            for (std::size_t k = 0; k < found.size(); ++k) {
                candidates += (k == 0 ? "" : k + 1 == found.size() ? " or " : ", ") + ("'" + found[k].first + "'");
            }
            _sources.error(where, "'" + path + "' is ambiguous: it could be " + candidates);
        }
    }
    return nullptr;
}

bool symbols::dispatches(const flow* knot_or_stitch) const {
    return _dispatching.count(knot_or_stitch) != 0;
}

std::vector<std::string> symbols::known_names(const scope& from) const {
    std::vector<std::string> names;
    for (const auto& [name, kind] : _global_kinds) names.push_back(name);
    for (const auto& [name, decl] : _constants) names.push_back(name);
    for (const auto& [name, lists] : _items) names.push_back(name);
    for (const flow* f : {from.root, from.knot, from.stitch, from.function}) {
        if (!f) continue;
        auto it = _temps.find(f);
        if (it != _temps.end()) names.insert(names.end(), it->second.begin(), it->second.end());
    }
    for (const auto& [name, info] : _targets) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

const flow* symbols::temp_owner(const std::string& name, const scope& from) const {
    // Knot temporaries stay visible in the knot's stitches: the runtime keeps
    // them in the same call frame, and authors expect a knot's parameters there.
    for (const flow* f : {from.stitch, from.knot, from.function, from.root}) {
        if (!f) continue;
        auto it = _temps.find(f);
        if (it != _temps.end() && it->second.count(name)) return f;
    }
    // A divert keeps the call frame, so the top-level content's temporaries
    // are still there in the knots it diverts into; real stories read them
    // there. A function has a frame of its own, and a global of the name wins.
    if (from.function || from.root || _global_kinds.count(name)) return nullptr;
    auto top = _temps.find(&_story.root);
    return top != _temps.end() && top->second.count(name) != 0 ? &_story.root : nullptr;
}

const parameter* symbols::find_parameter(const std::string& name, const scope& from) const {
    for (const flow* f : {from.stitch, from.knot, from.function}) {
        if (!f) continue;
        for (const parameter& p : f->parameters) {
            if (p.name == name) return &p;
        }
    }
    return nullptr;
}

const variable_declaration* symbols::find_constant(const std::string& name) const {
    auto it = _constants.find(name);
    return it == _constants.end() ? nullptr : it->second;
}

const flow* symbols::find_function(const std::string& name) const {
    auto it = _functions.find(name);
    return it == _functions.end() ? nullptr : it->second;
}

const external_declaration* symbols::find_external(const std::string& name) const {
    auto it = _externals.find(name);
    return it == _externals.end() ? nullptr : it->second;
}

std::vector<std::string> symbols::function_names() const {
    std::vector<std::string> names;
    for (const auto& [name, f] : _functions) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<list_item_reference> symbols::find_item(const std::string& name, position where, bool report) const {
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        std::string list = name.substr(0, dot);
        std::string item = name.substr(dot + 1);
        if (!_list_names.count(list)) return std::nullopt;
        auto it = _items.find(item);
        if (it != _items.end()) {
            for (const list_item_reference& candidate : it->second) {
                if (candidate.list == list) return candidate;
            }
        }
        if (report) _sources.error(where, "the list '" + list + "' has no item '" + item + "'");
        return std::nullopt;
    }
    auto it = _items.find(name);
    if (it == _items.end()) return std::nullopt;
    if (it->second.size() > 1 && report) {
        std::string lists;
        for (const list_item_reference& candidate : it->second) lists += (lists.empty() ? "" : ", ") + candidate.list;
        _sources.error(where, "'" + name + "' is an item of several lists (" + lists + "): write '" +
                                  it->second.front().list + "." + name + "'");
    }
    return it->second.front();
}

}  // namespace ink::compiler

#include "compiler/symbols.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <unordered_set>

#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

namespace {

// A message from its parts, whether they are strings or views.
std::string message(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (std::string_view part : parts) text += part;
    return text;
}

// "file:line", for a message pointing to an earlier definition.
std::string place_of(const source_set& sources, position where) {
    return message({sources.file(where.file).name, ":", std::to_string(where.line)});
}

}  // namespace

void symbols::declare() {
    declare_lists();
    declare_variables();
    declare_flows();
    check_name_hashes();
}

void symbols::declare_lists() {
    for (const list_declaration& list : _story.lists) {
        if (!_list_names.emplace(list.name).second) {
            _sources.error(list.where, message({"a list named '", list.name, "' is already defined"}));
            continue;
        }
        // The name is known even when no item is valid, so that its uses raise
        // no further errors; only a list with items is written to the story.
        _global_kinds.insert_or_assign(std::string(list.name), value_kind::list);
        std::vector<list_flag_definition> flags;
        std::unordered_set<std::string_view> seen;
        for (const list_item_declaration& item : list.items) {
            if (!seen.insert(item.name).second) {
                _sources.error(item.where,
                               message({"the list '", list.name, "' already has an item '", item.name, "'"}));
                continue;
            }
            if (item.value < -32768 || item.value > 32767) {
                _sources.error(item.where, "a list item's value must lie between -32768 and 32767");
                continue;
            }
            flags.push_back({std::string(item.name), static_cast<std::int16_t>(item.value)});
            _items.try_emplace(std::string(item.name))
                .first->second.push_back({std::string(list.name), std::string(item.name)});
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
            _sources.error(list.where,
                           message({"the items '", flags[k - 1].name, "' and '", flags[k].name, "' of the list '",
                                    list.name, "' both have the value ", std::to_string(flags[k].value)}));
            distinct = false;
        }
        if (!distinct) continue;
        _lists.push_back({std::string(list.name), std::move(flags)});
        _defined_lists.emplace(list.name);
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
        if (_global_kinds.contains(v.name) || _constants.contains(v.name)) {
            _sources.error(v.where, message({"'", v.name, "' is already declared"}));
            continue;
        }
        if (v.constant) {
            _constants.emplace(v.name, &v);
            continue;
        }
        const auto* named = v.value ? v.value->as<name_reference>() : nullptr;
        _global_kinds.emplace(
            v.name, v.value ? initial_kind(*v.value, named && _items.contains(named->name)) : value_kind::unknown);
    }
    // Declared twice, an external is the later declaration.
    for (const external_declaration& e : _story.externals) _externals.insert_or_assign(std::string(e.name), &e);
}

void symbols::collect_temps(const item_list& items) {
    for (const item& it : items) {
        const logic_statement* logic = it.as<logic_statement>();
        if (logic && logic->kind == logic_kind::temp_declaration) _collected.push_back(logic->target);
        for (const branch& b : it.branches()) collect_temps(b.items);
    }
}

// Files the parameters and temporaries of `flow` as its run of names. Most
// flows have none and are not filed: the table stays small enough to stay
// in the cache.
void symbols::declare_temps(const flow& flow) {
    _collected.clear();
    for (const parameter& p : flow.parameters) _collected.push_back(p.name);
    collect_temps(flow.items);
    if (_collected.empty()) return;
    std::sort(_collected.begin(), _collected.end());
    _collected.erase(std::unique(_collected.begin(), _collected.end()), _collected.end());
    _last_scope = {};  // it may have found no run for this flow
    temp_run& run = *_temps.try_emplace(&flow).first;
    run.first = static_cast<std::uint32_t>(_temp_names.size());
    run.count = static_cast<std::uint32_t>(_collected.size());
    for (std::string_view name : _collected) _temp_names.push_back(_temp_texts.keep(name));
    _temp_flows.push_back(&flow);
}

std::span<const std::string_view> symbols::names_of(temp_run run) const {
    return std::span<const std::string_view>(_temp_names).subspan(run.first, run.count);
}

std::span<const std::string_view> symbols::temps_of(const flow* flow) const {
    const temp_run* run = flow ? _temps.find(flow) : nullptr;
    return run ? names_of(*run) : std::span<const std::string_view>();
}

const symbols::scope_runs& symbols::runs_in(const scope& from) const {
    const scope& last = _last_scope.from;
    if (last.stitch == from.stitch && last.knot == from.knot && last.function == from.function &&
        last.root == from.root) {
        return _last_scope;
    }
    _last_scope.from = from;
    std::size_t k = 0;
    for (const flow* f : {from.stitch, from.knot, from.function, from.root}) {
        const temp_run* run = f ? _temps.find(f) : nullptr;
        _last_scope.runs[k++] = run ? *run : temp_run{};
    }
    return _last_scope;
}

bool symbols::has_temp(const flow* flow, std::string_view name) const {
    const std::span<const std::string_view> names = temps_of(flow);
    return std::binary_search(names.begin(), names.end(), name);
}

void symbols::add_target(const dotted_path& path, const target_info& info) {
    auto [first, added] = _targets.emplace(path, info);
    if (!added) {
        _sources.error(info.where,
                       message({"'", first->path, "' is already defined at ", place_of(_sources, first->info.where)}));
    }
}

void symbols::declare_labels(const item_list& items, const flow* knot, const flow* owner, const dotted_path& prefix) {
    for (const item& it : items) {
        std::string_view label;
        position where;
        const choice* c = it.as<choice>();
        const gather* g = it.as<gather>();
        if (c && !c->label.empty()) {
            label = c->label;
            where = c->label_where;
        } else if (g && !g->label.empty()) {
            label = g->label;
            where = g->label_where;
        }
        if (!label.empty()) {
            ++_labels_declared;
            const dotted_path path = prefix.then(label);
            const target_info* twin = _targets.find(path);
            if (twin && twin->what == target_info::type::label) {
                // Labels have unnamed containers, so the second one still
                // compiles; only the name stays with the first.
                _sources.warning(
                    where, message({"the label '", label, "' is already defined at ", place_of(_sources, twin->where),
                                    " in the same scope: diverts to it go to that one"}));
            } else {
                add_target(path, {target_info::type::label, knot, owner, &it, where});
            }
        }
        for (const branch& b : it.branches()) declare_labels(b.items, knot, owner, prefix);
    }
}

void symbols::report_flow_clash(const flow& flow, const syntax::flow& first) {
    _sources.error(flow.where, message({"a knot or function named '", flow.name, "' is already defined at ",
                                        place_of(_sources, first.where)}));
}

void symbols::declare_flows() {
    declare_temps(_story.root);
    declare_labels(_story.root.items, nullptr, &_story.root, dotted_path());
    for (const auto& stitch : _story.root.stitches) {
        if (declare_stitch(*stitch, nullptr, dotted_path(stitch->name))) _uses_dispatch = true;
    }
    for (const auto& knot : _story.knots) {
        declare_temps(*knot);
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
        if (_global_kinds.contains(name) || _constants.contains(name)) {
            _sources.error(function->where, message({"'", name, "' is both a function and a variable"}));
        }
    }
}

void symbols::declare_knot(const flow& knot) {
    const dotted_path path(knot.name);
    add_target(path, {target_info::type::knot, &knot, &knot, &knot, knot.where});
    const std::size_t labels_before = _labels_declared;
    declare_labels(knot.items, &knot, &knot, path);
    for (const auto& stitch : knot.stitches) declare_stitch(*stitch, &knot, path.then(stitch->name));
    // A label that clashed was not added, but the one it clashed with lies in
    // this knot too (its name starts with the knot's).
    if (!knot.stitches.empty() || _labels_declared != labels_before) {
        *_dispatching.try_emplace(&knot).first = true;
        _uses_dispatch = true;
    }
}

// A stitch of a knot (or, with no knot, of the top-level content) at its
// full path; true when it has labels, so that its start forwards entries.
bool symbols::declare_stitch(const flow& stitch, const flow* knot, const dotted_path& path) {
    add_target(path, {target_info::type::stitch, knot, &stitch, &stitch, stitch.where});
    declare_temps(stitch);
    std::size_t before = _targets.size();
    declare_labels(stitch.items, knot, &stitch, path);
    if (_targets.size() == before) return false;
    *_dispatching.try_emplace(&stitch).first = true;
    return true;
}

namespace {

using hash_table = std::unordered_map<std::uint32_t, std::string>;

// Enters `name` into `seen`; false when another name there has its hash.
bool enter_hash(hash_table& seen, std::string_view name, std::string& other) {
    auto [place, added] = seen.emplace(name_hash(name), name);
    if (added || place->second == name) return true;
    other = place->second;
    return false;
}

// Some two of `hashes` are equal. Sorts them.
bool repeats(std::vector<std::uint32_t>& hashes) {
    std::sort(hashes.begin(), hashes.end());
    return std::adjacent_find(hashes.begin(), hashes.end()) != hashes.end();
}

constexpr std::string_view story_header_name = "global decl";  // the name of the global declarations' container

}  // namespace

// The runtime knows knots, stitches, variables and externals only by their
// 32-bit name hash, so two names with one hash would silently become one.
void symbols::check_name_hashes() {
    auto check = [&](hash_table& seen, std::string_view name, position where) {
        std::string other;
        if (!enter_hash(seen, name, other)) {
            _sources.error(where, message({"'", other, "' and '", name, "' have the same name hash; rename one"}));
        }
    };
    check_target_hashes();
    hash_table globals;
    for (std::string_view name : {hidden::return_address, hidden::enter_flag, hidden::enter_target,
                                  hidden::enter_stitch_flag, hidden::enter_stitch_target, hidden::via_target,
                                  hidden::via_knot, hidden::via_stitch, hidden::thread_target}) {
        check(globals, name, {});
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

// Knots and stitches (labels are not named in the story file), with the
// global declarations' container. A large story has tens of thousands and
// almost never a clash, so they are checked by their sorted hashes first;
// only a story with a clash goes through them by name, in the order of
// their paths, to say which came first.
void symbols::check_target_hashes() {
    std::vector<std::uint32_t> hashes{name_hash(story_header_name)};
    hashes.reserve(_targets.size() + 1);
    bool unusable = false;
    for (const target_table::entry& target : _targets.entries()) {
        if (target.info.what == target_info::type::label) continue;
        hashes.push_back(name_hash(target.path));
        unusable = unusable || hashes.back() == 0xFFFFFFFFu;
    }
    if (!unusable && !repeats(hashes)) return;
    hashes = {};
    std::vector<const target_table::entry*> named;
    for (const target_table::entry& target : _targets.entries()) {
        if (target.info.what != target_info::type::label) named.push_back(&target);
    }
    std::sort(named.begin(), named.end(),
              [](const target_table::entry* a, const target_table::entry* b) { return a->path < b->path; });
    hash_table seen;
    std::string other;
    enter_hash(seen, story_header_name, other);
    for (const target_table::entry* target : named) {
        if (!enter_hash(seen, target->path, other)) {
            _sources.error(target->info.where,
                           message({"'", other, "' and '", target->path, "' have the same name hash; rename one"}));
        }
        if (name_hash(target->path) == 0xFFFFFFFFu)
            _sources.error(target->info.where, message({"the name '", target->path, "' cannot be used: rename it"}));
    }
}

// Each flow's temporaries share the runtime's name space with the globals
// (and each other), but not with other flows' temporaries: each flow is
// checked against the globals alone, without copying them per flow. A flow
// whose names' hashes are all distinct, usable and no global's but their own
// needs no closer look.
void symbols::check_temp_hashes(const hash_table& globals) {
    std::vector<std::uint32_t> hashes;
    for (const flow* flow : _temp_flows) {
        const std::span<const std::string_view> temps = temps_of(flow);
        hashes.clear();
        bool suspect = false;
        for (std::string_view temp : temps) {
            const std::uint32_t hash = name_hash(temp);
            auto global = globals.find(hash);
            if (global != globals.end()) {
                suspect = suspect || global->second != temp;
                continue;  // a temporary of a global's name is no clash, nor entered
            }
            suspect = suspect || hash == 0 || hash == 0xFFFFFFFFu;
            hashes.push_back(hash);
        }
        if (!suspect && !repeats(hashes)) continue;
        hash_table own;
        for (std::string_view temp : temps) {
            const std::uint32_t hash = name_hash(temp);
            auto global = globals.find(hash);
            std::string other;
            const bool clashes = global != globals.end() ? global->second != temp : !enter_hash(own, temp, other);
            if (global != globals.end()) other = global->second;
            if (clashes) {
                _sources.error(flow->where,
                               message({"'", other, "' and '", temp, "' have the same name hash; rename one"}));
            }
            if (hash == 0 || hash == 0xFFFFFFFFu)
                _sources.error(flow->where, message({"the name '", temp, "' cannot be used: rename it"}));
        }
    }
}

const target_info* symbols::find_target(std::string_view path) const {
    return _targets.find(dotted_path(path));
}

// ink's scoping: a name is looked for in the current stitch, then in the
// current knot's own weave and stitches (the top-level content's, outside
// any knot), then among knots and the top-level labels, and last in the
// knot's other stitches, when exactly one of them has a label of that name.
// A dotted name may start with a stitch of the current knot.
const target_info* symbols::resolve_target(std::string_view path, const scope& from, position where,
                                           bool report) const {
    const dotted_path in_knot = from.knot ? dotted_path(from.knot->name) : dotted_path();
    using lookup = target_table::lookup;
    const lookup in_stitch = from.stitch ? _targets.prepare(in_knot.then(from.stitch->name).then(path)) : lookup{};
    const lookup in_own_knot = from.knot ? _targets.prepare(in_knot.then(path)) : lookup{};
    const lookup whole = _targets.prepare(dotted_path(path));
    if (from.stitch) {
        if (const target_info* t = _targets.find(in_stitch)) return t;
    }
    if (from.knot) {
        if (const target_info* t = _targets.find(in_own_knot)) return t;
    }
    // Knots and full paths; outside any knot, the top-level content's own
    // labels and stitches, whose paths are the names themselves.
    if (const target_info* t = _targets.find(whole)) return t;
    bool ambiguous = false;
    if (const target_info* t = find_sibling_label(path, from, where, report, ambiguous)) return t;
    if (!ambiguous && report) report_unknown_target(path, from, where);
    return nullptr;
}

void symbols::report_unknown_target(std::string_view path, const scope& from, position where) const {
    if (_functions.contains(path)) {
        _sources.error(where,
                       message({"'", path, "' is a function: call it as '", path, "()' instead of diverting to it"}));
        return;
    }
    std::string text = message({"there is no knot, stitch or label named '", path, "'"});
    std::vector<std::string> names;
    const std::size_t knot_prefix = from.knot ? std::string_view(from.knot->name).size() + 1 : 0;
    for (const target_table::entry& target : _targets.entries()) {
        names.emplace_back(target.path);
        if (from.knot && target.info.knot == from.knot && target.path.size() > knot_prefix) {
            names.emplace_back(target.path.substr(knot_prefix));
        }
    }
    std::string suggestion = nearest_name(path, names);
    if (!suggestion.empty()) text += message({": did you mean '", suggestion, "'?"});
    _sources.error(where, text);
}

// A plain label name in one of the other stitches of the flow `from` is in:
// real stories divert from one stitch to a gather of a sibling this way.
// Found in more than one stitch, the name is `ambiguous` (reported).
const target_info* symbols::find_sibling_label(std::string_view path, const scope& from, position where, bool report,
                                               bool& ambiguous) const {
    const flow* parent = from.knot ? from.knot : from.root;
    if (!parent || path.find('.') != std::string_view::npos) return nullptr;
    const dotted_path in_knot = from.knot ? dotted_path(from.knot->name) : dotted_path();
    std::vector<std::pair<dotted_path, const target_info*>> found;
    for (const auto& stitch : parent->stitches) {
        if (stitch.get() == from.stitch) continue;
        const dotted_path full = in_knot.then(stitch->name).then(path);
        const target_info* t = _targets.find(full);
        if (t && t->what == target_info::type::label) found.emplace_back(full, t);
    }
    if (found.size() == 1) return found.front().second;
    if (found.size() > 1) {
        ambiguous = true;
        if (report) {
            std::string candidates;
            for (std::size_t k = 0; k < found.size(); ++k) {
                candidates += message({k == 0                  ? ""
                                       : k + 1 == found.size() ? " or "
                                                               : ", ",
                                       "'", found[k].first.joined(), "'"});
            }
            _sources.error(where, message({"'", path, "' is ambiguous: it could be ", candidates}));
        }
    }
    return nullptr;
}

bool symbols::dispatches(const flow* knot_or_stitch) const {
    return _dispatching.contains(knot_or_stitch);
}

std::vector<std::string> symbols::known_names(const scope& from) const {
    std::vector<std::string> names;
    for (const auto& [name, kind] : _global_kinds) names.push_back(name);
    for (const auto& [name, decl] : _constants) names.push_back(name);
    for (const auto& [name, lists] : _items) names.push_back(name);
    for (const flow* f : {from.root, from.knot, from.stitch, from.function}) {
        for (std::string_view temp : temps_of(f)) names.emplace_back(temp);
    }
    for (const target_table::entry& target : _targets.entries()) names.emplace_back(target.path);
    std::sort(names.begin(), names.end());
    return names;
}

const flow* symbols::temp_owner(std::string_view name, const scope& from) const {
    // Knot temporaries stay visible in the knot's stitches: the runtime keeps
    // them in the same call frame, and authors expect a knot's parameters there.
    const scope_runs& own = runs_in(from);
    const flow* const flows[] = {from.stitch, from.knot, from.function, from.root};
    for (std::size_t k = 0; k < own.runs.size(); ++k) {
        const std::span<const std::string_view> names = names_of(own.runs[k]);
        if (std::binary_search(names.begin(), names.end(), name)) return flows[k];
    }
    // A divert keeps the call frame, so the top-level content's temporaries
    // are still there in the knots it diverts into; real stories read them
    // there. A function has a frame of its own, and a global of the name wins.
    if (from.function || from.root || _global_kinds.contains(name)) return nullptr;
    return has_temp(&_story.root, name) ? &_story.root : nullptr;
}

value_kind symbols::global_kind(std::string_view name) const {
    auto it = _global_kinds.find(name);
    if (it == _global_kinds.end()) throw std::logic_error("the kind of a name that is no global was asked for");
    return it->second;
}

const parameter* symbols::find_parameter(std::string_view name, const scope& from) const {
    for (const flow* f : {from.stitch, from.knot, from.function}) {
        if (!f) continue;
        for (const parameter& p : f->parameters) {
            if (p.name == name) return &p;
        }
    }
    return nullptr;
}

const variable_declaration* symbols::find_constant(std::string_view name) const {
    auto it = _constants.find(name);
    return it == _constants.end() ? nullptr : it->second;
}

const flow* symbols::find_function(std::string_view name) const {
    auto it = _functions.find(name);
    return it == _functions.end() ? nullptr : it->second;
}

const external_declaration* symbols::find_external(std::string_view name) const {
    auto it = _externals.find(name);
    return it == _externals.end() ? nullptr : it->second;
}

std::vector<std::string> symbols::function_names() const {
    std::vector<std::string> names;
    for (const auto& [name, f] : _functions) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<list_item_reference> symbols::find_item(std::string_view name, position where, bool report) const {
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        const std::string_view list = name.substr(0, dot);
        const std::string_view item = name.substr(dot + 1);
        if (!_list_names.contains(list)) return std::nullopt;
        auto it = _items.find(item);
        if (it != _items.end()) {
            for (const list_item_reference& candidate : it->second) {
                if (candidate.list == list) return candidate;
            }
        }
        if (report) _sources.error(where, message({"the list '", list, "' has no item '", item, "'"}));
        return std::nullopt;
    }
    auto it = _items.find(name);
    if (it == _items.end()) return std::nullopt;
    if (it->second.size() > 1 && report) {
        std::string lists;
        for (const list_item_reference& candidate : it->second)
            lists += message({lists.empty() ? "" : ", ", candidate.list});
        _sources.error(where, message({"'", name, "' is an item of several lists (", lists, "): write '",
                                       it->second.front().list, ".", name, "'"}));
    }
    return it->second.front();
}

}  // namespace ink::compiler

/*
 * Turns a parsed ink story into the bytes of a story file, with an optional readable listing. One
 * object works in fixed passes: it declares lists, variables, flows and labels, checks their name
 * hashes, then lays out the root, each knot and function, the global declarations and a shared
 * entry for diverts through variables. Places are known by the address of their syntax node, which
 * keys both a label that can be jumped to before it is placed and a container id that is patched
 * into read counts at the end. Choices found in a section are queued in its frame and laid out
 * after the section's terminator. Problems go to the source set while work goes on, so several can
 * be reported, and the result is empty if there was an error.
 */
#include "compiler/generator.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "compiler/listing.h"
#include "compiler/weave.h"
#include "story_format/name_hash.h"
#include "story_format/story_writer.h"

namespace ink::compiler {

using namespace syntax;
using namespace story_format;

namespace {

// What the compiler knows statically about a value's kind.
enum class value_kind { unknown, integer, floating, boolean, string, divert, list };

// The bits add up to 13 here and to 5 below, so a knot's container differs from the other counted
// ones only in the 8 bit.
constexpr std::uint8_t knot_flags = 1 | 4 | 8;  // counted, counted at start only, knot
constexpr std::uint8_t counted_flags = 1 | 4;   // stitches, gathers, choice targets, alternatives
// Stands in a READ_COUNT instruction until run patches in the container id, which may not exist
// yet when the count is read ahead of its target's layout.
constexpr std::uint32_t unknown_id = 0xFFFFFFFFu;

// Hidden names start with '$', which ink identifiers cannot.
constexpr std::string_view return_address = "$r";  // where shared choice start content goes back to
constexpr std::string_view enter_flag = "$enter";  // set when a knot is entered to reach one of its stitches
// Read only after enter_flag was found set, so a target left over from an earlier entry does no
// harm while the flag is clear.
constexpr std::string_view enter_target = "$target";
constexpr std::string_view enter_stitch_flag = "$enter_stitch";  // likewise for a label inside a stitch
constexpr std::string_view enter_stitch_target = "$stitch_target";
// A divert through a variable leaves its target and where it came from here
// for the shared code that enters the target as a written divert would.
constexpr std::string_view via_target = "$via";
// Holds a divert value for the start of the knot the divert was made in, and via_stitch the same
// for its stitch. The shared entry compares them with a target's own knot and stitch to tell
// whether flow is already inside.
constexpr std::string_view via_knot = "$via_knot";
constexpr std::string_view via_stitch = "$via_stitch";

// Where content that runs out goes on.
struct loose_end {
    // Picks what emit_loose_end writes: a jump to the gather, an implied done, the same with a
    // check that warns the author, or a return without a value. The label beside it counts only
    // for the gather kind.
    enum class kind { gather, done, done_with_warning, function_return } what = kind::done;
    label gather;
};

// A section of a weave being emitted: the choices it offers (their target
// containers come after its terminator) and where their bodies continue.
struct section_frame {
    // Pointers into weave levels that must live until the section's terminator has been written.
    // For choices found in branches, _branch_levels keeps those levels alive.
    std::vector<const weave_node*> choices;
    // Set as soon as one choice is queued, also from within a conditional or an alternative. It
    // makes the section stop and wait instead of running on to the next gather.
    bool offers_choices = false;
    loose_end after;
};

// Describes a named place that can be diverted to or counted. For a knot, the knot, owner and node
// fields all hold the knot's address; for a label, node is the address of the choice or gather
// item, so items must not move once labels are declared.
struct target_info {
    enum class type { knot, stitch, label } what = type::knot;
    const flow* knot = nullptr;   // the knot the target lies in; null for the root's labels
    const flow* owner = nullptr;  // the knot or stitch itself, or the flow a label lies in
    const void* node = nullptr;   // key of its label and container id
    position where;
};

// The flow being emitted, against which names are resolved. It is reset before each flow; a stitch
// is set only along with its knot, and in a function or the root the other fields stay null.
struct scope {
    const flow* knot = nullptr;
    const flow* stitch = nullptr;
    const flow* function = nullptr;
    const flow* root = nullptr;
};

// An empty string counts as blank too, because the search then finds nothing.
bool is_blank_text(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// True for no pieces at all. emit_knot uses it to decide that a line does not count as content of
// the knot.
bool only_tags(const std::vector<piece>& pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [](const piece& p) {
        return p.kind == piece_kind::tag || (p.kind == piece_kind::text && is_blank_text(p.text));
    });
}

// True for an empty list. Where it holds, callers can write one fixed string instead of building
// the text at run time between start and end instructions.
bool only_text(const std::vector<piece>& pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [](const piece& p) { return p.kind == piece_kind::text; });
}

// Runs of spaces and tabs print as one space.
std::string tidy(const std::string& text) {
    // A single space at either end is kept, since it may separate the text from a neighbouring
    // piece: two spaces, "a", a tab, a space and "b" come out as one space and "a b".
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const bool space = c == ' ' || c == '\t';
        // Earlier tabs were already written as spaces, so comparing with a space is enough to
        // catch a mixed run.
        if (space && !out.empty() && out.back() == ' ') continue;
        out += space ? ' ' : c;
    }
    return out;
}

// Joins first and tidies afterwards, so that spaces meeting at a piece boundary collapse as well:
// "one " and " two" give "one two". Kinds are not looked at, so callers first make sure that the
// pieces are plain text.
std::string joined_text(const std::vector<piece>& pieces) {
    std::string text;
    for (const piece& p : pieces) text += p.text;
    return tidy(text);
}

// Unlike prints_something, a divert counts here. A choice whose start or output holds only a
// divert therefore has content.
bool has_content(const std::vector<piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [](const piece& p) {
        return p.kind != piece_kind::tag && !(p.kind == piece_kind::text && is_blank_text(p.text));
    });
}

// Declared ahead because always_diverts needs it before its definition.
bool ends_in_divert(const std::vector<piece>& pieces);

// The item leaves for somewhere else on every path: a line ending in a divert
// or a tunnel return, or a conditional with an else whose branches all do.
bool always_diverts(const item& it) {
    if (it.kind == item_kind::line) {
        if (ends_in_divert(it.pieces)) return true;
        // ends_in_divert turns down a divert marked as ending with a tunnel, so a tunnel return is
        // checked for by itself here.
        return !it.pieces.empty() && it.pieces.back().kind == piece_kind::divert &&
               it.pieces.back().details().divert.tunnel_return;
    }
    // Everything else, alternatives included, is taken to be able to run on, which at worst leads
    // to a warning.
    if (it.kind != item_kind::conditional_block) return false;
    bool has_else = false;
    // Only the last item of a branch is examined, by recursion. With branches ending in "-> a" and
    // "-> b" and the second one an else, the answer is yes; if one of them is empty or ends in
    // text, it is no.
    for (const branch& b : it.branches()) {
        if (!b.condition) has_else = true;
        if (b.items.empty() || !always_diverts(b.items.back())) return false;
    }
    // Without an else, flow passes the block when no condition holds, even if each branch leaves.
    return has_else;
}

// A line of only diverts and tags (a tunnel call on its own line) has no
// text to end, so it gets no line break.
bool prints_something(const std::vector<piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [](const piece& p) {
        return p.kind != piece_kind::tag && p.kind != piece_kind::divert &&
               !(p.kind == piece_kind::text && is_blank_text(p.text));
    });
}

// The line ends in a divert that does not come back: no line break follows.
bool ends_in_divert(const std::vector<piece>& pieces) {
    // Searches from the end past tags and blank text, so "-> cave" followed by a space and a tag
    // still ends in a divert. The first other piece decides.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->kind == piece_kind::tag || (it->kind == piece_kind::text && is_blank_text(it->text))) continue;
        return it->kind == piece_kind::divert && !it->details().divert.ends_with_tunnel;
    }
    return false;
}

// Makes one story per object. The declare passes fill the name tables and the emit methods read
// them, while the writer collects the bytes. It holds references to the sources and the story and
// many pointers to syntax nodes, so both must outlive it.
class generator {
public:
    generator(source_set& sources, story& story, bool listing) : _sources(sources), _story(story), _listing(listing) {}
    std::vector<std::uint8_t> run(std::string* listing);

private:
    // Declarations and names.
    void declare_lists();
    void declare_variables();
    void declare_flows();
    void check_name_hashes();
    void declare_labels(const item_list& items, const flow* knot, const flow* owner, const std::string& prefix);
    void collect_temps(const item_list& items, std::set<std::string>& temps);
    void add_target(const std::string& name, target_info info);
    const target_info* find_target(const std::string& path) const;
    const target_info* resolve_target(const std::string& path, position where, bool report);
    std::vector<std::string> known_names() const;
    bool is_temp(const std::string& name) const;
    const parameter* find_parameter(const std::string& name) const;
    bool is_global(const std::string& name) const { return _global_kinds.count(name) != 0; }
    std::int32_t list_instance(std::vector<flag_word> words);
    bool find_item(const std::string& name, position where, flag_word& word, bool report);

    // Layout.
    label label_for(const void* node);
    void begin(const void* node, std::string_view hash_name, std::uint8_t flags, std::string listing_name);
    void emit_root();
    void emit_knot(const flow& knot);
    void emit_function(const flow& function);
    void emit_global_declarations();
    void emit_parameters(const flow& f);
    void emit_level(const weave_level& level, loose_end after, const flow* owner, position where_if_empty = {});
    void emit_loose_end(const loose_end& after, const weave_section& section, position fallback_where);
    void emit_nodes(const std::vector<weave_node>& nodes, section_frame& frame, const loose_end& nested_after,
                    const flow* owner);
    void emit_item(const item& it, section_frame& frame);
    void emit_branch_items(const item_list& items, section_frame& frame);
    void emit_choice_point(const weave_node& node, section_frame& frame);
    void emit_choice_target(const weave_node& node, const loose_end& after, const flow* owner);
    void emit_shared_start(const item& it);
    void emit_pieces(const std::vector<piece>& pieces);
    void emit_piece(const piece& p);
    void emit_tag(const piece& p);
    void emit_alternative(alternative_kind kind, std::size_t count, const std::function<void(std::size_t)>& element);
    void emit_conditional_block(const item& it, section_frame& frame);
    void emit_divert(const divert_chain& chain, position where);
    label prepare_entry(const target_info& target);
    void emit_set_flag(std::string_view flag, bool value);
    void emit_entry_request(std::string_view flag, std::string_view target_variable, const void* node);
    void emit_jump_if_equal(std::string_view variable, const void* node, label destination);
    bool prepare_variable_entry(const std::string& variable);
    void emit_variable_entry();
    void emit_stored_entry(const target_info& target);
    void emit_jump_if_set(std::string_view flag, label destination);
    void emit_forward(label here, std::string_view flag, std::string_view target_variable);
    void emit_enter(const target_info& target, Command command);
    void emit_arguments(const std::vector<expression_ptr>& arguments, const std::vector<parameter>* parameters,
                        const std::string& callee, position where);
    void emit_thread(const item& it);
    void emit_logic(const logic_statement& logic, position where);
    void emit_assignment(const std::string& name, position where, value_kind kind);
    void implied_done();

    // Expressions.
    value_kind emit_expression(const expression& e);
    value_kind emit_name(const expression& e);
    value_kind emit_call(const expression& e);
    value_kind emit_builtin(const expression& e, bool& handled);
    value_kind emit_binary(const expression& e);
    value_kind emit_divert_value(const expression& e);
    value_kind emit_read_count(const target_info& target);
    void check_argument_count(const expression& e, std::size_t expected);
    void emit_constant_value(const expression& e, const std::string& variable);

    void at(position where);
    // Only this overload merges evaluations, which works because START_EVAL is emitted without a
    // parameter. Going straight to the writer would skip the merge.
    void emit(Command c, std::uint8_t flags = 0) {
        // Statements each evaluate on their own; back to back, the end of one
        // evaluation and the start of the next cancel out.
        if (c == Command::START_EVAL && _w.retract(Command::END_EVAL)) return;
        _w.emit(c, flags);
    }
    void emit(Command c, std::uint32_t parameter, std::uint8_t flags = 0) { _w.emit(c, parameter, flags); }
    // Places a label, dropping a jump to it just before: the flow gets there
    // by running on.
    void place(label l) {
        // Thanks to this, callers can end each branch with a jump to a common end label: for the
        // branch laid out last, that jump would lead to the very next instruction and is dropped.
        _w.retract_jump(l);
        _w.place(l);
    }
    const target_info* plain_jump(const std::vector<piece>& pieces);
    void emit(Command c, label target, std::uint8_t flags = 0) { _w.emit(c, target, flags); }

    source_set& _sources;
    story& _story;
    story_writer _w;
    const bool _listing;  // notes for the listing are kept only when one is wanted
    // Offsets into the story data with names and source positions, gathered during emission and
    // handed to make_listing at the end.
    listing_notes _notes;

    // Full dotted name to target, such as "knot.stitch.label". _stored_entries and resolve_target
    // hand out pointers to the values, which a std::map keeps valid while other entries are added;
    // its sorted order also keeps messages stable.
    std::map<std::string, target_info> _targets;
    // Kept apart from _targets because a function can be called but not diverted to;
    // resolve_target consults it only to word its error.
    std::unordered_map<std::string, const flow*> _functions;
    std::unordered_map<std::string, const external_declaration*> _externals;
    // Constants have no variable at run time. Each use emits the declared expression again, so the
    // table points to the declaration.
    std::unordered_map<std::string, const variable_declaration*> _constants;
    // Serves as the set of declared globals as well, lists included, so a variable of unknown kind
    // must still have an entry.
    std::unordered_map<std::string, value_kind> _global_kinds;
    // Parameters and temporaries of each flow, collected before anything is emitted. A name is
    // therefore a temporary throughout its flow, also above the line that declares it.
    std::unordered_map<const flow*, std::set<std::string>> _temps;
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>>
        _items;  // plain item name -> (list, item)
    std::set<std::string> _list_names;
    // Keyed by the sorted, distinct (list index, value) pairs, so that equal list values share one
    // stored list.
    std::map<std::vector<std::pair<std::int16_t, std::int16_t>>, std::int32_t> _list_instances;
    // Made on first request by label_for, whether that is a jump to the node or the start of its
    // container.
    std::unordered_map<const void*, label> _labels;
    // Filled by begin as containers are opened, and read only at the end of run to patch the read
    // counts.
    std::unordered_map<const void*, std::uint32_t> _ids;
    // The offset of each READ_COUNT instruction with the node whose container it counts.
    std::vector<std::pair<std::uint32_t, const void*>> _id_patches;
    // Knots that hold a stitch or a label. Their start tests the enter flag and their end forwards
    // to the target left for it.
    std::set<const flow*> _dispatching_knots;
    std::set<const flow*> _dispatching_stitches;
    // Has an entry just for choices whose start content needs logic. emit_choice_point adds it,
    // and emit_level and emit_choice_target look it up by the choice's item.
    std::unordered_map<const void*, label> _shared_starts;
    std::vector<section_frame*> _frames;
    // A deque, because emit_branch_items holds a reference to its level while nested branches
    // append more; push_back on a deque leaves references to earlier elements valid.
    std::deque<weave_level> _branch_levels;
    scope _scope;
    // Placed behind the root container at the very end. Jumps to it are how content that has run
    // out is marked.
    label _end_of_data;
    // These two counters only give unlabelled choices and gathers distinct names for the listing.
    int _choice_number = 0;
    int _gather_number = 0;
    // How many constants are being expanded inside one another, so that a circular definition is
    // noticed.
    int _constant_depth = 0;
    // True once some knot holds a stitch or label. It decides whether the hidden enter variables
    // are declared and whether a divert through a variable needs the shared entry.
    bool _uses_dispatch = false;
    // Stitches and labels of knots taken as divert values, in first-use order,
    // and the shared way in for diverts through variables (made on first use).
    std::vector<const target_info*> _stored_entries;
    // Nodes already listed in _stored_entries, so that a target taken as a value many times gets a
    // single comparison in the shared entry.
    std::set<const void*> _stored_entry_nodes;
    label _variable_entry;
    bool _uses_variable_entry = false;
};

// ---------------------------------------------------------------- names

void generator::declare_lists() {
    // Checks each list and passes the sound ones on to the writer. A bad item is reported and
    // skipped so that the rest are still checked. It has to run before declare_variables, which
    // relies on the list and item names gathered here.
    for (const list_declaration& list : _story.lists) {
        if (!_list_names.insert(list.name).second) {
            _sources.error(list.where, "a list named '" + list.name + "' is already defined");
            continue;
        }
        std::vector<list_flag_definition> flags;
        // Covers one list only. Different lists may share an item name, which then has several
        // owners in _items and must be written with its list's name wherever it would be
        // ambiguous.
        std::set<std::string> seen;
        for (const list_item_declaration& item : list.items) {
            if (!seen.insert(item.name).second) {
                _sources.error(item.where, "the list '" + list.name + "' already has an item '" + item.name + "'");
                continue;
            }
            // Checked ahead of the narrowing cast to 16 bits, which would otherwise turn 32768
            // into -32768.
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
        // After sorting, equal values are neighbours, so comparing each item with the one before
        // finds a clash wherever the items were written. Values 3, 1, 3 sort to 1, 3, 3 and are
        // reported at k = 2.
        for (std::size_t k = 1; k < flags.size(); ++k) {
            if (flags[k].value != flags[k - 1].value) continue;
            _sources.error(list.where, "the items '" + flags[k - 1].name + "' and '" + flags[k].name +
                                           "' of the list '" + list.name + "' both have the value " +
                                           std::to_string(flags[k].value));
            distinct = false;
        }
        if (!distinct) continue;
        _w.add_list(list.name, flags);
        // A list's name is also a global variable, holding the list's current value.
        _global_kinds[list.name] = value_kind::list;
    }
}

void generator::declare_variables() {
    for (const variable_declaration& v : _story.variables) {
        // List names are already in _global_kinds at this point, so a variable that reuses one is
        // caught as well.
        if (_global_kinds.count(v.name) || _constants.count(v.name)) {
            _sources.error(v.where, "'" + v.name + "' is already declared");
            continue;
        }
        if (v.constant) {
            _constants[v.name] = &v;
            continue;
        }
        // The kind is read off the form of the initial value alone. A unary expression such as a
        // negated number, or the name of a constant, stays unknown, which merely gives later
        // checks less to go on.
        value_kind kind = value_kind::unknown;
        switch (v.value->kind) {
            case expression_kind::integer:
                kind = value_kind::integer;
                break;
            case expression_kind::floating:
                kind = value_kind::floating;
                break;
            case expression_kind::boolean:
                kind = value_kind::boolean;
                break;
            case expression_kind::string:
                kind = value_kind::string;
                break;
            case expression_kind::divert_target:
                kind = value_kind::divert;
                break;
            case expression_kind::list_literal:
                kind = value_kind::list;
                break;
            case expression_kind::name:
                // An item name, or a dotted name such as "list.item", stands for a list value.
                if (_items.count(v.value->name) || v.value->name.find('.') != std::string::npos)
                    kind = value_kind::list;
                break;
            default:
                break;
        }
        _global_kinds[v.name] = kind;
    }
    // Stored by name with the last declaration winning; emit_call later takes the expected
    // argument count from it.
    for (const external_declaration& e : _story.externals) _externals[e.name] = &e;
}

// Goes down into the branches of conditionals and alternatives, because a temporary declared there
// belongs to the whole flow and not just to the branch.
void generator::collect_temps(const item_list& items, std::set<std::string>& temps) {
    for (const item& it : items) {
        if (it.kind == item_kind::logic && it.details().logic.kind == logic_kind::temp_declaration) {
            temps.insert(it.details().logic.target);
        }
        for (const branch& b : it.branches()) collect_temps(b.items, temps);
    }
}

// Keeps the first target declared under a name. emplace leaves an existing entry alone, so the
// message can point to where the name was first used.
void generator::add_target(const std::string& name, target_info info) {
    auto [place, added] = _targets.emplace(name, info);
    if (!added) {
        const source_file& file = _sources.file(place->second.where.file);
        _sources.error(info.where, "'" + name + "' is already defined at " + file.name + ":" +
                                       std::to_string(place->second.where.line));
    }
}

// Enters the labels of choices and gathers under their full names. With the prefix "cave.pool." a
// label "dive" becomes "cave.pool.dive"; labels in the root have no prefix and a null knot.
void generator::declare_labels(const item_list& items, const flow* knot, const flow* owner, const std::string& prefix) {
    for (const item& it : items) {
        const std::string* label = nullptr;
        position where;
        // The item's own address is the key. emit_choice_point, emit_choice_target and the
        // gather's container in emit_level use the same address, which is what ties a name to its
        // place in the data.
        const void* node = &it;
        if (it.kind == item_kind::choice && !it.choice_data->label.empty()) {
            label = &it.choice_data->label;
            where = it.choice_data->label_where;
        } else if (it.kind == item_kind::gather && !it.details().gather_data.label.empty()) {
            label = &it.details().gather_data.label;
            where = it.details().gather_data.label_where;
        }
        if (label) {
            target_info info{target_info::type::label, knot, owner, node, where};
            add_target(prefix + *label, info);
        }
        // Labels inside branches get the same prefix, since a branch is no naming level of its
        // own.
        for (const branch& b : it.branches()) declare_labels(b.items, knot, owner, prefix);
    }
}

// Fills the tables of targets, functions and temporaries for all flows before any code is emitted,
// so a divert may name a knot that comes later in the source.
void generator::declare_flows() {
    _temps[&_story.root];
    collect_temps(_story.root.items, _temps[&_story.root]);
    declare_labels(_story.root.items, nullptr, &_story.root, "");
    for (const auto& knot : _story.knots) {
        std::set<std::string>& temps = _temps[knot.get()];
        for (const parameter& p : knot->parameters) temps.insert(p.name);
        collect_temps(knot->items, temps);
        // Functions leave the loop early: they get no target, no labels and no way in through a
        // dispatch, as they are reached only by calls.
        if (knot->kind == flow_kind::function) {
            auto [place, added] = _functions.emplace(knot->name, knot.get());
            if (!added || _targets.count(knot->name)) {
                _sources.error(knot->where, "a knot or function named '" + knot->name + "' is already defined at " +
                                                _sources.file(place->second->where.file).name + ":" +
                                                std::to_string(place->second->where.line));
            }
            continue;
        }
        if (_functions.count(knot->name)) {
            const flow* first = _functions[knot->name];
            _sources.error(knot->where, "a knot or function named '" + knot->name + "' is already defined at " +
                                            _sources.file(first->where.file).name + ":" +
                                            std::to_string(first->where.line));
            continue;
        }
        add_target(knot->name, {target_info::type::knot, knot.get(), knot.get(), knot.get(), knot->where});
        declare_labels(knot->items, knot.get(), knot.get(), knot->name + ".");
        for (const auto& stitch : knot->stitches) {
            std::string name = knot->name + "." + stitch->name;
            add_target(name, {target_info::type::stitch, knot.get(), stitch.get(), stitch.get(), stitch->where});
            std::set<std::string>& stitch_temps = _temps[stitch.get()];
            for (const parameter& p : stitch->parameters) stitch_temps.insert(p.name);
            collect_temps(stitch->items, stitch_temps);
            // Comparing the table's size before and after shows whether the stitch added a label.
            // Only such a stitch needs its own test of the stitch flag at the start.
            std::size_t before = _targets.size();
            declare_labels(stitch->items, knot.get(), stitch.get(), name + ".");
            if (_targets.size() != before) _dispatching_stitches.insert(stitch.get());
        }
        // A knot needs the forwarding code if something inside it can be reached from outside: a
        // stitch, or a label found in the scan of all targets below.
        bool has_inner_targets = !knot->stitches.empty();
        for (const auto& [name, info] : _targets) {
            if (info.knot == knot.get() && info.what == target_info::type::label) has_inner_targets = true;
        }
        if (has_inner_targets) {
            _dispatching_knots.insert(knot.get());
            _uses_dispatch = true;
        }
    }
    // Left until all functions are known; variables were declared in the pass before.
    for (const auto& [name, function] : _functions) {
        if (_global_kinds.count(name) || _constants.count(name)) {
            _sources.error(function->where, "'" + name + "' is both a function and a variable");
        }
    }
}

// The runtime knows knots, stitches, variables and externals only by their
// 32-bit name hash, so two names with one hash would silently become one.
void generator::check_name_hashes() {
    // Reports only different names that share a hash. The same name seen twice passes, as happens
    // with one item name in two lists; real duplicates are reported by the declare passes.
    auto check = [&](std::unordered_map<std::uint32_t, std::string>& seen, const std::string& name, position where) {
        const std::uint32_t hash = name_hash(name);
        auto [place, added] = seen.emplace(hash, name);
        if (!added && place->second != name) {
            _sources.error(where, "'" + place->second + "' and '" + name + "' have the same name hash; rename one");
        }
    };
    std::unordered_map<std::uint32_t, std::string> table;
    // Reserves the name of the container that emit_global_declarations writes, so that no knot can
    // take its hash.
    check(table, "global decl", {});
    for (const auto& [name, info] : _targets) {
        // Containers of labels are started without a name, so a label has no hash that could
        // clash.
        if (info.what == target_info::type::label) continue;
        check(table, name, info.where);
        if (name_hash(name) == 0xFFFFFFFFu)
            _sources.error(info.where, "the name '" + name + "' cannot be used: rename it");
    }
    std::unordered_map<std::uint32_t, std::string> globals;
    // The hidden variables go in first. A story variable with the same hash as one of them is then
    // reported instead of overwriting it.
    for (std::string_view hidden : {return_address, enter_flag, enter_target, enter_stitch_flag, enter_stitch_target,
                                    via_target, via_knot, via_stitch}) {
        check(globals, std::string(hidden), {});
    }
    for (const variable_declaration& v : _story.variables) check(globals, v.name, v.where);
    for (const list_declaration& list : _story.lists) {
        check(globals, list.name, list.where);
        for (const list_item_declaration& item : list.items) check(globals, item.name, item.where);
    }
    for (const auto& [flow, temps] : _temps) {
        // Each flow starts from a fresh copy of the globals: temporaries of two flows may share a
        // hash, but a temporary must not share one with a global of another name. A temporary with
        // the very name of a global passes here and gets a warning in emit_logic.
        std::unordered_map<std::uint32_t, std::string> scope = globals;
        for (const std::string& temp : temps) {
            check(scope, temp, flow->where);
            const std::uint32_t hash = name_hash(temp);
            if (hash == 0 || hash == 0xFFFFFFFFu)
                _sources.error(flow->where, "the name '" + temp + "' cannot be used: rename it");
        }
    }
    std::unordered_map<std::uint32_t, std::string> externals;
    for (const external_declaration& e : _story.externals) check(externals, e.name, e.where);
}

// Takes full names only. resolve_target adds the scoping on top, and both return pointers into
// _targets, or null.
const target_info* generator::find_target(const std::string& path) const {
    auto it = _targets.find(path);
    return it == _targets.end() ? nullptr : &it->second;
}

// ink's scoping: a plain name is looked for in the current stitch, then the
// current knot, then among knots and the root's labels; a dotted name may
// start with a stitch of the current knot.
const target_info* generator::resolve_target(const std::string& path, position where, bool report) {
    // In stitch "pool" of knot "cave", the path "dive" is tried as "cave.pool.dive", then
    // "cave.dive", then "dive", and the first that exists wins. Outside a knot only the path as
    // written is tried.
    std::vector<std::string> candidates;
    if (_scope.knot) {
        if (_scope.stitch) candidates.push_back(_scope.knot->name + "." + _scope.stitch->name + "." + path);
        candidates.push_back(_scope.knot->name + "." + path);
    }
    candidates.push_back(path);
    for (const std::string& name : candidates) {
        if (const target_info* t = find_target(name)) return t;
    }
    if (report) {
        std::string message = "there is no knot, stitch or label named '" + path + "'";
        if (_functions.count(path)) {
            message = "'" + path + "' is a function: call it as '" + path + "()' instead of diverting to it";
        } else {
            std::vector<std::string> names;
            for (const auto& [name, info] : _targets) {
                names.push_back(name);
                // Targets of the current knot are offered in their short form as well. In knot
                // "cave", "cave.pool" also gives "pool", while "cave" itself is left out because
                // its 4 characters do not exceed 5.
                if (_scope.knot && info.knot == _scope.knot && name.size() > _scope.knot->name.size() + 1) {
                    names.push_back(name.substr(_scope.knot->name.size() + 1));
                }
            }
            std::string suggestion = nearest_name(path, names);
            if (!suggestion.empty()) message += ": did you mean '" + suggestion + "'?";
        }
        _sources.error(where, message);
    }
    return nullptr;
}

std::vector<std::string> generator::known_names() const {
    std::vector<std::string> names;
    for (const auto& [name, kind] : _global_kinds) names.push_back(name);
    for (const auto& [name, decl] : _constants) names.push_back(name);
    for (const auto& [name, lists] : _items) names.push_back(name);
    for (const flow* f : {_scope.root, _scope.knot, _scope.stitch, _scope.function}) {
        if (!f) continue;
        auto it = _temps.find(f);
        if (it != _temps.end()) names.insert(names.end(), it->second.begin(), it->second.end());
    }
    for (const auto& [name, info] : _targets) names.push_back(name);
    // The hash maps yield names in no particular order; sorting keeps the suggested spelling the
    // same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Looks from the stitch outwards. Callers ask this before is_global, so a temporary hides a global
// of the same name.
bool generator::is_temp(const std::string& name) const {
    // Knot temporaries stay visible in the knot's stitches: the runtime keeps
    // them in the same call frame, and authors expect a knot's parameters there.
    for (const flow* f : {_scope.stitch, _scope.knot, _scope.function, _scope.root}) {
        if (!f) continue;
        auto it = _temps.find(f);
        if (it != _temps.end() && it->second.count(name)) return true;
    }
    return false;
}

// Innermost flow first, so a stitch's parameter hides the knot's. The result tells whether a name
// is a reference or holds a divert target; the root is not searched.
const parameter* generator::find_parameter(const std::string& name) const {
    for (const flow* f : {_scope.stitch, _scope.knot, _scope.function}) {
        if (!f) continue;
        for (const parameter& p : f->parameters) {
            if (p.name == name) return &p;
        }
    }
    return nullptr;
}

// Returns the id of the stored list with exactly these items, adding it on first use. Order and
// repeats do not matter: (b, a, b) and (a, b) both become the key a, b and get one id.
std::int32_t generator::list_instance(std::vector<flag_word> words) {
    std::vector<std::pair<std::int16_t, std::int16_t>> key;
    for (const flag_word& w : words) key.push_back({w.list_index, w.value});
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    auto it = _list_instances.find(key);
    if (it != _list_instances.end()) return it->second;
    std::vector<flag_word> sorted;
    for (const auto& [list, value] : key) sorted.push_back({list, value});
    std::int32_t id = _w.add_initial_list(sorted);
    _list_instances.emplace(key, id);
    return id;
}

// Looks up a list item, plain or as "list.item". The flag word is filled in only when the result
// is true, and messages are given only if report is set.
bool generator::find_item(const std::string& name, position where, flag_word& word, bool report) {
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        std::string list = name.substr(0, dot);
        std::string item = name.substr(dot + 1);
        // An unknown list is no error here, because the dotted name may still be a stitch or
        // label. emit_name goes on to try that.
        if (!_list_names.count(list)) return false;
        auto it = _items.find(item);
        if (it != _items.end()) {
            for (const auto& [owner, flag] : it->second) {
                if (owner == list) {
                    word = _w.flag(list, item);
                    return true;
                }
            }
        }
        if (report) _sources.error(where, "the list '" + list + "' has no item '" + item + "'");
        return false;
    }
    auto it = _items.find(name);
    if (it == _items.end()) return false;
    // An ambiguous plain name is reported, yet the first owner's item is returned as found, so
    // that the caller does not add a second message about an unknown name.
    if (it->second.size() > 1) {
        if (report) {
            std::string lists;
            for (const auto& [list, item] : it->second) lists += (lists.empty() ? "" : ", ") + list;
            _sources.error(where, "'" + name + "' is an item of several lists (" + lists + "): write '" +
                                      it->second.front().first + "." + name + "'");
        }
        word = _w.flag(it->second.front().first, name);
        return true;
    }
    word = _w.flag(it->second.front().first, name);
    return true;
}

// ---------------------------------------------------------------- layout

label generator::label_for(const void* node) {
    // Gives one label per node, made on first request, so a jump can be emitted long before its
    // target. The target must later go through begin, which places the label.
    auto it = _labels.find(node);
    if (it != _labels.end()) return it->second;
    label l = _w.make_label();
    _labels.emplace(node, l);
    return l;
}

// Opens a container and ties it to its node. The label is placed before the container starts, so
// that a jump to the node enters the container from its beginning and its visit can be counted;
// the id is kept for read counts.
void generator::begin(const void* node, std::string_view hash_name, std::uint8_t flags, std::string listing_name) {
    if (node) place(label_for(node));
    if (_listing) _notes.containers.emplace(_w.here(), std::move(listing_name));
    std::uint32_t id = _w.begin_container(hash_name, flags);
    if (node) _ids[node] = id;
}

void generator::at(position where) {
    // A line of 0 marks a position that does not come from the source, so it is not noted.
    if (!_listing || where.line == 0) return;
    // Only a change of line is recorded: several pieces from one source line share the note made
    // for the first of them.
    if (!_notes.lines.empty() && _notes.lines.back().second.file == where.file &&
        _notes.lines.back().second.line == where.line) {
        return;
    }
    _notes.lines.emplace_back(_w.here(), where);
}

// Content that has run out: a fall-through divert to the end of the story
// data records where a choice taken later resumes, and ends the thread,
// function or turn.
void generator::implied_done() {
    emit(Command::DIVERT, _end_of_data, 2);
}

std::vector<std::uint8_t> generator::run(std::string* listing) {
    // Must be made before anything is laid out, because each implied done jumps to it.
    _end_of_data = _w.make_label();
    declare_lists();
    declare_variables();
    declare_flows();
    check_name_hashes();
    // Layout relies on complete and unique tables, so a story with faulty declarations stops here
    // with no bytes.
    if (_sources.error_count() > 0) return {};
    // The root container stays open until all else has been written, so knots, functions, the
    // global declarations and the shared entry all lie inside it.
    begin(nullptr, "", 0, "root");
    emit_root();
    for (const auto& knot : _story.knots) {
        if (knot->kind == flow_kind::function) {
            emit_function(*knot);
        } else {
            emit_knot(*knot);
        }
        // Nothing refers to a laid-out knot's content any more: labels and ids
        // are keyed by node addresses, and no node is made after parsing.
        _branch_levels.clear();
        // Swapping with an empty list really frees the memory. The flow objects stay, because
        // later knots still read their names, kinds and parameters and use their addresses as
        // keys.
        item_list().swap(knot->items);
        for (auto& stitch : knot->stitches) item_list().swap(stitch->items);
    }
    // Comes after the knots because only then is it known whether some divert went through a
    // variable and the hidden via variables are needed.
    emit_global_declarations();
    // Has to follow the global declarations: an initial value such as "-> knot.stitch" can still
    // add to the targets that the shared entry compares with.
    emit_variable_entry();
    _w.end_container();
    place(_end_of_data);
    if (_sources.error_count() > 0) return {};
    // All containers have their ids now. The lookup throws for a node that was never opened, so
    // anything that can be counted must have gone through begin.
    for (const auto& [offset, node] : _id_patches) _w.set_parameter(offset, _ids.at(node));
    std::vector<std::uint8_t> bytes = _w.release_bytes();
    if (listing) *listing = make_listing(bytes, _notes, _sources);
    return bytes;
}

// The root's content may run out without a warning, since its loose end is the plain done kind.
void generator::emit_root() {
    _scope = scope{};
    _scope.root = &_story.root;
    weave_level level = build_weave(_story.root.items, _sources, false);
    loose_end done;
    emit_level(level, done, &_story.root);
}

void generator::emit_parameters(const flow& f) {
    // Arguments were pushed in order, so the last one is on top.
    for (auto p = f.parameters.rbegin(); p != f.parameters.rend(); ++p) {
        // Each DEFINE_TEMP takes the top value: for parameters a and b the stack holds a, b, so b
        // is defined first and then a.
        emit(Command::DEFINE_TEMP, name_hash(p->name));
    }
}

void generator::emit_set_flag(std::string_view flag, bool value) {
    emit(Command::START_EVAL);
    emit(Command::BOOL, value ? 1u : 0u);
    emit(Command::END_EVAL);
    emit(Command::SET_VARIABLE, name_hash(flag));
}

// Pushes the flag's value and jumps if it is true; the 1 on the divert makes it conditional.
// Otherwise flow runs on into the next instruction.
void generator::emit_jump_if_set(std::string_view flag, label destination) {
    emit(Command::START_EVAL);
    emit(Command::PUSH_VARIABLE_VALUE, name_hash(flag));
    emit(Command::END_EVAL);
    emit(Command::DIVERT, destination, 1);
}

// The end of a knot or stitch that forwards an entry from outside: clear the
// flag that sent flow here and go on at the target left for it.
void generator::emit_forward(label here, std::string_view flag, std::string_view target_variable) {
    // Clearing the flag comes before the jump, because nothing here runs afterwards. A flag left
    // set would send the next ordinary entry to the old target. Flow gets here only by the jump at
    // the start, as the content before it ends in a terminator.
    place(here);
    emit_set_flag(flag, false);
    emit(Command::DIVERT_TO_VARIABLE, name_hash(target_variable));
}

// Lays out a knot as one container: the test for a forwarded entry, the parameters, its own
// content, its stitches as inner containers and last the forwarding code.
void generator::emit_knot(const flow& knot) {
    _scope = scope{};
    _scope.knot = &knot;
    at(knot.where);
    begin(&knot, knot.name, knot_flags, knot.name);
    const bool dispatching = _dispatching_knots.count(&knot) != 0;
    label dispatch = _w.make_label();
    if (dispatching) {
        // Reaching a stitch or label from outside the knot goes through here, so
        // that the knot's visit is counted too.
        emit_jump_if_set(enter_flag, dispatch);
    }
    // Comes after the dispatch test on purpose. When flow is only passing through to a stitch, the
    // arguments on the stack are meant for the stitch, and popping them here would rob it of them.
    emit_parameters(knot);
    // Lines of nothing but tags do not count as content, and a knot without items has none either.
    bool own_content = std::any_of(knot.items.begin(), knot.items.end(), [](const item& it) {
        return !(it.kind == item_kind::line && only_tags(it.pieces));
    });
    if (!own_content && !knot.stitches.empty()) {
        // ink enters the first stitch of a knot that has no content of its own.
        for (const item& it : knot.items) emit_pieces(it.pieces);
        // Uses the stitch's label directly: flow is inside the knot already, so the detour through
        // its start is not needed.
        emit(Command::DIVERT, label_for(knot.stitches.front().get()));
    } else {
        // Content that runs out in a knot is likely an oversight of the story's author, hence the
        // loose end that warns. Stitches below get the same.
        weave_level level = build_weave(knot.items, _sources, false);
        emit_level(level, loose_end{loose_end::kind::done_with_warning, {}}, &knot);
    }
    for (const auto& stitch : knot.stitches) {
        // Set before the stitch is emitted, so that short names resolve in it first and diverts to
        // its own labels skip the detour through its start.
        _scope.stitch = stitch.get();
        at(stitch->where);
        begin(stitch.get(), knot.name + "." + stitch->name, counted_flags, knot.name + "." + stitch->name);
        const bool stitch_dispatching = _dispatching_stitches.count(stitch.get()) != 0;
        label stitch_dispatch = _w.make_label();
        // The same arrangement as for the knot, one level down: the test precedes the parameters
        // and the forwarding code closes the container.
        if (stitch_dispatching) emit_jump_if_set(enter_stitch_flag, stitch_dispatch);
        emit_parameters(*stitch);
        weave_level level = build_weave(stitch->items, _sources, false);
        emit_level(level, loose_end{loose_end::kind::done_with_warning, {}}, stitch.get());
        if (stitch_dispatching) emit_forward(stitch_dispatch, enter_stitch_flag, enter_stitch_target);
        _w.end_container();
    }
    // The forwarding code belongs to the knot itself, so the scope steps back out of the last
    // stitch.
    _scope.stitch = nullptr;
    if (dispatching) emit_forward(dispatch, enter_flag, enter_target);
    _w.end_container();
}

// A function's container carries no name hash, as calls reach it through its label. Content that
// runs out returns without a value.
void generator::emit_function(const flow& function) {
    _scope = scope{};
    _scope.function = &function;
    at(function.where);
    begin(&function, "", counted_flags, "function " + function.name);
    emit_parameters(function);
    weave_level level = build_weave(function.items, _sources, false);
    emit_level(level, loose_end{loose_end::kind::function_return, {}}, &function);
    _w.end_container();
}

// Lets through only the forms that need no running story and hands them to emit_expression. Each
// value is left on the evaluation stack for the SET_VARIABLE that the caller emits next.
void generator::emit_constant_value(const expression& e, const std::string& variable) {
    switch (e.kind) {
        case expression_kind::integer:
        case expression_kind::floating:
        case expression_kind::boolean:
        case expression_kind::divert_target:
        case expression_kind::list_literal:
            emit_expression(e);
            return;
        case expression_kind::string:
            if (!e.has_logic) {
                emit_expression(e);
                return;
            }
            break;
        case expression_kind::name:
            // Accepts a constant, a list item or any dotted name. The name of another variable
            // falls through to the error, because initial values must not depend on the order in
            // which variables are set.
            if (_constants.count(e.name) || _items.count(e.name) || e.name.find('.') != std::string::npos) {
                emit_expression(e);
                return;
            }
            break;
        case expression_kind::unary:
            // The operand must itself be a number: -5 is accepted, while a minus in front of a
            // name or another minus is not.
            if (e.name == "-" &&
                (e.operands[0]->kind == expression_kind::integer || e.operands[0]->kind == expression_kind::floating)) {
                emit_expression(e);
                return;
            }
            break;
        default:
            break;
    }
    _sources.error(e.where, "the initial value of '" + variable +
                                "' must be a constant (a number, a plain string, true/false, a divert target, a list "
                                "value or a CONST): it is set before the story starts");
}

void generator::emit_global_declarations() {
    // Without variables, lists or dispatching knots there is nothing to set, and the container is
    // left out. The via variables need no test of their own, as they are only used where
    // _uses_dispatch is true.
    bool any = _uses_dispatch || !_story.lists.empty();
    for (const variable_declaration& v : _story.variables) any = any || !v.constant;
    if (!any) return;
    _scope = scope{};
    begin(nullptr, "global decl", 0, "global decl");
    // One evaluation spans the whole container: each value is pushed and at once taken off again
    // by its SET_VARIABLE.
    emit(Command::START_EVAL);
    for (const variable_declaration& v : _story.variables) {
        if (v.constant) continue;
        at(v.where);
        emit_constant_value(*v.value, v.name);
        emit(Command::SET_VARIABLE, name_hash(v.name));
    }
    for (const list_declaration& list : _story.lists) {
        if (!_list_names.count(list.name)) continue;
        std::vector<flag_word> words;
        for (const list_item_declaration& item : list.items) {
            if (item.initially_set) words.push_back(_w.flag(list.name, item.name));
        }
        // A list with no item set at the start still gets a value that names its list, so that the
        // variable's list type is known.
        if (words.empty()) words.push_back(_w.empty_of(list.name));
        at(list.where);
        emit(Command::LIST, static_cast<std::uint32_t>(list_instance(words)));
        emit(Command::SET_VARIABLE, name_hash(list.name));
    }
    // Gives the hidden variables a value before the story runs. The 0 is replaced by a divert
    // value before a variable divert reads it.
    if (_uses_variable_entry) {
        for (std::string_view hidden : {via_target, via_knot, via_stitch}) {
            emit(Command::INT, 0u);
            emit(Command::SET_VARIABLE, name_hash(hidden));
        }
    }
    // The flags must start out false, or the first entry into a knot would be forwarded to a
    // target that was not set.
    if (_uses_dispatch) {
        emit(Command::BOOL, 0u);
        emit(Command::SET_VARIABLE, name_hash(enter_flag));
        emit(Command::INT, 0u);
        emit(Command::SET_VARIABLE, name_hash(enter_target));
        emit(Command::BOOL, 0u);
        emit(Command::SET_VARIABLE, name_hash(enter_stitch_flag));
        emit(Command::INT, 0u);
        emit(Command::SET_VARIABLE, name_hash(enter_stitch_target));
    }
    emit(Command::END_EVAL);
    emit(Command::END);
    _w.end_container();
}

// A weave level: each section's content, its terminator, then the targets
// of the choices it offers; a gather's section is the gather's container.
void generator::emit_level(const weave_level& level, loose_end after, const flow* owner, position where_if_empty) {
    // Labels of all gathers are fetched up front, so that a section can jump to the one after it.
    // A section without a gather gets an empty label, which keeps the indexes equal to the section
    // numbers.
    std::vector<label> gathers;
    for (const weave_section& section : level.sections) {
        gathers.push_back(section.gather ? label_for(section.gather) : label{});
    }
    for (std::size_t s = 0; s < level.sections.size(); ++s) {
        const weave_section& section = level.sections[s];
        // Each section goes on at the next gather and only the last one takes over the level's own
        // loose end. With three sections, 0 leads to gather 1, 1 to gather 2, and 2 to wherever
        // the level was told to go.
        loose_end next = after;
        if (s + 1 < level.sections.size()) next = loose_end{loose_end::kind::gather, gathers[s + 1]};
        if (section.gather) {
            const syntax::gather& g = section.gather->details().gather_data;
            at(section.gather->where);
            begin(section.gather, "", counted_flags,
                  g.label.empty() ? "gather " + std::to_string(++_gather_number) : "gather (" + g.label + ")");
        }
        section_frame frame;
        frame.after = next;
        _frames.push_back(&frame);
        // The same continuation is given to nested levels, so a deeper weave that runs out rejoins
        // at this level's next gather.
        emit_nodes(section.nodes, frame, next, owner);
        _frames.pop_back();
        if (frame.offers_choices) {
            implied_done();  // the flow stops at the choices
        } else if (s + 1 < level.sections.size()) {
            // Needed because other containers may lie between here and the gather; place drops the
            // jump again when nothing does.
            emit(Command::DIVERT, gathers[s + 1]);
        } else {
            emit_loose_end(after, section, section.gather ? section.gather->where : where_if_empty);
        }
        // Laid out behind the terminator, so that flow cannot run into a choice's content without
        // the choice being picked. The frame also holds choices that were met inside branches.
        for (const weave_node* choice : frame.choices) {
            if (_shared_starts.count(choice->it)) emit_shared_start(*choice->it);
            emit_choice_target(*choice, next, owner);
        }
        // Closed only after the choice targets, which therefore lie inside the gather that offered
        // them.
        if (section.gather) _w.end_container();
    }
}

void generator::emit_loose_end(const loose_end& after, const weave_section& section, position fallback_where) {
    switch (after.what) {
        case loose_end::kind::gather:
            emit(Command::DIVERT, after.gather);
            return;
        case loose_end::kind::function_return:
            emit(Command::START_EVAL);
            emit(Command::VOID);
            emit(Command::END_EVAL);
            emit(Command::FUNCTION_RETURN);
            return;
        case loose_end::kind::done_with_warning: {
            const item* last = section.nodes.empty() ? nullptr : section.nodes.back().it;
            // Checking the last item is enough, since flow that reaches the end has to pass it.
            // The warning is left out when that item leaves on all paths or when no source
            // position is known.
            if (!last || !always_diverts(*last)) {
                position where = last ? last->where : fallback_where;
                if (where.line != 0) {
                    _sources.warning(
                        where, "the story can run out of content here: add '-> DONE', '-> END', a choice or a divert");
                }
            }
            // Emitted after a warning too: the story stays valid and simply stops here.
            implied_done();
            return;
        }
        case loose_end::kind::done:
            implied_done();
            return;
    }
}

// Emits the nodes of a section in order. Choices are queued in the frame, nested levels are laid
// out at once with their own frames, and the rest is written as it comes.
void generator::emit_nodes(const std::vector<weave_node>& nodes, section_frame& frame, const loose_end& nested_after,
                           const flow* owner) {
    for (const weave_node& node : nodes) {
        if (node.nested) {
            emit_level(*node.nested, nested_after, owner);
        } else if (node.it->kind == item_kind::choice) {
            emit_choice_point(node, frame);
        } else {
            emit_item(*node.it, frame);
        }
    }
}

void generator::emit_item(const item& it, section_frame& frame) {
    at(it.where);
    switch (it.kind) {
        case item_kind::line:
            emit_pieces(it.pieces);
            // "Hello" gets a line break, "Hello -> cave" does not because flow leaves, and a lone
            // tunnel call does not because the line itself has nothing to print.
            if (!ends_in_divert(it.pieces) && prints_something(it.pieces)) emit(Command::NEWLINE);
            break;
        case item_kind::logic:
            emit_logic(it.details().logic, it.where);
            break;
        case item_kind::conditional_block:
            emit_conditional_block(it, frame);
            break;
        case item_kind::alternative_block:
            // emit_alternative lays out the frame around the elements and calls back with each
            // index, which lets block and inline alternatives share it.
            emit_alternative(it.details().alternative, it.branches().size(),
                             [&](std::size_t k) { emit_branch_items(it.branches()[k].items, frame); });
            break;
        case item_kind::thread:
            emit_thread(it);
            break;
        // Choices and gathers are dealt with by emit_nodes, emit_branch_items and emit_level,
        // which leaves nothing to write for them here.
        case item_kind::choice:
        case item_kind::gather:
        case item_kind::todo:
            break;
    }
}

// Content of a branch of a multiline conditional or alternative. Choices
// there join the enclosing section's choices; gathers are not allowed.
void generator::emit_branch_items(const item_list& items, section_frame& frame) {
    // The level outlives this call: its choices are laid out with the section.
    _branch_levels.push_back(build_weave(items, _sources, true));
    // Stays valid while inner branches append their own levels to the deque. The level is dropped
    // only after the whole knot is done, because the frame points to its choices.
    const weave_level& level = _branch_levels.back();
    if (level.sections.empty()) return;
    // With no gathers in a branch, the content all lies in the first section.
    for (const weave_node& node : level.sections.front().nodes) {
        if (node.nested) {
            // A nested weave in a branch continues where the enclosing section does, so its
            // choices rejoin at the same gather.
            emit_level(*node.nested, frame.after, nullptr);
        } else if (node.it->kind == item_kind::choice) {
            emit_choice_point(node, frame);
        } else {
            emit_item(*node.it, frame);
        }
    }
}

// Writes what runs when a choice is offered: its texts, its condition and the CHOICE instruction.
// What runs when it is picked comes later from emit_choice_target, through the node queued in the
// frame.
void generator::emit_choice_point(const weave_node& node, section_frame& frame) {
    const item& it = *node.it;
    const choice& c = *it.choice_data;
    at(it.where);
    if (_scope.function) {
        _sources.error(it.where, "a function cannot offer choices");
        return;
    }
    frame.offers_choices = true;
    frame.choices.push_back(&node);
    // Collects what the runtime must take off the stack and how the choice behaves: 1 for a
    // condition, 2 for start text, 4 for choice-only text, 8 for a fallback, 16 for a choice
    // offered only once. A non-sticky choice with a condition and start text gets 1 + 2 + 16 = 19.
    std::uint8_t flags = 0;
    emit(Command::START_EVAL);
    if (has_content(c.start)) {
        flags |= 2;
        if (only_text(c.start)) {
            emit(Command::STR, _w.add_string(joined_text(c.start)));
        } else {
            // Start content with logic is produced by one shared piece of code for
            // the menu and for the printed line, entered with a return address in
            // a temporary: a call would start a new frame and hide the temporaries.
            label shared = _w.make_label();
            // Remembered for two later steps: emit_level writes the shared code when it finds an
            // entry, and emit_choice_target enters the same code to print the line.
            _shared_starts.emplace(&it, shared);
            label back = _w.make_label();
            emit(Command::DIVERT_VAL, back);
            emit(Command::DEFINE_TEMP, name_hash(return_address));
            emit(Command::START_STR);
            // The shared code prints into the string opened just before and comes back to the
            // label below through the return address.
            emit(Command::DIVERT, shared);
            place(back);
            emit(Command::END_STR);
        }
    }
    if (has_content(c.choice_only)) {
        flags |= 4;
        if (only_text(c.choice_only)) {
            emit(Command::STR, _w.add_string(joined_text(c.choice_only)));
        } else {
            emit(Command::START_STR);
            emit_pieces(c.choice_only);
            emit(Command::END_STR);
        }
    }
    // The condition goes last: the choice pops it first.
    if (!c.conditions.empty()) {
        flags |= 1;
        // Several conditions are joined as they come: the first, the second, AND, the third, AND.
        // All of them are evaluated, even when the first is false already.
        for (std::size_t k = 0; k < c.conditions.size(); ++k) {
            emit_expression(*c.conditions[k]);
            if (k > 0) emit(Command::AND);
        }
    }
    emit(Command::END_EVAL);
    for (const piece& tag : c.start_tags) emit_tag(tag);
    for (const piece& tag : c.menu_tags) emit_tag(tag);
    if (!c.sticky) flags |= 16;
    if (c.fallback) flags |= 8;
    // Refers to the container that emit_choice_target opens under the same item address.
    emit(Command::CHOICE, label_for(&it), flags);
}

void generator::emit_shared_start(const item& it) {
    // Only choices with an entry in _shared_starts may come here, as the lookup throws otherwise.
    place(_shared_starts.at(&it));
    if (_listing) _notes.containers.emplace(_w.here(), "choice start");
    // Opened with flags of 0, so passing through is not counted as a visit.
    _w.begin_container("", 0);
    emit_pieces(it.choice_data->start);
    // Goes back to whoever set the return address last: the offer of the choice or the printing of
    // the picked line.
    emit(Command::DIVERT_TO_VARIABLE, name_hash(return_address));
    _w.end_container();
}

// Writes what runs once a choice is picked: the start content again, the content after the
// brackets, a line break, and the body below the choice.
void generator::emit_choice_target(const weave_node& node, const loose_end& after, const flow* owner) {
    const item& it = *node.it;
    const choice& c = *it.choice_data;
    at(it.where);
    std::string name = c.label.empty() ? "choice " + std::to_string(++_choice_number) : "choice (" + c.label + ")";
    begin(&it, "", counted_flags, name);
    if (has_content(c.start)) {
        if (only_text(c.start)) {
            emit(Command::STR, _w.add_string(joined_text(c.start)));
        } else {
            label back = _w.make_label();
            emit(Command::START_EVAL);
            // The second way into the shared start, with a return label of its own. No string is
            // open here, so the same code prints to the story's output.
            emit(Command::DIVERT_VAL, back);
            emit(Command::END_EVAL);
            emit(Command::DEFINE_TEMP, name_hash(return_address));
            emit(Command::DIVERT, _shared_starts.at(&it));
            place(back);
        }
    }
    for (const piece& tag : c.start_tags) emit_tag(tag);
    emit_pieces(c.output);
    // A choice whose text was all in brackets prints nothing when picked and therefore gets no
    // empty line.
    bool printed = has_content(c.start) || has_content(c.output);
    if (!ends_in_divert(c.output) && printed) emit(Command::NEWLINE);
    // After a divert on the choice line nothing below it runs.
    loose_end body_after = ends_in_divert(c.output) ? loose_end{} : after;
    // Behind a divert the level gets a plain done as its loose end, which avoids a warning that
    // the empty body runs out. The choice's own position serves as the place to warn about
    // otherwise.
    emit_level(*node.body, body_after, owner, it.where);
    _w.end_container();
}

// Writes a run of pieces, handling text here, where its neighbours can be seen, and passing the
// other kinds to emit_piece.
void generator::emit_pieces(const std::vector<piece>& pieces) {
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const piece& p = pieces[k];
        const bool blank = p.kind == piece_kind::text && is_blank_text(p.text);
        // `{ cond: -> there }`: the spaces around a divert that is all a branch
        // holds are layout, not text to print.
        if (blank && k == 0 && k + 1 < pieces.size() && pieces[1].kind == piece_kind::divert) continue;
        // The counterpart after the divert, where flow does not come back. After a tunnel call it
        // does, so blank text there is kept.
        if (blank && k > 0 && pieces[k - 1].kind == piece_kind::divert &&
            !pieces[k - 1].details().divert.ends_with_tunnel) {
            continue;
        }
        if (p.kind == piece_kind::text) {
            std::string text = tidy(p.text);
            // Only the last piece loses its trailing spaces. In "You have {n} coins " the space
            // before the braces stays, as it separates the words, while the one at the end goes.
            if (k + 1 == pieces.size()) {
                // Spaces at a line's end never show.
                std::size_t last = text.find_last_not_of(" \t");
                text.erase(last == std::string::npos ? 0 : last + 1);
            }
            if (!text.empty()) emit(Command::STR, _w.add_string(text));
        } else {
            emit_piece(p);
        }
    }
}

void generator::emit_tag(const piece& p) {
    const std::vector<piece>& content = p.details().branches.front();
    // A fixed tag is stored as one string. A tag with logic in it is produced at run time between
    // a start and an end instruction.
    if (only_text(content)) {
        emit(Command::TAG, _w.add_string(joined_text(content)));
    } else {
        emit(Command::START_TAG);
        emit_pieces(content);
        emit(Command::END_TAG);
    }
}

void generator::emit_piece(const piece& p) {
    at(p.where);
    switch (p.kind) {
        case piece_kind::text:
            if (!p.text.empty()) emit(Command::STR, _w.add_string(p.text));
            break;
        case piece_kind::glue:
            emit(Command::GLUE);
            break;
        case piece_kind::value:
            emit(Command::START_EVAL);
            emit_expression(*p.value);
            // Prints the value just computed, and must stand before the evaluation ends, while
            // that value is on top.
            emit(Command::OUTPUT);
            emit(Command::END_EVAL);
            break;
        case piece_kind::conditional: {
            const bool no_else = p.details().branches.size() < 2 || !prints_something(p.details().branches[1]);
            if (const target_info* target = no_else ? plain_jump(p.details().branches[0]) : nullptr) {
                // `{ cond: -> label }` within the knot: one conditional jump.
                emit(Command::START_EVAL);
                emit_expression(*p.value);
                emit(Command::END_EVAL);
                emit(Command::DIVERT, label_for(target->node), 1);
                break;
            }
            // The divert jumps when the condition holds, so the else branch is laid out first,
            // where flow falls through, and the first branch follows at its label.
            label yes = _w.make_label();
            label end = _w.make_label();
            emit(Command::START_EVAL);
            emit_expression(*p.value);
            emit(Command::END_EVAL);
            emit(Command::DIVERT, yes, 1);
            if (p.details().branches.size() > 1) emit_pieces(p.details().branches[1]);
            emit(Command::DIVERT, end);
            place(yes);
            emit_pieces(p.details().branches[0]);
            // Keeps both branches alike; place removes it again right away because the end label
            // follows directly.
            emit(Command::DIVERT, end);
            place(end);
            break;
        }
        case piece_kind::alternative:
            emit_alternative(p.details().alternative, p.details().branches.size(),
                             [&](std::size_t k) { emit_pieces(p.details().branches[k]); });
            break;
        case piece_kind::divert:
            emit_divert(p.details().divert, p.where);
            break;
        case piece_kind::tag:
            emit_tag(p);
            break;
    }
}

// An alternative counts its own visits in a container of its own; `visit`
// reads that count, and the element index comes from it. Every element pops
// the index first, because its content may call, offer choices or divert.
void generator::emit_alternative(alternative_kind kind, std::size_t count,
                                 const std::function<void(std::size_t)>& element) {
    // Also keeps n - 1 below from wrapping around to a huge unsigned number.
    if (count == 0) return;
    const auto n = static_cast<std::uint32_t>(count);
    if (_listing) _notes.containers.emplace(_w.here(), "alternative");
    _w.begin_container("", counted_flags);
    label end = _w.make_label();
    label dispatch = _w.make_label();
    emit(Command::START_EVAL);
    switch (kind) {
        // Moves through the elements and stays on the last. With three elements the counts 0, 1,
        // 2, 3 give min(count, 2), which is 0, 1, 2, 2.
        case alternative_kind::sequence:
            emit(Command::VISIT);
            emit(Command::INT, n - 1);
            emit(Command::MIN);
            break;
        // Starts over after the last element: with three of them, count 3 gives 3 mod 3 = 0.
        case alternative_kind::cycle:
            emit(Command::VISIT);
            emit(Command::INT, n);
            emit(Command::MOD);
            break;
        // Limits the count to n rather than n - 1. From count 3 on, three elements give index 3,
        // which matches none, so nothing is printed.
        case alternative_kind::once:
            emit(Command::VISIT);
            emit(Command::INT, n);
            emit(Command::MIN);
            break;
        // Leaves the choice of index to SEQUENCE, which takes the count and the number of
        // elements.
        case alternative_kind::shuffle:
            emit(Command::VISIT);
            emit(Command::INT, n);
            emit(Command::SEQUENCE);
            break;
        case alternative_kind::shuffle_once:
        case alternative_kind::shuffle_stopping: {
            // Shuffled while the first round lasts; afterwards nothing (once) or
            // the last element (stopping), which the shuffle leaves out.
            const std::uint32_t shuffled = kind == alternative_kind::shuffle_once ? n : n - 1;
            // With three elements, the stopping kind draws among 0 and 1 for counts 0 and 1 and
            // then stays at index 2. The once kind draws among all three and then gets index 3,
            // which matches no element. One stopping element shuffles nothing and is at index 0
            // from the start.
            label draw = _w.make_label();
            emit(Command::VISIT);
            emit(Command::INT, shuffled);
            emit(Command::LESS_THAN);
            emit(Command::END_EVAL);
            emit(Command::DIVERT, draw, 1);
            emit(Command::START_EVAL);
            emit(Command::INT, shuffled);
            emit(Command::END_EVAL);
            // Carries the fixed index on the evaluation stack, where the comparisons expect it,
            // and skips the draw.
            emit(Command::DIVERT, dispatch);
            place(draw);
            emit(Command::START_EVAL);
            emit(Command::VISIT);
            emit(Command::INT, shuffled);
            emit(Command::SEQUENCE);
            break;
        }
    }
    // Ends the evaluation on the path that computed an index. The other path closed its own before
    // jumping, so both reach the comparisons in the same state.
    emit(Command::END_EVAL);
    place(dispatch);
    std::vector<label> elements;
    // A chain of comparisons, one per element. DUPLICATE leaves the index in place for the next
    // test, since IS_EQUAL uses up its operands.
    for (std::uint32_t k = 0; k < n; ++k) {
        elements.push_back(_w.make_label());
        emit(Command::START_EVAL);
        emit(Command::DUPLICATE);
        emit(Command::INT, k);
        emit(Command::IS_EQUAL);
        emit(Command::END_EVAL);
        emit(Command::DIVERT, elements.back(), 1);
    }
    // No element matched: the index is still on the stack and has to go before flow leaves.
    emit(Command::START_EVAL);
    emit(Command::POP);
    emit(Command::END_EVAL);
    emit(Command::DIVERT, end);
    for (std::uint32_t k = 0; k < n; ++k) {
        place(elements[k]);
        emit(Command::START_EVAL);
        emit(Command::POP);
        emit(Command::END_EVAL);
        element(k);
        emit(Command::DIVERT, end);
    }
    place(end);
    _w.end_container();
}

// Writes all tests first, then the else content where flow falls through, then the branches at
// their labels. The branches share the section's frame, so choices in them are offered together
// with the section's own.
void generator::emit_conditional_block(const item& it, section_frame& frame) {
    label end = _w.make_label();
    std::vector<label> targets;
    const branch* otherwise = nullptr;
    // The subject is evaluated once and stays on the stack while the branches are compared with
    // it, so a function called in it runs a single time.
    if (it.details().subject) {
        emit(Command::START_EVAL);
        emit_expression(*it.details().subject);
        emit(Command::END_EVAL);
    }
    for (const branch& b : it.branches()) {
        if (!b.condition) {
            // The first branch without a condition is the else, wherever it stands, as it is
            // written after all the tests.
            if (!otherwise) otherwise = &b;
            // An empty label as a placeholder, so that targets[k] still belongs to branch k.
            targets.push_back({});
            continue;
        }
        targets.push_back(_w.make_label());
        emit(Command::START_EVAL);
        if (it.details().subject) {
            // Compares a copy; the original must survive for the next test and for drop_subject.
            emit(Command::DUPLICATE);
            emit_expression(*b.condition);
            emit(Command::IS_EQUAL);
        } else {
            emit_expression(*b.condition);
        }
        emit(Command::END_EVAL);
        emit(Command::DIVERT, targets.back(), 1);
    }
    // Has to run on every way out of the tests, before the branch's content. That content may
    // divert away, and the subject would then be left on the stack.
    auto drop_subject = [&] {
        if (!it.details().subject) return;
        emit(Command::START_EVAL);
        emit(Command::POP);
        emit(Command::END_EVAL);
    };
    // Covers the case that no condition held, with or without an else.
    drop_subject();
    if (otherwise) emit_branch_items(otherwise->items, frame);
    emit(Command::DIVERT, end);
    for (std::size_t k = 0; k < it.branches().size(); ++k) {
        if (!it.branches()[k].condition) continue;
        place(targets[k]);
        drop_subject();
        emit_branch_items(it.branches()[k].items, frame);
        emit(Command::DIVERT, end);
    }
    place(end);
}

void generator::emit_arguments(const std::vector<expression_ptr>& arguments, const std::vector<parameter>* parameters,
                               const std::string& callee, position where) {
    // Without a parameter list, as for labels and targets held in variables, the number of
    // arguments is not checked and none is treated as a reference.
    if (parameters && arguments.size() != parameters->size()) {
        _sources.error(where, "'" + callee + "' takes " + std::to_string(parameters->size()) + " argument" +
                                  (parameters->size() == 1 ? "" : "s") + ", not " + std::to_string(arguments.size()));
        return;
    }
    if (arguments.empty()) return;
    emit(Command::START_EVAL);
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const expression& a = *arguments[k];
        // A reference needs a variable to point to, so an expression such as x + 1 is turned down.
        if (parameters && (*parameters)[k].by_reference) {
            if (a.kind != expression_kind::name || (!is_temp(a.name) && !is_global(a.name))) {
                _sources.error(a.where, "the argument for 'ref " + (*parameters)[k].name + "' must be a variable");
                continue;
            }
            // The flag is the reference's frame plus one: 1 for a global, 0 for a
            // temporary of the calling frame.
            emit(Command::VALUE_POINTER, name_hash(a.name), is_temp(a.name) ? 0 : 1);
        } else {
            emit_expression(a);
        }
    }
    emit(Command::END_EVAL);
}

// Sets the hidden variables through which a knot's (and a stitch's) start
// forwards to a stitch or label inside it, when the target is reached from
// outside, and gives the place to go to: the knot's start, so that ink's
// count of the knot (and of the stitch) goes up, or the target itself.
label generator::prepare_entry(const target_info& given) {
    const target_info* effective = &given;
    target_info stitch_target;
    // From knot "a", a divert to "b.s.x" first leaves x for the start of stitch s. The target then
    // becomes s, and since b is not the current knot, s is left for b's start. Flow enters b, is
    // forwarded to s and from there to x, and both visits are counted.
    if (given.what == target_info::type::label && given.owner->kind == flow_kind::stitch &&
        given.owner != _scope.stitch) {
        emit_entry_request(enter_stitch_flag, enter_stitch_target, given.node);
        stitch_target = target_info{target_info::type::stitch, given.knot, given.owner, given.owner, given.where};
        effective = &stitch_target;
    }
    const target_info& target = *effective;
    // Knots, labels of the root and anything inside the current knot need no detour and are jumped
    // to directly.
    if (target.what != target_info::type::knot && target.knot && target.knot != _scope.knot) {
        emit_entry_request(enter_flag, enter_target, target.node);
        return label_for(target.knot);
    }
    return label_for(target.node);
}

// Leaves a request that the start of a knot or stitch will honour: the flag first, then the
// target. emit_forward is the other end; it clears the flag and follows the target.
void generator::emit_entry_request(std::string_view flag, std::string_view target_variable, const void* node) {
    emit_set_flag(flag, true);
    emit(Command::START_EVAL);
    emit(Command::DIVERT_VAL, label_for(node));
    emit(Command::END_EVAL);
    emit(Command::SET_VARIABLE, name_hash(target_variable));
}

// Compares a stored divert value with the place of a node at run time, and jumps if they are the
// same.
void generator::emit_jump_if_equal(std::string_view variable, const void* node, label destination) {
    emit(Command::START_EVAL);
    emit(Command::PUSH_VARIABLE_VALUE, name_hash(variable));
    emit(Command::DIVERT_VAL, label_for(node));
    emit(Command::IS_EQUAL);
    emit(Command::END_EVAL);
    emit(Command::DIVERT, destination, 1);
}

// A divert through a variable learns its target only at run time. When that
// may be a stitch or label of a knot, it goes through one shared piece of
// code (emit_variable_entry) that enters the target as a written divert
// would, counting the knot and stitch when they are entered from outside.
// Leaves the target and the current knot and stitch for that code; returns
// false when the story has no such targets and the plain divert will do.
bool generator::prepare_variable_entry(const std::string& variable) {
    if (!_uses_dispatch) return false;
    if (!_uses_variable_entry) {
        // The label is made on first use and placed later by emit_variable_entry, which writes
        // nothing if no divert asked for it.
        _uses_variable_entry = true;
        _variable_entry = _w.make_label();
    }
    // Each value is pushed and taken off at once, so arguments that are already on the stack for
    // the target stay untouched below.
    auto store = [&](std::string_view hidden, label value) {
        emit(Command::START_EVAL);
        emit(Command::DIVERT_VAL, value);
        emit(Command::END_EVAL);
        emit(Command::SET_VARIABLE, name_hash(hidden));
    };
    // Copies the value under a fixed name, because the shared code cannot know which variable each
    // divert used.
    emit(Command::START_EVAL);
    emit(Command::PUSH_VARIABLE_VALUE, name_hash(variable));
    emit(Command::END_EVAL);
    emit(Command::SET_VARIABLE, name_hash(via_target));
    // Outside any knot or stitch: a place that no target's knot or stitch equals.
    store(via_knot, _scope.knot ? label_for(_scope.knot) : _variable_entry);
    store(via_stitch, _scope.stitch ? label_for(_scope.stitch) : _variable_entry);
    return true;
}

// The shared way in for diverts through variables: the target is compared
// with every stitch and label that the story takes as a divert value; one
// that matches is entered through its knot (and stitch) unless the divert
// came from inside it; anything else is gone to directly.
void generator::emit_variable_entry() {
    if (!_uses_variable_entry) return;
    _scope = scope{};
    // Opened without visit flags, so passing through leaves the counts alone.
    begin(nullptr, "", 0, "variable divert");
    place(_variable_entry);
    std::vector<label> matches;
    // All comparisons come first and the entries they lead to follow, in the same order.
    for (const target_info* target : _stored_entries) {
        matches.push_back(_w.make_label());
        emit_jump_if_equal(via_target, target->node, matches.back());
    }
    // Reached when no comparison matched, as for a whole knot or a label of the root, where no
    // detour is called for.
    emit(Command::DIVERT_TO_VARIABLE, name_hash(via_target));
    for (std::size_t k = 0; k < _stored_entries.size(); ++k) {
        place(matches[k]);
        emit_stored_entry(*_stored_entries[k]);
    }
    _w.end_container();
}

void generator::emit_stored_entry(const target_info& target) {
    // Set only for a label inside a stitch. Then two levels can need counting, the stitch and its
    // knot; for a stitch or a knot's own label only the knot does.
    const flow* stitch =
        target.what == target_info::type::label && target.owner->kind == flow_kind::stitch ? target.owner : nullptr;
    label within_stitch = _w.make_label();
    label within_knot = _w.make_label();
    const void* through = target.node;  // what the knot's start forwards to
    if (stitch) {
        // Makes at run time the decision that prepare_entry makes while compiling: a divert that
        // came from the same stitch goes straight to the label.
        emit_jump_if_equal(via_stitch, stitch, within_stitch);
        emit_entry_request(enter_stitch_flag, enter_stitch_target, target.node);
        through = stitch;
    }
    // From within the knot its start is skipped, though for a label in another stitch flow still
    // goes through that stitch's start.
    emit_jump_if_equal(via_knot, target.knot, within_knot);
    emit_entry_request(enter_flag, enter_target, through);
    emit(Command::DIVERT, label_for(target.knot));
    place(within_knot);
    emit(Command::DIVERT, label_for(through));
    if (stitch) {
        place(within_stitch);
        emit(Command::DIVERT, label_for(target.node));
    }
}

// Enters a knot, stitch or label with a divert, tunnel or thread entry.
void generator::emit_enter(const target_info& target, Command command) {
    // May write instructions that set the hidden variables, so it has to come before the entering
    // instruction itself.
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
const target_info* generator::plain_jump(const std::vector<piece>& pieces) {
    const piece* only = nullptr;
    for (const piece& p : pieces) {
        if (p.kind == piece_kind::text && is_blank_text(p.text)) continue;
        // A second piece, or one that is neither blank text nor a divert, means the branch does
        // more than jump.
        if (only || p.kind != piece_kind::divert) return nullptr;
        only = &p;
    }
    // In a function the normal path is taken, so that emit_divert reports the misplaced divert.
    if (!only || _scope.function) return nullptr;
    const divert_chain& chain = only->details().divert;
    if (chain.tunnel_return || chain.ends_with_tunnel || chain.steps.size() != 1) return nullptr;
    const divert_step& step = chain.steps.front();
    if (!step.arguments.empty() || step.path == "DONE" || step.path == "END") return nullptr;
    if (step.path.find('.') == std::string::npos && (is_temp(step.path) || is_global(step.path))) return nullptr;
    // Quiet on failure, because the caller then falls back to the normal path, which reports an
    // unknown name once.
    const target_info* target = resolve_target(step.path, step.where, false);
    // In the root both knots are null and compare equal, so the root's own labels qualify too.
    if (!target || target->what == target_info::type::knot || target->knot != _scope.knot) return nullptr;
    if (target->what == target_info::type::label && target->owner->kind == flow_kind::stitch &&
        target->owner != _scope.stitch) {
        return nullptr;
    }
    // A stitch with parameters needs arguments; the normal path checks them and reports that they
    // are absent.
    if (target->what == target_info::type::stitch && !target->owner->parameters.empty()) return nullptr;
    return target;
}

void generator::emit_divert(const divert_chain& chain, position where) {
    if (_scope.function) {
        _sources.error(where, "a function cannot divert: it returns to where it was called");
        return;
    }
    if (chain.tunnel_return) {
        // A bare tunnel return, with no target of its own, is a single instruction.
        if (chain.steps.empty()) {
            emit(Command::TUNNEL_RETURN);
            return;
        }
        // Return from the tunnel but go on at the target: the runtime starts a
        // tunnel to a divert value left on the stack; the second return leaves
        // the enclosing tunnel when that target returns.
        const divert_step& step = chain.steps.front();
        if (is_temp(step.path) || is_global(step.path)) {
            const bool shared = prepare_variable_entry(step.path);
            emit(Command::START_EVAL);
            if (shared) {
                // The value on the stack must be a place in the data, so the shared entry stands
                // in for the variable; the real target waits in the hidden one.
                emit(Command::DIVERT_VAL, _variable_entry);
            } else {
                emit(Command::PUSH_VARIABLE_VALUE, name_hash(step.path));
            }
            emit(Command::END_EVAL);
        } else if (const target_info* t = resolve_target(step.path, step.where, true)) {
            // Like any divert, a stitch or label of another knot is reached
            // through that knot's start, which counts the knot.
            label destination = prepare_entry(*t);
            emit(Command::START_EVAL);
            emit(Command::DIVERT_VAL, destination);
            emit(Command::END_EVAL);
        }
        emit(Command::TUNNEL_RETURN);
        emit(Command::TUNNEL_RETURN);
        return;
    }
    if (chain.steps.empty()) {
        _sources.error(where, "expected a divert target after '->'");
        return;
    }
    for (std::size_t k = 0; k < chain.steps.size(); ++k) {
        const divert_step& step = chain.steps[k];
        // In "-> a -> b" the first step is called as a tunnel and the last is a plain divert; with
        // an arrow at the end, "-> a -> b ->", both are tunnels.
        const bool tunnel = chain.ends_with_tunnel || k + 1 < chain.steps.size();
        at(step.where);
        // Both names are taken before any lookup, so a knot or variable called DONE or END cannot
        // be diverted to.
        if (step.path == "DONE" || step.path == "END") {
            if (tunnel) {
                _sources.error(step.where, "'" + step.path + "' cannot be called as a tunnel");
            } else if (step.path == "DONE") {
                implied_done();
            } else {
                emit(Command::END);
            }
            continue;
        }
        // Variables have no dots in their names, so a dotted path is looked up among the targets
        // straight away.
        if (step.path.find('.') == std::string::npos && (is_temp(step.path) || is_global(step.path))) {
            // Which target the variable holds is unknown here, so the arguments go without a check
            // of their number.
            emit_arguments(step.arguments, nullptr, step.path, step.where);
            if (prepare_variable_entry(step.path)) {
                emit(tunnel ? Command::TUNNEL : Command::DIVERT, _variable_entry);
            } else if (tunnel) {
                // The 1 marks the parameter as a variable's name hash instead of a place in the
                // data.
                emit(Command::TUNNEL, name_hash(step.path), 1);
            } else {
                emit(Command::DIVERT_TO_VARIABLE, name_hash(step.path));
            }
            continue;
        }
        const target_info* target = resolve_target(step.path, step.where, true);
        if (!target) continue;
        const std::vector<parameter>* parameters =
            target->what == target_info::type::label ? nullptr : &target->owner->parameters;
        if (!parameters || !step.arguments.empty() || !parameters->empty()) {
            emit_arguments(step.arguments, parameters ? parameters : nullptr, step.path, step.where);
        }
        emit_enter(*target, tunnel ? Command::TUNNEL : Command::DIVERT);
    }
}

void generator::emit_thread(const item& it) {
    const divert_step& step = it.details().thread_target;
    if (_scope.function) {
        _sources.error(it.where, "a function cannot start a thread");
        return;
    }
    const target_info* target = resolve_target(step.path, step.where, true);
    if (!target) return;
    const std::vector<parameter>* parameters =
        target->what == target_info::type::label ? nullptr : &target->owner->parameters;
    // The arguments go on the stack before the entry is prepared, as for a divert.
    emit_arguments(step.arguments, parameters, step.path, step.where);
    emit_enter(*target, Command::THREAD);
}

// Stores the value on top of the stack in the named variable. Temporaries are tried before
// globals, in the same order as when a name is read, so an assignment reaches the variable that a
// use of the name would give.
void generator::emit_assignment(const std::string& name, position where, value_kind kind) {
    // A redefining assignment keeps the type of an emptied list; the runtime
    // also needs it to write through a reference parameter.
    const std::uint8_t list_flag = kind == value_kind::list ? 1 : 0;
    if (is_temp(name)) {
        const parameter* p = find_parameter(name);
        // A reference parameter holds a pointer, so the value is written through it to the
        // caller's variable; defining the temporary anew would only replace the pointer.
        if (p && p->by_reference) {
            emit(Command::SET_VARIABLE, name_hash(name), 1);
        } else {
            emit(Command::DEFINE_TEMP, name_hash(name), list_flag);
        }
        return;
    }
    if (is_global(name)) {
        emit(Command::SET_VARIABLE, name_hash(name), list_flag);
        return;
    }
    if (_constants.count(name)) {
        _sources.error(where, "'" + name + "' is a constant and cannot be assigned");
        return;
    }
    std::string message = "assignment to '" + name + "', which is not declared (use 'VAR' or '~ temp')";
    std::string suggestion = nearest_name(name, known_names());
    if (!suggestion.empty()) message += ": did you mean '" + suggestion + "'?";
    _sources.error(where, message);
}

void generator::emit_logic(const logic_statement& logic, position where) {
    switch (logic.kind) {
        case logic_kind::temp_declaration: {
            emit(Command::START_EVAL);
            emit_expression(*logic.value);
            // Worth a warning since all later uses of the name in this flow reach the temporary
            // and the global cannot be read there.
            if (_constants.count(logic.target) || is_global(logic.target)) {
                _sources.warning(logic.target_where,
                                 "the temporary '" + logic.target + "' hides the global of that name");
            }
            // A declaration makes the temporary: nothing there yet to redefine.
            emit(Command::DEFINE_TEMP, name_hash(logic.target));
            emit(Command::END_EVAL);
            return;
        }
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
        case logic_kind::subtract_assign: {
            // Builds a name expression, so that the read goes through emit_name with its lookup
            // order and messages. For x += 2 the result is: push x, push 2, ADD, store in x.
            expression variable;
            variable.kind = expression_kind::name;
            variable.name = logic.target;
            variable.where = logic.target_where;
            emit(Command::START_EVAL);
            value_kind kind = emit_expression(variable);
            if (logic.value) {
                emit_expression(*logic.value);
            } else {
                // Increment and decrement bring no value of their own and use 1.
                emit(Command::INT, 1u);
            }
            const bool adds = logic.kind == logic_kind::increment || logic.kind == logic_kind::add_assign;
            emit(adds ? Command::ADD : Command::SUBTRACT);
            // Passes on the variable's own kind, so that adding to or taking from a list keeps its
            // list flag.
            emit_assignment(logic.target, logic.target_where, kind);
            emit(Command::END_EVAL);
            return;
        }
        case logic_kind::call:
            emit(Command::START_EVAL);
            emit_expression(*logic.value);
            // A call used as a statement still leaves a result, a void one at the least, and it
            // must not pile up on the stack.
            emit(Command::POP);
            emit(Command::END_EVAL);
            return;
        case logic_kind::ret:
            if (!_scope.function) {
                _sources.error(where, "'return' is only allowed inside a function");
                return;
            }
            emit(Command::START_EVAL);
            if (logic.value) {
                emit_expression(*logic.value);
            } else {
                // A bare return still pushes a void, so that a call leaves exactly one value
                // whichever way the function ends.
                emit(Command::VOID);
            }
            emit(Command::END_EVAL);
            emit(Command::FUNCTION_RETURN);
            return;
    }
}

// ---------------------------------------------------------------- expressions

value_kind generator::emit_expression(const expression& e) {
    // Writes the instructions that push the expression's value and returns what is known of its
    // kind. The caller must have an evaluation open. After an error the code written may be
    // incomplete, which does not matter as run then returns no bytes.
    switch (e.kind) {
        case expression_kind::integer:
            _w.emit_int(e.integer);
            return value_kind::integer;
        case expression_kind::floating:
            _w.emit_float(e.floating);
            return value_kind::floating;
        case expression_kind::boolean:
            emit(Command::BOOL, e.boolean ? 1u : 0u);
            return value_kind::boolean;
        case expression_kind::string:
            if (!e.has_logic) {
                emit(Command::STR, _w.add_string(joined_text(e.literal().text)));
            } else {
                // A string with logic is printed into a buffer, and the closing instruction leaves
                // the finished text as the value.
                emit(Command::START_STR);
                emit_pieces(e.literal().text);
                emit(Command::END_STR);
            }
            return value_kind::string;
        case expression_kind::divert_target:
            return emit_divert_value(e);
        case expression_kind::name:
            return emit_name(e);
        case expression_kind::call:
            return emit_call(e);
        case expression_kind::unary: {
            value_kind kind = emit_expression(*e.operands[0]);
            // Kinds that are certain not to be numbers are reported; an unknown kind is let
            // through and left for run time.
            if (e.name == "-") {
                if (kind == value_kind::divert || kind == value_kind::string || kind == value_kind::list) {
                    _sources.error(e.where, "'-' needs a number");
                }
                emit(Command::NEGATE);
                return kind;
            }
            emit(Command::NOT);
            return value_kind::boolean;
        }
        case expression_kind::binary:
            return emit_binary(e);
        case expression_kind::list_literal: {
            if (_list_names.empty()) {
                // List values are built on the story's list definitions.
                _sources.error(e.where, "a list value needs a LIST definition in the story");
                return value_kind::list;
            }
            std::vector<flag_word> words;
            // Stands in when the expression carries no content, so that "()" runs the loop zero
            // times and becomes an empty list.
            static const literal empty;
            const literal& items = e.content ? e.literal() : empty;
            for (std::size_t k = 0; k < items.items.size(); ++k) {
                flag_word word;
                if (find_item(items.items[k], items.item_positions[k], word, true)) {
                    words.push_back(word);
                } else if (!_sources.error_limit_reached()) {
                    _sources.error(items.item_positions[k], "'" + items.items[k] + "' is not a list item");
                }
            }
            emit(Command::LIST, static_cast<std::uint32_t>(list_instance(words)));
            return value_kind::list;
        }
    }
    return value_kind::unknown;
}

value_kind generator::emit_read_count(const target_info& target) {
    // Notes the offset before emitting, so that it points at the READ_COUNT instruction, whose
    // parameter run fills in later.
    _id_patches.emplace_back(_w.here(), target.node);
    emit(Command::READ_COUNT, unknown_id);
    return value_kind::integer;
}

value_kind generator::emit_divert_value(const expression& e) {
    if (const target_info* t = resolve_target(e.name, e.where, true)) {
        emit(Command::DIVERT_VAL, label_for(t->node));
        // Stitches and labels inside knots are noted for the shared variable entry, once each.
        // Whole knots and labels of the root are not, as they are entered directly.
        if (t->what != target_info::type::knot && t->knot && _stored_entry_nodes.insert(t->node).second) {
            _stored_entries.push_back(t);
        }
    }
    return value_kind::divert;
}

// Tries the meanings of a name in a fixed order: temporary, global, constant, list item, and last
// a knot, stitch or label, whose visit count is the value. Names with a dot skip the first three.
value_kind generator::emit_name(const expression& e) {
    const std::string& name = e.name;
    const bool plain = name.find('.') == std::string::npos;
    if (plain && is_temp(name)) {
        emit(Command::PUSH_VARIABLE_VALUE, name_hash(name));
        const parameter* p = find_parameter(name);
        return p && p->divert_target ? value_kind::divert : value_kind::unknown;
    }
    if (plain && is_global(name)) {
        emit(Command::PUSH_VARIABLE_VALUE, name_hash(name));
        return _global_kinds.at(name);
    }
    if (plain && _constants.count(name)) {
        // A constant defined through itself would expand for ever. Seventeen constants nested in
        // one another still pass, and the one after that is taken for a circle.
        if (_constant_depth > 16) {
            _sources.error(e.where, "the constant '" + name + "' is defined in terms of itself");
            return value_kind::unknown;
        }
        ++_constant_depth;
        value_kind kind = emit_expression(*_constants.at(name)->value);
        --_constant_depth;
        return kind;
    }
    flag_word word;
    // Reports an ambiguous item or an unknown item of a known list by itself, and leaves other
    // names to the steps below.
    if (find_item(name, e.where, word, true)) {
        emit(Command::LIST, static_cast<std::uint32_t>(list_instance({word})));
        return value_kind::list;
    }
    if (const target_info* t = resolve_target(name, e.where, false)) return emit_read_count(*t);
    std::string message = "'" + name + "' is not a variable, constant, list item or knot";
    if (_functions.count(name) || _externals.count(name)) {
        message = "'" + name + "' is a function: call it as '" + name + "()'";
    } else {
        std::string suggestion = nearest_name(name, known_names());
        if (!suggestion.empty()) message += ": did you mean '" + suggestion + "'?";
    }
    _sources.error(e.where, message);
    return value_kind::unknown;
}

// Only reports; whether to go on emitting is up to the caller.
void generator::check_argument_count(const expression& e, std::size_t expected) {
    if (e.operands.size() == expected) return;
    _sources.error(e.where, "'" + e.name + "' takes " + std::to_string(expected) + " argument" +
                                (expected == 1 ? "" : "s") + ", not " + std::to_string(e.operands.size()));
}

value_kind generator::emit_builtin(const expression& e, bool& handled) {
    // Assumes a match and takes it back at the very end. Because emit_call asks here first, a
    // built-in name or a list's name wins over a function of the story.
    handled = true;
    const std::string& n = e.name;
    struct simple {
        std::string_view name;
        std::size_t arguments;
        Command command;
        value_kind result;
    };
    static const simple simple_builtins[] = {
        {"RANDOM", 2, Command::RANDOM, value_kind::integer},
        {"INT", 1, Command::INT_CAST, value_kind::integer},
        {"FLOOR", 1, Command::FLOOR, value_kind::unknown},
        {"CEILING", 1, Command::CEILING, value_kind::unknown},
        {"MIN", 2, Command::MIN, value_kind::unknown},
        {"MAX", 2, Command::MAX, value_kind::unknown},
        {"TURNS", 0, Command::TURN, value_kind::integer},
        {"CHOICE_COUNT", 0, Command::CHOICE_COUNT, value_kind::integer},
        {"LIST_COUNT", 1, Command::LIST_COUNT, value_kind::integer},
        {"LIST_MIN", 1, Command::LIST_MIN, value_kind::list},
        {"LIST_MAX", 1, Command::LIST_MAX, value_kind::list},
        {"LIST_ALL", 1, Command::LIST_ALL, value_kind::list},
        {"LIST_INVERT", 1, Command::LIST_INVERT, value_kind::list},
        {"LIST_RANDOM", 1, Command::LIST_RANDOM, value_kind::list},
        {"LIST_VALUE", 1, Command::LIST_VALUE, value_kind::integer},
        {"LIST_RANGE", 3, Command::LIST_RANGE, value_kind::list},
    };
    for (const simple& s : simple_builtins) {
        if (n != s.name) continue;
        check_argument_count(e, s.arguments);
        for (const auto& operand : e.operands) emit_expression(*operand);
        emit(s.command);
        return s.result;
    }
    if (n == "SEED_RANDOM") {
        check_argument_count(e, 1);
        for (const auto& operand : e.operands) emit_expression(*operand);
        emit(Command::SEED);  // pushes an empty result, as a function without a value does
        return value_kind::unknown;
    }
    if (n == "FLOAT" || n == "POW") {
        check_argument_count(e, n == "FLOAT" ? 1 : 2);
        for (const auto& operand : e.operands) emit_expression(*operand);
        emit(n == "FLOAT" ? Command::FLOAT_CAST : Command::POW);
        return value_kind::floating;
    }
    if (n == "TURNS_SINCE" || n == "READ_COUNT") {
        check_argument_count(e, 1);
        if (e.operands.size() != 1) return value_kind::integer;
        const expression& a = *e.operands[0];
        if (a.kind == expression_kind::divert_target) {
            // A target written out is known now, so the container id can be patched in; one held
            // in a variable needs the instruction that looks it up at run time.
            if (n == "READ_COUNT") {
                if (const target_info* t = resolve_target(a.name, a.where, true)) emit_read_count(*t);
                return value_kind::integer;
            }
            emit_divert_value(a);
        } else if (a.kind == expression_kind::name && (is_temp(a.name) || is_global(a.name))) {
            emit(Command::PUSH_VARIABLE_VALUE, name_hash(a.name));
        } else {
            _sources.error(a.where, "'" + n + "' needs a divert target such as '-> knot'");
            return value_kind::integer;
        }
        emit(n == "READ_COUNT" ? Command::READ_COUNT_VAR : Command::TURNS);
        return value_kind::integer;
    }
    // A list's name used as a function: without arguments it gives the empty list of that type,
    // and with a number the item of that value.
    if (_list_names.count(n)) {
        if (e.operands.empty()) {
            emit(Command::LIST, static_cast<std::uint32_t>(list_instance({_w.empty_of(n)})));
            return value_kind::list;
        }
        check_argument_count(e, 1);
        // The name goes on the stack below the number, the order in which LIST_INT is given its
        // operands.
        emit(Command::STR, _w.add_string(n));
        emit_expression(*e.operands[0]);
        emit(Command::LIST_INT);
        return value_kind::list;
    }
    handled = false;
    return value_kind::unknown;
}

// Emits a call as a built-in, an external or a function of the story, in that order. Wrong
// argument counts for the last two are reported without emitting anything.
value_kind generator::emit_call(const expression& e) {
    bool handled = false;
    value_kind kind = emit_builtin(e, handled);
    if (handled) return kind;
    auto function = _functions.find(e.name);
    auto external = _externals.find(e.name);
    if (external != _externals.end()) {
        const external_declaration& x = *external->second;
        if (e.operands.size() != x.parameters.size()) {
            check_argument_count(e, x.parameters.size());
            return value_kind::unknown;
        }
        for (const auto& operand : e.operands) emit_expression(*operand);
        // The number of arguments travels in the flags byte, because the external's parameters are
        // not described in the story data.
        emit(Command::CALL_EXTERNAL, name_hash(e.name), static_cast<std::uint8_t>(e.operands.size()));
        // Unbound, the external call leaves the arguments for the ink function
        // of the same name; with none, target 0 makes the runtime fail loudly.
        if (function != _functions.end()) {
            emit(Command::FUNCTION, label_for(function->second), 2);
        } else {
            emit(Command::FUNCTION, 0u, 2);
        }
        return value_kind::unknown;
    }
    if (function == _functions.end()) {
        std::string message = "there is no function named '" + e.name + "'";
        if (find_target(e.name)) {
            message = "'" + e.name + "' is a knot, not a function: divert to it with '-> " + e.name + "'";
        } else {
            std::vector<std::string> names;
            for (const auto& [name, f] : _functions) names.push_back(name);
            std::sort(names.begin(), names.end());
            std::string suggestion = nearest_name(e.name, names);
            if (!suggestion.empty()) message += ": did you mean '" + suggestion + "'?";
        }
        _sources.error(e.where, message);
        return value_kind::unknown;
    }
    const flow& f = *function->second;
    if (e.operands.size() != f.parameters.size()) {
        check_argument_count(e, f.parameters.size());
        return value_kind::unknown;
    }
    // Works like emit_arguments but opens no evaluation, as a call is itself part of one. The
    // values go on in order, and emit_parameters in the function takes them off from the last.
    for (std::size_t k = 0; k < e.operands.size(); ++k) {
        const expression& a = *e.operands[k];
        if (f.parameters[k].by_reference) {
            if (a.kind != expression_kind::name || (!is_temp(a.name) && !is_global(a.name))) {
                _sources.error(a.where, "the argument for 'ref " + f.parameters[k].name + "' must be a variable");
                continue;
            }
            emit(Command::VALUE_POINTER, name_hash(a.name), is_temp(a.name) ? 0 : 1);
        } else {
            emit_expression(a);
        }
    }
    emit(Command::FUNCTION, label_for(&f));
    return value_kind::unknown;
}

value_kind generator::emit_binary(const expression& e) {
    const expression& right_side = *e.operands[1];
    if ((e.name == "has" || e.name == "hasnt") && right_side.kind == expression_kind::list_literal &&
        (!right_side.content || right_side.literal().items.empty())) {
        // Nothing contains the empty list, not even the empty list: the answer
        // is known here, whatever the left side holds (it is still evaluated).
        emit_expression(*e.operands[0]);
        emit(Command::POP);
        emit(Command::BOOL, e.name == "has" ? 0u : 1u);
        return value_kind::boolean;
    }
    // Left before right: both the order of side effects and that of the operands on the stack
    // depend on it.
    value_kind left = emit_expression(*e.operands[0]);
    value_kind right = emit_expression(*e.operands[1]);
    const std::string& op = e.name;
    static const std::pair<std::string_view, Command> commands[] = {
        {"+", Command::ADD},
        {"-", Command::SUBTRACT},
        {"*", Command::MULTIPLY},
        {"/", Command::DIVIDE},
        {"%", Command::MOD},
        {"==", Command::IS_EQUAL},
        {"!=", Command::NOT_EQUAL},
        {"<", Command::LESS_THAN},
        {">", Command::GREATER_THAN},
        {"<=", Command::LESS_THAN_OR_EQUALS},
        {">=", Command::GREATER_THAN_OR_EQUALS},
        {"and", Command::AND},
        {"or", Command::OR},
        {"has", Command::HAS},
        {"hasnt", Command::HASNT},
        {"^", Command::INTERSECTION},
    };
    const bool arithmetic = op == "+" || op == "-" || op == "*" || op == "/" || op == "%" || op == "^";
    // Only kinds that are known for certain are reported; a variable of unknown kind passes.
    if (arithmetic && (left == value_kind::divert || right == value_kind::divert)) {
        _sources.error(e.where, "a divert target cannot be used with '" + op + "'");
    }
    for (const auto& [name, command] : commands) {
        if (op != name) continue;
        emit(command);
        break;
    }
    // Comparisons and tests give a boolean whatever their operands are, so they are settled before
    // the operand kinds count.
    if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=" || op == "and" || op == "or" ||
        op == "has" || op == "hasnt") {
        return value_kind::boolean;
    }
    // The wider kind wins, in the order list, string, floating: an integer plus a string is a
    // string, and an integer times a float is floating. An integer with an unknown stays unknown,
    // since the other side may turn out to be any of these.
    if (left == value_kind::list || right == value_kind::list) return value_kind::list;
    if (left == value_kind::string || right == value_kind::string) return value_kind::string;
    if (left == value_kind::floating || right == value_kind::floating) return value_kind::floating;
    if (left == value_kind::integer && right == value_kind::integer) return value_kind::integer;
    return value_kind::unknown;
}

}  // namespace

// Entry point for the rest of the compiler. The story is used up in the process, as the items of
// its knots and stitches are freed along the way. Pass null for the listing to skip its notes; it
// is written only if there were no errors.
std::vector<std::uint8_t> generate_story(source_set& sources, story& story, std::string* listing) {
    generator g(sources, story, listing != nullptr);
    return g.run(listing);
}

}  // namespace ink::compiler

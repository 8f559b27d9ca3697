#pragma once
// The symbols of a story: every name it declares and what the name means
// from a given place in the story.
//
// Declared names are knots, stitches and labels (together the "targets" a
// divert can name, keyed by their full dotted path), functions, externals,
// global variables, constants, lists and their items, and the temporaries
// and parameters of each flow. The table is built once from the syntax tree
// (`declare`), before any code is made; code generation then asks it to
// resolve names from the scope it is in. Declaration errors (a name defined
// twice, two names with one runtime hash) are reported while declaring;
// resolution reports an unknown name with the nearest known one as a
// suggestion.
//
// Nodes of the tree are referred to by address: the table must not outlive
// the story it was built from, and the story must not move. Names are taken
// as views and looked up without copies; what the table keeps of them
// (target paths, temporaries) it copies into text stores of its own, so the tree's
// texts may go once their flow is laid out.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/node_map.h"
#include "compiler/source_set.h"
#include "compiler/syntax.h"
#include "compiler/target_table.h"
#include "compiler/text_store.h"
#include "story_format/story_writer.h"

namespace ink::compiler {

using story_format::list_flag_definition;

// What the compiler knows statically about a value's kind.
enum class value_kind { unknown, integer, floating, boolean, string, divert, list };

// Where a name is looked up from: the flows around the place being compiled.
// A knot's stitch has both `knot` and `stitch`; a function only `function`;
// top-level content only `root`, and a stitch of it `root` and `stitch`.
struct scope {
    const syntax::flow* knot = nullptr;
    const syntax::flow* stitch = nullptr;
    const syntax::flow* function = nullptr;
    const syntax::flow* root = nullptr;
};

// A list's items, validated and in order of value, as the story file keeps them.
struct list_definition {
    std::string name;
    std::vector<list_flag_definition> items;
};

// An item found by name: the list it belongs to and its own name.
struct list_item_reference {
    std::string list;
    std::string item;
};

// Hidden variables of the code generator. Their names start with '$', which
// ink identifiers cannot, so they never meet an author's names; their hashes
// are still checked against the story's globals.
namespace hidden {
inline constexpr std::string_view return_address = "$r";  // where shared choice start content goes back to
inline constexpr std::string_view enter_flag = "$enter";  // set when a knot is entered to reach one of its stitches
inline constexpr std::string_view enter_target = "$target";
inline constexpr std::string_view enter_stitch_flag = "$enter_stitch";  // likewise for a label inside a stitch
inline constexpr std::string_view enter_stitch_target = "$stitch_target";
// A divert through a variable leaves its target and where it came from here
// for the shared code that enters the target as a written divert would.
inline constexpr std::string_view via_target = "$via";
inline constexpr std::string_view via_knot = "$via_knot";
inline constexpr std::string_view via_stitch = "$via_stitch";
// A thread to where a temporary points: the new thread cannot see the
// temporaries of the flow that starts it, so the target is carried here.
inline constexpr std::string_view thread_target = "$thread";
}  // namespace hidden

// Hashes a name by its characters, held as a string or as a view, so that
// the name tables below are searched with a view and no copy.
struct text_lookup_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using name_map = std::unordered_map<std::string, Value, text_lookup_hash, std::equal_to<>>;
using name_set = std::unordered_set<std::string, text_lookup_hash, std::equal_to<>>;

class symbols {
public:
    symbols(source_set& sources, const syntax::story& story) : _sources(sources), _story(story) {}

    // Declares everything in the story, reporting clashes.
    void declare();

    // ---- Targets ----
    // The target with exactly this full path, or null.
    const target_info* find_target(std::string_view path) const;
    // A divert target named from `from`, by ink's scoping; null when there is
    // none (reported, with a suggestion, when `report`).
    const target_info* resolve_target(std::string_view path, const scope& from, syntax::position where,
                                      bool report) const;
    // The knot has stitches or labels that can be reached from outside it,
    // so its start forwards such entries; likewise a stitch with labels.
    bool dispatches(const syntax::flow* knot_or_stitch) const;
    // Some knot dispatches: the story needs the hidden entry variables.
    bool uses_dispatch() const { return _uses_dispatch; }

    // ---- Names in expressions ----
    bool is_temp(std::string_view name, const scope& from) const { return temp_owner(name, from) != nullptr; }
    // The flow whose temporary or parameter `name` denotes from `from`; null
    // when it denotes none.
    const syntax::flow* temp_owner(std::string_view name, const scope& from) const;
    bool is_global(std::string_view name) const { return _global_kinds.contains(name); }
    bool is_variable(std::string_view name, const scope& from) const { return is_temp(name, from) || is_global(name); }
    // The kind of a global's value; the name must be a global.
    value_kind global_kind(std::string_view name) const;
    const syntax::parameter* find_parameter(std::string_view name, const scope& from) const;
    const syntax::variable_declaration* find_constant(std::string_view name) const;
    const syntax::flow* find_function(std::string_view name) const;
    const syntax::external_declaration* find_external(std::string_view name) const;
    // The function names, sorted (for suggestions).
    std::vector<std::string> function_names() const;

    // ---- Lists ----
    bool is_list(std::string_view name) const { return _list_names.contains(name); }
    bool has_lists() const { return !_list_names.empty(); }
    // The list has valid items and so is in the story file (a list whose
    // line did not parse may have none).
    bool is_defined_list(std::string_view name) const { return _defined_lists.contains(name); }
    // Some list has an item of this plain name.
    bool is_item_name(std::string_view name) const { return _items.contains(name); }
    // The item a plain or `list.item` name denotes. Errors (an unknown item of
    // a known list, a plain name several lists share) are reported when
    // `report`; a shared plain name still gives its first list's item.
    std::optional<list_item_reference> find_item(std::string_view name, syntax::position where, bool report) const;
    // The valid lists, in declaration order.
    const std::vector<list_definition>& lists() const { return _lists; }

    // Every name visible from `from`, sorted: the candidates for a suggestion.
    std::vector<std::string> known_names(const scope& from) const;

private:
    // The temporaries and parameters of one flow: a run of `_temp_names`,
    // sorted and without repeats.
    struct temp_run {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    using hash_table = std::unordered_map<std::uint32_t, std::string>;

    void declare_lists();
    void declare_variables();
    void declare_flows();
    void declare_knot(const syntax::flow& knot);
    bool declare_stitch(const syntax::flow& stitch, const syntax::flow* knot, const dotted_path& path);
    const target_info* find_sibling_label(std::string_view path, const scope& from, syntax::position where, bool report,
                                          bool& ambiguous) const;
    void report_unknown_target(std::string_view path, const scope& from, syntax::position where) const;
    void declare_labels(const syntax::item_list& items, const syntax::flow* knot, const syntax::flow* owner,
                        const dotted_path& prefix);
    void declare_temps(const syntax::flow& flow);
    void collect_temps(const syntax::item_list& items);
    std::span<const std::string_view> temps_of(const syntax::flow* flow) const;
    std::span<const std::string_view> names_of(temp_run run) const;
    bool has_temp(const syntax::flow* flow, std::string_view name) const;
    void add_target(const dotted_path& path, const target_info& info);
    void report_flow_clash(const syntax::flow& flow, const syntax::flow& first);
    void check_name_hashes();
    void check_target_hashes();
    void check_temp_hashes(const hash_table& globals);

    source_set& _sources;
    const syntax::story& _story;

    target_table _targets;  // by full dotted path
    name_map<const syntax::flow*> _functions;
    name_map<const syntax::external_declaration*> _externals;
    name_map<const syntax::variable_declaration*> _constants;
    name_map<value_kind> _global_kinds;                 // variables and lists
    name_map<std::vector<list_item_reference>> _items;  // by plain item name
    name_set _list_names;
    std::vector<list_definition> _lists;
    name_set _defined_lists;
    node_map<bool> _dispatching;  // the knots and stitches that forward entries
    bool _uses_dispatch = false;
    std::size_t _labels_declared = 0;  // labels met by declare_labels so far, clashing ones included

    // Temporaries and parameters by flow. Their names are copies in
    // `_temp_texts`: the code generator lets go of a flow's content once it is
    // laid out, and the top-level content's temporaries are asked for later.
    node_map<temp_run> _temps;
    std::vector<std::string_view> _temp_names;
    std::vector<const syntax::flow*> _temp_flows;  // the flows in `_temps` (those with names), in declaration order
    std::vector<std::string_view> _collected;      // the names of the flow being declared, as found
    syntax::text_store _temp_texts;
    // The runs of the flows of the scope names were last looked up from, in
    // the order stitch, knot, function, root: code asks about many names from
    // one scope in a row, and each flow's run is found once for all of them.
    struct scope_runs {
        scope from;
        std::array<temp_run, 4> runs{};
    };
    const scope_runs& runs_in(const scope& from) const;
    mutable scope_runs _last_scope;
};

}  // namespace ink::compiler

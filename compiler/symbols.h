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
// the story it was built from, and the story must not move.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/source_set.h"
#include "compiler/syntax.h"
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

// A knot, stitch or label a divert can go to.
struct target_info {
    enum class type { knot, stitch, label } what = type::knot;
    const syntax::flow* knot = nullptr;   // the knot the target lies in; null for the top-level content's
    const syntax::flow* owner = nullptr;  // the knot or stitch itself, or the flow a label lies in
    const void* node = nullptr;           // key of its label and container id
    syntax::position where;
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

class symbols {
public:
    symbols(source_set& sources, const syntax::story& story) : _sources(sources), _story(story) {}

    // Declares everything in the story, reporting clashes.
    void declare();

    // ---- Targets ----
    // The target with exactly this full path, or null.
    const target_info* find_target(const std::string& path) const;
    // A divert target named from `from`, by ink's scoping; null when there is
    // none (reported, with a suggestion, when `report`).
    const target_info* resolve_target(const std::string& path, const scope& from, syntax::position where,
                                      bool report) const;
    // The knot has stitches or labels that can be reached from outside it,
    // so its start forwards such entries; likewise a stitch with labels.
    bool dispatches(const syntax::flow* knot_or_stitch) const;
    // Some knot dispatches: the story needs the hidden entry variables.
    bool uses_dispatch() const { return _uses_dispatch; }

    // ---- Names in expressions ----
    bool is_temp(const std::string& name, const scope& from) const { return temp_owner(name, from) != nullptr; }
    // The flow whose temporary or parameter `name` denotes from `from`; null
    // when it denotes none.
    const syntax::flow* temp_owner(const std::string& name, const scope& from) const;
    bool is_global(const std::string& name) const { return _global_kinds.count(name) != 0; }
    bool is_variable(const std::string& name, const scope& from) const {
        return is_temp(name, from) || is_global(name);
    }
    value_kind global_kind(const std::string& name) const { return _global_kinds.at(name); }
    const syntax::parameter* find_parameter(const std::string& name, const scope& from) const;
    const syntax::variable_declaration* find_constant(const std::string& name) const;
    const syntax::flow* find_function(const std::string& name) const;
    const syntax::external_declaration* find_external(const std::string& name) const;
    // The function names, sorted (for suggestions).
    std::vector<std::string> function_names() const;

    // ---- Lists ----
    bool is_list(const std::string& name) const { return _list_names.count(name) != 0; }
    bool has_lists() const { return !_list_names.empty(); }
    // The list has valid items and so is in the story file (a list whose
    // line did not parse may have none).
    bool is_defined_list(const std::string& name) const { return _defined_lists.count(name) != 0; }
    // Some list has an item of this plain name.
    bool is_item_name(const std::string& name) const { return _items.count(name) != 0; }
    // The item a plain or `list.item` name denotes. Errors (an unknown item of
    // a known list, a plain name several lists share) are reported when
    // `report`; a shared plain name still gives its first list's item.
    std::optional<list_item_reference> find_item(const std::string& name, syntax::position where, bool report) const;
    // The valid lists, in declaration order.
    const std::vector<list_definition>& lists() const { return _lists; }

    // Every name visible from `from`, sorted: the candidates for a suggestion.
    std::vector<std::string> known_names(const scope& from) const;

private:
    void declare_lists();
    void declare_variables();
    void declare_flows();
    void declare_knot(const syntax::flow& knot);
    bool declare_stitch(const syntax::flow& stitch, const syntax::flow* knot, const std::string& path);
    const target_info* find_sibling_label(const std::string& path, const scope& from, syntax::position where,
                                          bool report, bool& ambiguous) const;
    void declare_labels(const syntax::item_list& items, const syntax::flow* knot, const syntax::flow* owner,
                        const std::string& prefix);
    void collect_temps(const syntax::item_list& items, std::set<std::string>& temps);
    void add_target(const std::string& name, target_info info);
    void report_flow_clash(const syntax::flow& flow, const syntax::flow& first);
    void check_name_hashes();
    void check_temp_hashes(const std::unordered_map<std::uint32_t, std::string>& globals);

    source_set& _sources;
    const syntax::story& _story;

    std::map<std::string, target_info> _targets;  // by full dotted path
    std::unordered_map<std::string, const syntax::flow*> _functions;
    std::unordered_map<std::string, const syntax::external_declaration*> _externals;
    std::unordered_map<std::string, const syntax::variable_declaration*> _constants;
    std::unordered_map<std::string, value_kind> _global_kinds;                 // variables and lists
    std::unordered_map<const syntax::flow*, std::set<std::string>> _temps;     // temporaries and parameters by flow
    std::unordered_map<std::string, std::vector<list_item_reference>> _items;  // by plain item name
    std::set<std::string> _list_names;
    std::vector<list_definition> _lists;
    std::set<std::string> _defined_lists;
    std::set<const syntax::flow*> _dispatching;  // knots and stitches
    bool _uses_dispatch = false;
    std::size_t _labels_declared = 0;  // labels met by declare_labels so far, clashing ones included
};

}  // namespace ink::compiler

#pragma once
// Warnings about declared things the story never uses: a knot, stitch or
// function that nothing diverts to, tunnels or threads into, calls or reads
// the visit count of, and a variable that is assigned but never read.
//
// The check walks the whole syntax tree once, after the symbols are declared
// and before any code is made, resolving every name from the scope it is
// written in exactly as code generation will. A flow's references to itself
// do not count: a knot that only loops back into itself is still never
// reached. The story starts at its top-level content, which so needs no
// reference; a story with none is started at a knot by its host, and its
// first knot is taken to be that start. A knot (or top-level content) with
// no content of its own passes its visitors on to its first stitch, which so
// counts as used whenever the knot is.
//
// Increments and compound assignments (`~ x++`, `~ x += 1`) write a variable
// without anyone seeing the result, so they are not reads; any other
// appearance of the variable in an expression, in a divert to its value or as
// a reference argument is.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compiler/address_set.h"
#include "compiler/source_set.h"
#include "compiler/symbols.h"
#include "compiler/syntax.h"

namespace ink::compiler {

class reference_check {
public:
    reference_check(source_set& sources, const syntax::story& story, const symbols& table)
        : _sources(sources),
          _story(story),
          _symbols(table) {}

    // Walks the story and finds what it never uses. Call it before the
    // knots' content is released.
    void run();
    // Reports what `run` found, as warnings in source order. Only worth
    // doing for a story without errors: a line that did not parse, or a
    // misspelt name, would make what it meant to use look unused.
    void report();

private:
    // A temporary: the flow whose call frame holds it, and its name. Names
    // are views of the syntax tree's strings, which outlive the check.
    using temp_key = std::pair<const syntax::flow*, std::string_view>;
    struct temp_key_hash {
        std::size_t operator()(const temp_key& key) const {
            return std::hash<const void*>()(key.first) ^ (std::hash<std::string_view>()(key.second) << 1);
        }
    };
    struct temp_declaration {
        temp_key key;
        syntax::position where;
    };

    void walk_flow(const syntax::flow& flow);
    void walk_items(const syntax::item_list& items);
    void walk_item(const syntax::item& it);
    void walk_choice(const syntax::choice& choice);
    void walk_pieces(const std::vector<syntax::piece>& pieces);
    void walk_divert(const syntax::divert_step& step);
    void walk_expression(const syntax::expression& e);
    void walk_name(std::string_view name, syntax::position where);

    bool read_if_variable(std::string_view name);
    void refer_to(std::string_view path, syntax::position where);
    void use(const syntax::flow* flow);

    void find_unused_flows();
    void find_unused_stitches(const syntax::flow& parent, const std::string& prefix);
    void find_unread_variables();
    void warn(syntax::position where, std::string message);

    source_set& _sources;
    const syntax::story& _story;
    const symbols& _symbols;

    scope _scope;                                   // of the flow being walked
    address_set<syntax::flow> _used;  // knots, stitches and functions
    std::unordered_set<std::string_view> _read_globals;
    std::unordered_set<temp_key, temp_key_hash> _read_temps;
    std::vector<temp_declaration> _temps;                             // in the order they were declared
    std::vector<std::pair<syntax::position, std::string>> _warnings;  // found by run, not reported yet
};

}  // namespace ink::compiler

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

#include <set>
#include <string>
#include <utility>
#include <vector>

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
    struct temp_declaration {
        const syntax::flow* owner;  // the flow whose call frame holds it
        std::string name;
        syntax::position where;
    };

    void walk_flow(const syntax::flow& flow);
    void walk_items(const syntax::item_list& items);
    void walk_item(const syntax::item& it);
    void walk_choice(const syntax::choice& choice);
    void walk_pieces(const std::vector<syntax::piece>& pieces);
    void walk_divert(const syntax::divert_step& step);
    void walk_expression(const syntax::expression& e);
    void walk_name(const syntax::expression& e);

    void read_variable(const std::string& name);
    void refer_to(const std::string& path, syntax::position where);
    void use(const syntax::flow* flow);

    void find_unused_flows();
    void find_unused_stitches(const syntax::flow& parent, const std::string& prefix);
    void find_unread_variables();
    void warn(syntax::position where, std::string message);

    source_set& _sources;
    const syntax::story& _story;
    const symbols& _symbols;

    scope _scope;                                                       // of the flow being walked
    std::set<const syntax::flow*> _used;                                // knots, stitches and functions
    std::set<std::string> _read_globals;                                // by name
    std::set<std::pair<const syntax::flow*, std::string>> _read_temps;  // by owner and name
    std::vector<temp_declaration> _temps;                               // in the order they were declared
    std::vector<std::pair<syntax::position, std::string>> _warnings;    // found by run, not reported yet
};

}  // namespace ink::compiler

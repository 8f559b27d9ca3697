#pragma once
// Weave analysis: folding a flow's flat list of items into levels of
// choices and gathers.
//
// A level of depth D is cut at its gathers (depth D) into sections. A choice
// of depth D owns the items after it up to the next choice or gather of depth
// D or less: its body, a level of depth D + 1. Depth is relative: items
// deeper than D that no choice of depth D owns (a weave that starts at `* *`,
// a choice two levels deeper than the one it follows) form a nested level of
// their own at their depth, laid out where they appear; its loose ends fall
// to the next gather that is not deeper.

#include <memory>
#include <vector>

#include "compiler/source_set.h"
#include "compiler/syntax.h"

namespace ink::compiler {

struct weave_level;

struct weave_node {
    const syntax::item* it = nullptr;     // content item or choice (null for a nested level)
    std::unique_ptr<weave_level> body;    // a choice's body
    std::unique_ptr<weave_level> nested;  // a deeper level not owned by a choice
};

struct weave_section {
    const syntax::item* gather = nullptr;  // null for the first section
    std::vector<weave_node> nodes;
};

struct weave_level {
    std::vector<weave_section> sections;
};

// `in_branch`: the items are a branch of a multiline conditional or
// alternative, where gathers are not allowed.
weave_level build_weave(const syntax::item_list& items, source_set& sources, bool in_branch);

}  // namespace ink::compiler

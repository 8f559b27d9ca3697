#include "compiler/weave.h"

#include <algorithm>

namespace ink::compiler {

using namespace syntax;

namespace {

int depth_of(const item& it) {
    if (const choice* c = it.as<choice>()) return c->depth;
    if (const gather* g = it.as<gather>()) return g->depth;
    return 0;
}

// Fills `level` (depth `depth`) from items[i]; returns the first item that
// belongs to a shallower level.
std::size_t build(const item_list& items, std::size_t i, int depth, weave_level& level) {
    level.sections.emplace_back();
    while (i < items.size()) {
        const item& it = items[i];
        const int d = depth_of(it);
        if (d == 0) {
            weave_node node;
            node.it = &it;
            level.sections.back().nodes.push_back(std::move(node));
            ++i;
            continue;
        }
        if (d < depth) return i;
        if (d > depth) {
            // Deeper than the open level: weave depth is relative, so the items
            // form a level of their own at their depth, laid out here.
            weave_node node;
            node.nested = std::make_unique<weave_level>();
            i = build(items, i, d, *node.nested);
            level.sections.back().nodes.push_back(std::move(node));
            continue;
        }
        if (it.as<gather>()) {
            level.sections.emplace_back();
            level.sections.back().gather = &it;
            ++i;
            continue;
        }
        weave_node node;
        node.it = &it;
        node.body = std::make_unique<weave_level>();
        i = build(items, i + 1, depth + 1, *node.body);
        level.sections.back().nodes.push_back(std::move(node));
    }
    return i;
}

}  // namespace

weave_level build_weave(const item_list& items, source_set& sources, bool in_branch) {
    int depth = 1;
    if (in_branch) {
        int shallowest = 0;
        for (const item& it : items) {
            if (it.as<gather>()) {
                sources.error(it.where, "a gather cannot be inside a '{ }' block: end the block first");
            }
            if (const choice* c = it.as<choice>()) {
                int d = c->depth;
                shallowest = shallowest == 0 ? d : std::min(shallowest, d);
            }
        }
        if (shallowest > 0) depth = shallowest;
    }
    weave_level level;
    std::size_t i = 0;
    while (i < items.size() || level.sections.empty()) {
        std::size_t next = build(items, i, depth, level);
        if (next >= items.size()) break;
        // Something shallower than the level (a gather or choice of depth 0 can't
        // occur): only possible with in_branch depths; keep it in a new section.
        i = next;
        depth = std::max(1, depth_of(items[i]));
    }
    return level;
}

}  // namespace ink::compiler

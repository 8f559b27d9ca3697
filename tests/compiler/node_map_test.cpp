// The code generator's table of syntax nodes by address: every node keeps
// its own entry however many there are and however close their addresses.

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "compiler/node_map.h"

namespace ink::compiler {
namespace {

// Nodes `stride` bytes apart, as items in a vector or nodes from one heap.
class node_map_test : public testing::TestWithParam<std::size_t> {};

TEST_P(node_map_test, EveryNodeKeepsItsOwnValueThroughGrowth) {
    const std::size_t stride = GetParam();
    constexpr std::size_t count = 20000;  // many times the first table's size
    std::vector<unsigned char> memory(count * stride);
    node_map<std::size_t> map;
    for (std::size_t i = 0; i < count; ++i) {
        auto [value, added] = map.try_emplace(&memory[i * stride]);
        ASSERT_TRUE(added) << "node " << i;
        EXPECT_EQ(*value, 0u) << "a new entry starts default-made";
        *value = i + 1;
    }
    EXPECT_EQ(map.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const void* node = &memory[i * stride];
        ASSERT_TRUE(map.contains(node)) << "node " << i;
        EXPECT_EQ(map.at(node), i + 1) << "node " << i;
        auto [value, added] = map.try_emplace(node);
        EXPECT_FALSE(added) << "node " << i;
        EXPECT_EQ(*value, i + 1) << "asking again keeps the value";
    }
    EXPECT_EQ(map.size(), count);
}

INSTANTIATE_TEST_SUITE_P(Strides, node_map_test, testing::Values(1, 8, 56, 512));

TEST(NodeMap, UnknownNodesAreNotFound) {
    int known = 0;
    int unknown = 0;
    node_map<int> map;
    EXPECT_EQ(map.find(&known), nullptr) << "an empty map";
    EXPECT_THROW(map.at(&known), std::logic_error);
    *map.try_emplace(&known).first = 7;
    EXPECT_EQ(map.find(&unknown), nullptr);
    EXPECT_FALSE(map.contains(&unknown));
    EXPECT_THROW(map.at(&unknown), std::logic_error);
    EXPECT_EQ(map.at(&known), 7);
}

}  // namespace
}  // namespace ink::compiler

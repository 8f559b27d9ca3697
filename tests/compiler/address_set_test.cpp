#include "compiler/address_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

using ink::compiler::address_set;

// Many additions, most of them repeats and out of order, so that the set
// compacts several times: it must still answer exactly as a std::set would.
TEST(address_set, answers_as_a_set_through_compactions) {
    std::vector<int> things(5000);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, 2999);  // the last 2000 are never added
    address_set<int> set;
    std::set<const int*> expected;
    for (int round = 0; round < 20000; ++round) {
        const int* address = &things[pick(random)];
        set.insert(address);
        set.insert(address);  // a repeat right away
        expected.insert(address);
        if (round % 4999 == 0) {
            for (const int& thing : things) EXPECT_EQ(set.contains(&thing), expected.count(&thing) == 1);
        }
    }
    for (const int& thing : things) EXPECT_EQ(set.contains(&thing), expected.count(&thing) == 1);
}

TEST(address_set, an_empty_set_contains_nothing) {
    int thing = 0;
    address_set<int> set;
    EXPECT_FALSE(set.contains(&thing));
    set.insert(&thing);
    EXPECT_TRUE(set.contains(&thing));
}

}  // namespace

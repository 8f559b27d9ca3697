// The globals' name index, checked against a std::map through long runs of
// additions, replacements and erasures, with names chosen to share cells.
#include "runtime/impl/name_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace ink::runtime::internal {
namespace {

// Every name the index knows gives what the map gives, and the others none.
void expect_agrees(const name_index& index, const std::map<std::uint32_t, std::uint32_t>& reference,
                   const std::vector<std::uint32_t>& names, int step) {
    ASSERT_EQ(index.size(), reference.size()) << "after step " << step;
    for (std::uint32_t name : names) {
        const auto found = reference.find(name);
        const std::uint32_t expected = found == reference.end() ? name_index::none : found->second;
        ASSERT_EQ(index.find(name), expected) << "name " << name << " after step " << step;
    }
}

// The index picks a name's home cell from the top bits of name × 0x9E3779B1,
// so names that are k times that constant's inverse (mod 2^32) have product
// k: small k all share the first cell, k just below 2^32 all share the last
// one and their runs wrap around to the first. Both crowd long runs, which
// is where erasing must move cells back correctly. 0 and all ones are edge
// values of the name space.
std::vector<std::uint32_t> test_names() {
    std::uint32_t inverse = 0x9E3779B1u;  // Newton's iteration doubles the correct low bits each time
    for (int i = 0; i < 5; ++i) inverse *= 2u - 0x9E3779B1u * inverse;
    std::vector<std::uint32_t> names = {0u, ~0u, 1u, 2u, 64u};
    for (std::uint32_t k = 1; k <= 30; ++k) names.push_back(k * inverse);
    for (std::uint32_t k = 1; k <= 30; ++k) names.push_back((0u - k) * inverse);
    for (std::uint32_t i = 0; i < 30; ++i) names.push_back(0x01000193u * i + 12345u);
    return names;
}

TEST(NameIndexTest, CrowdedNamesShareACell) {
    const std::vector<std::uint32_t> names = test_names();
    EXPECT_EQ(names[5] * 0x9E3779B1u, 1u);
    EXPECT_EQ(names[35] * 0x9E3779B1u, ~0u);
}

TEST(NameIndexTest, AgreesWithAMapThroughPutsAndErases) {
    const std::vector<std::uint32_t> names = test_names();
    name_index index;
    std::map<std::uint32_t, std::uint32_t> reference;
    // A fixed generator: runs are repeatable and mix the three operations.
    std::uint32_t state = 1;
    auto draw = [&](std::uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (int step = 0; step < 4000; ++step) {
        const std::uint32_t name = names[draw(static_cast<std::uint32_t>(names.size()))];
        // Erase less often than add, so the table fills past its first growth
        // and then churns around it.
        if (draw(3) == 0) {
            index.erase(name);
            reference.erase(name);
        } else {
            const std::uint32_t slot = draw(1000);
            index.put(name, slot);
            reference[name] = slot;
        }
        expect_agrees(index, reference, names, step);
    }
}

TEST(NameIndexTest, ErasingEveryNameLeavesAnEmptyIndexThatStillWorks) {
    const std::vector<std::uint32_t> names = test_names();
    name_index index;
    for (std::uint32_t i = 0; i < names.size(); ++i) index.put(names[i], i);
    for (std::uint32_t i = 0; i < names.size(); i += 2) index.erase(names[i]);
    for (std::uint32_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(index.find(names[i]), i % 2 == 0 ? name_index::none : i) << "name " << names[i];
    for (std::uint32_t i = 1; i < names.size(); i += 2) index.erase(names[i]);
    EXPECT_EQ(index.size(), 0u);
    index.erase(names[0]);  // absent: nothing happens
    index.put(names[3], 7);
    EXPECT_EQ(index.find(names[3]), 7u);
    index.clear();
    EXPECT_EQ(index.find(names[3]), name_index::none);
    EXPECT_EQ(index.size(), 0u);
}

}  // namespace
}  // namespace ink::runtime::internal

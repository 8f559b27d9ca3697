// Operator dispatcher: the promotion of kinds, every operator's result kind
// and value, the failures, the story's random numbers and the loose text
// containment of "?".

#include "runtime/impl/operation_random.h"
#include "runtime/impl/text_contains.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ink::runtime::internal {
namespace {

struct ContainsCase {
    const char* searched;
    const char* sought;
    bool found;
};

class TextContains : public testing::TestWithParam<ContainsCase> {};

TEST_P(TextContains, FollowsTheLooseWhiteSpaceRule)
{
    const ContainsCase& c = GetParam();
    EXPECT_EQ(text_contains(c.searched, c.sought), c.found) << '"' << c.searched << "\" ? \"" << c.sought << '"';
}

INSTANTIATE_TEST_SUITE_P(Operations, TextContains,
    testing::Values(
        ContainsCase{"hello", "ell", true},
        ContainsCase{"hello", "hello", true},
        ContainsCase{"hello", "helloo", false},
        ContainsCase{"hello", "", true},
        ContainsCase{"  hello", "  ", true},
        ContainsCase{"", "", true},
        ContainsCase{"   ", "", true},
        ContainsCase{"", "a", false},
        ContainsCase{" \t\n", "x", false},
        // a white-space byte of the sought text may be missing in the searched one
        ContainsCase{"xaby", "a b", true},
        ContainsCase{"ab", "ab  ", true},
        ContainsCase{"ab", "a\tb\n", true},
        // but white space of the searched text must be matched
        ContainsCase{"xa by", "ab", false},
        ContainsCase{"xa by", "a b", true},
        // leading white space of both is ignored
        ContainsCase{"  abc", "  abc", true},
        ContainsCase{"abc", "\t bc", true},
        // case sensitive, byte by byte
        ContainsCase{"Hello", "hello", false},
        ContainsCase{"caf\xc3\xa9", "\xc3\xa9", true},
        // a later start position can succeed after an earlier one fails
        ContainsCase{"aab", "ab", true},
        ContainsCase{"abab c", "ab c", true}));

TEST(OperationRandom, SeedOneGivesTheDocumentedDraws)
{
    std::uint32_t state = 1;
    EXPECT_EQ(random_between(state, 1, 6), 4);
    EXPECT_EQ(state, 1103527590u);
}

TEST(OperationRandom, StepMatchesTheLinearCongruentialFormula)
{
    std::uint32_t state = 0xdeadbeefu;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t expected = (1103515245ull * state + 12345ull) % (1ull << 31);
        EXPECT_EQ(advance_random_state(state), expected);
    }
}

TEST(OperationRandom, DrawsStayWithinTheirBounds)
{
    struct Bounds {
        std::int32_t lowest;
        std::int32_t highest;
    };
    const Bounds cases[] = {{1, 6}, {-3, 3}, {7, 7}, {-2147483647 - 1, -2147483647 - 1}, {0, 2147483647}, {-2147483647 - 1, 0}};
    std::uint32_t state = 42;
    for (const Bounds& b : cases) {
        for (int i = 0; i < 200; ++i) {
            const std::int32_t drawn = random_between(state, b.lowest, b.highest);
            EXPECT_GE(drawn, b.lowest);
            EXPECT_LE(drawn, b.highest);
        }
    }
}

} // namespace
} // namespace ink::runtime::internal

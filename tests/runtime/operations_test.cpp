// Operator dispatcher: the promotion of kinds, every operator's result kind
// and value, the failures, the story's random numbers and the loose text
// containment of "?".

#include "runtime/impl/command.h"
#include "runtime/impl/numeric_operations.h"
#include "runtime/impl/operation_promotion.h"
#include "runtime/impl/operation_random.h"
#include "runtime/impl/text_contains.h"
#include "runtime/impl/unary_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

namespace ink::runtime::internal {

// Readable failure output: the kind's number and the payload as the kind reads it.
void PrintTo(const value& v, std::ostream* out)
{
    *out << "kind " << static_cast<std::uint32_t>(v.type()) << ' ';
    switch (v.type()) {
    case value_type::boolean: *out << (v.get_bool() ? "true" : "false"); break;
    case value_type::uint32: *out << v.get_uint32() << 'u'; break;
    case value_type::int32: *out << v.get_int32(); break;
    case value_type::float32: *out << v.get_float() << 'f'; break;
    case value_type::list_flag: *out << "flag(" << v.get_list_flag().list_index << ", " << v.get_list_flag().position << ')'; break;
    case value_type::string: *out << '"' << v.get_string() << '"'; break;
    default: *out << "word " << v.first_word(); break;
    }
}

namespace {

value B(bool b) { return value(b); }
value I(std::int32_t i) { return value(i); }
value U(std::uint32_t u) { return value(u); }
value F(float f) { return value(f); }
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

// The outcome of one operation: the value pushed, or the message it failed with.
struct Outcome {
    value result;
    std::string error;
};

Outcome outcome_of(auto&& operation)
{
    try {
        return {operation(), {}};
    } catch (const std::runtime_error& e) {
        return {value(), e.what()};
    }
}

Outcome run_binary(Command command, const value& left, const value& right, std::uint32_t& rng)
{
    return outcome_of([&] { return numeric_operation(command, promote(left.type(), right.type()), left, right, rng); });
}

Outcome run_unary(Command command, const value& operand)
{
    return outcome_of([&] { return unary_operation(command, operand); });
}

// A NaN result is compared by being a NaN; everything else byte for byte.
bool same(const value& a, const value& b)
{
    if (a.type() == value_type::float32 && b.type() == value_type::float32 && std::isnan(a.get_float())) {
        return std::isnan(b.get_float());
    }
    return a == b;
}

constexpr const char* unsupported = "Operation for value not supported!";

struct BinaryCase {
    Command command;
    value left;
    value right;
    value expected;                 // ignored when `error` is set
    const char* error = nullptr;
};

void PrintTo(const BinaryCase& c, std::ostream* out)
{
    *out << command_name(c.command) << " on ";
    PrintTo(c.left, out);
    *out << " and ";
    PrintTo(c.right, out);
}

class NumericBinary : public testing::TestWithParam<BinaryCase> {};

TEST_P(NumericBinary, GivesTheKindAndValueOfItsRow)
{
    const BinaryCase& c = GetParam();
    std::uint32_t rng = 1;
    const Outcome got = run_binary(c.command, c.left, c.right, rng);
    if (c.error != nullptr) {
        EXPECT_EQ(got.error, c.error);
        return;
    }
    ASSERT_EQ(got.error, "");
    EXPECT_TRUE(same(got.result, c.expected)) << testing::PrintToString(got.result) << " expected "
                                              << testing::PrintToString(c.expected);
}

using C = Command;

INSTANTIATE_TEST_SUITE_P(Booleans, NumericBinary, testing::Values(
    // "+" is a logical or, "*" a logical and; "-", "/" and "%" compute on 0 and 1 as int32
    BinaryCase{C::ADD, B(true), B(true), B(true)},
    BinaryCase{C::ADD, B(false), B(false), B(false)},
    BinaryCase{C::SUBTRACT, B(true), B(true), I(0)},
    BinaryCase{C::SUBTRACT, B(false), B(true), I(-1)},
    BinaryCase{C::MULTIPLY, B(true), B(false), B(false)},
    BinaryCase{C::DIVIDE, B(true), B(true), I(1)},
    BinaryCase{C::MOD, B(true), B(true), I(0)},
    BinaryCase{C::DIVIDE, B(true), B(false), {}, "Division by zero"},
    BinaryCase{C::MOD, B(false), B(false), {}, "Division by zero"},
    BinaryCase{C::GREATER_THAN, B(true), B(false), B(true)},
    BinaryCase{C::LESS_THAN, B(true), B(false), B(false)},
    BinaryCase{C::GREATER_THAN_OR_EQUALS, B(false), B(true), B(false)},
    BinaryCase{C::LESS_THAN_OR_EQUALS, B(false), B(true), B(true)},
    BinaryCase{C::NOT_EQUAL, B(true), B(false), B(true)},
    BinaryCase{C::IS_EQUAL, B(false), B(false), B(true)},
    BinaryCase{C::AND, B(true), B(false), B(false)},
    BinaryCase{C::OR, B(true), B(false), B(true)},
    BinaryCase{C::MIN, B(true), B(false), B(false)},
    BinaryCase{C::MAX, B(false), B(true), B(true)},
    BinaryCase{C::RANDOM, B(false), B(true), {}, unsupported},
    BinaryCase{C::HAS, B(false), B(true), {}, unsupported},
    // a boolean meets an int32 as an int32 and a float as a float
    BinaryCase{C::ADD, B(true), I(1), I(2)},
    BinaryCase{C::ADD, B(true), F(1.5f), F(2.5f)},
    BinaryCase{C::ADD, B(true), U(4), U(5)}));

INSTANTIATE_TEST_SUITE_P(Int32, NumericBinary, testing::Values(
    BinaryCase{C::ADD, I(2), I(3), I(5)},
    BinaryCase{C::ADD, I(int_max), I(1), I(int_min)},
    BinaryCase{C::SUBTRACT, I(int_min), I(1), I(int_max)},
    BinaryCase{C::MULTIPLY, I(65536), I(65536), I(0)},
    BinaryCase{C::DIVIDE, I(7), I(-2), I(-3)},
    BinaryCase{C::DIVIDE, I(-7), I(2), I(-3)},
    BinaryCase{C::MOD, I(7), I(3), I(1)},
    BinaryCase{C::MOD, I(-7), I(3), I(-1)},
    BinaryCase{C::MOD, I(7), I(-3), I(1)},
    BinaryCase{C::DIVIDE, I(1), I(0), {}, "Division by zero"},
    BinaryCase{C::MOD, I(1), I(0), {}, "Division by zero"},
    BinaryCase{C::DIVIDE, I(int_min), I(-1), {}, "Integer overflow in division"},
    BinaryCase{C::MOD, I(int_min), I(-1), {}, "Integer overflow in division"},
    BinaryCase{C::DIVIDE, I(int_min), I(1), I(int_min)},
    BinaryCase{C::GREATER_THAN, I(-1), I(0), B(false)},
    BinaryCase{C::LESS_THAN_OR_EQUALS, I(3), I(3), B(true)},
    BinaryCase{C::AND, I(2), I(0), B(false)},
    BinaryCase{C::OR, I(0), I(-5), B(true)},
    BinaryCase{C::MIN, I(-4), I(3), I(-4)},
    BinaryCase{C::MAX, I(-4), I(3), I(3)},
    BinaryCase{C::RANDOM, I(1), I(6), I(4)},
    BinaryCase{C::RANDOM, I(9), I(9), I(9)},
    BinaryCase{C::INTERSECTION, I(1), I(2), {}, unsupported}));

INSTANTIATE_TEST_SUITE_P(Uint32, NumericBinary, testing::Values(
    BinaryCase{C::SUBTRACT, U(0), U(1), U(4294967295u)},
    BinaryCase{C::DIVIDE, U(4294967295u), U(2), U(2147483647u)},
    BinaryCase{C::MOD, U(4294967295u), U(10), U(5)},
    BinaryCase{C::DIVIDE, U(1), U(0), {}, "Division by zero"},
    BinaryCase{C::MOD, U(1), U(0), {}, "Division by zero"},
    BinaryCase{C::GREATER_THAN, U(4294967295u), U(1), B(true)},
    BinaryCase{C::MIN, U(4294967295u), U(1), U(1)},
    BinaryCase{C::RANDOM, U(1), U(6), {}, unsupported},
    // the host's unsigned numbers never meet the story's signed ones
    BinaryCase{C::ADD, U(1), I(1), {}, unsupported},
    BinaryCase{C::IS_EQUAL, I(1), U(1), {}, unsupported},
    BinaryCase{C::ADD, U(1), F(0.5f), F(1.5f)}));

INSTANTIATE_TEST_SUITE_P(Float32, NumericBinary, testing::Values(
    BinaryCase{C::ADD, I(1), F(2.5f), F(3.5f)},
    BinaryCase{C::DIVIDE, F(1.0f), F(4.0f), F(0.25f)},
    BinaryCase{C::DIVIDE, I(1), F(0.0f), F(std::numeric_limits<float>::infinity())},
    BinaryCase{C::MULTIPLY, F(0.1f), F(3.0f), F(0.1f * 3.0f)},
    BinaryCase{C::MOD, F(5.5f), F(2.0f), {}, unsupported},
    BinaryCase{C::AND, F(1.0f), F(1.0f), {}, unsupported},
    BinaryCase{C::RANDOM, F(1.0f), F(2.0f), {}, unsupported},
    BinaryCase{C::IS_EQUAL, F(nan), F(nan), B(false)},
    BinaryCase{C::NOT_EQUAL, F(nan), F(1.0f), B(true)},
    BinaryCase{C::GREATER_THAN_OR_EQUALS, F(nan), F(1.0f), B(false)},
    // MIN and MAX keep the left operand only when it strictly wins
    BinaryCase{C::MIN, F(nan), F(1.0f), F(1.0f)},
    BinaryCase{C::MIN, F(1.0f), F(nan), F(nan)},
    BinaryCase{C::MAX, F(nan), F(1.0f), F(1.0f)},
    BinaryCase{C::MAX, F(2.0f), F(1.0f), F(2.0f)}));

struct UnaryCase {
    Command command;
    value operand;
    value expected;
    const char* error = nullptr;
};

void PrintTo(const UnaryCase& c, std::ostream* out)
{
    *out << command_name(c.command) << " on ";
    PrintTo(c.operand, out);
}

class NumericUnary : public testing::TestWithParam<UnaryCase> {};

TEST_P(NumericUnary, GivesTheKindAndValueOfItsRow)
{
    const UnaryCase& c = GetParam();
    const Outcome got = run_unary(c.command, c.operand);
    if (c.error != nullptr) {
        EXPECT_EQ(got.error, c.error);
        return;
    }
    ASSERT_EQ(got.error, "");
    EXPECT_TRUE(same(got.result, c.expected)) << testing::PrintToString(got.result) << " expected "
                                              << testing::PrintToString(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, NumericUnary, testing::Values(
    UnaryCase{C::NOT, B(true), B(false)},
    UnaryCase{C::NOT, I(0), B(true)},
    UnaryCase{C::NOT, U(7), B(false)},
    UnaryCase{C::NOT, F(0.0f), {}, unsupported},
    UnaryCase{C::NOT, value("", string_origin::story), {}, unsupported},
    UnaryCase{C::NEGATE, B(true), I(-1)},
    UnaryCase{C::NEGATE, B(false), I(0)},
    UnaryCase{C::NEGATE, I(5), I(-5)},
    UnaryCase{C::NEGATE, I(int_min), I(int_min)},
    UnaryCase{C::NEGATE, F(2.5f), F(-2.5f)},
    UnaryCase{C::NEGATE, U(1), {}, unsupported},
    UnaryCase{C::FLOOR, F(-2.5f), F(-3.0f)},
    UnaryCase{C::FLOOR, F(-2.0f), F(-2.0f)},
    UnaryCase{C::FLOOR, I(5), I(5)},
    UnaryCase{C::FLOOR, B(true), B(true)},
    UnaryCase{C::CEILING, F(-2.5f), F(-2.0f)},
    UnaryCase{C::CEILING, F(2.1f), F(3.0f)},
    UnaryCase{C::CEILING, U(4), U(4)},
    UnaryCase{C::CEILING, value("1.5", string_origin::story), {}, unsupported},
    UnaryCase{C::INT_CAST, F(-2.7f), I(-2)},
    UnaryCase{C::INT_CAST, F(2.7f), I(2)},
    UnaryCase{C::INT_CAST, B(true), I(1)},
    UnaryCase{C::INT_CAST, U(4294967295u), I(-1)},
    // floats beyond the int32 range saturate and a NaN gives 0
    UnaryCase{C::INT_CAST, F(3e9f), I(int_max)},
    UnaryCase{C::INT_CAST, F(-3e9f), I(int_min)},
    UnaryCase{C::INT_CAST, F(-2147483648.0f), I(int_min)},
    UnaryCase{C::INT_CAST, F(nan), I(0)},
    UnaryCase{C::LIST_COUNT, I(1), {}, unsupported}));

TEST(OperationPromotion, TableIsSymmetricAndOnlyDivertsMeetDiverts)
{
    for (std::uint32_t a = 0; a < operand_kind_count; ++a) {
        for (std::uint32_t b = 0; b < operand_kind_count; ++b) {
            const auto left = static_cast<value_type>(a);
            const auto right = static_cast<value_type>(b);
            EXPECT_EQ(promote(left, right), promote(right, left)) << a << ", " << b;
            const bool divert = left == value_type::divert || right == value_type::divert;
            if (divert && left != right) {
                EXPECT_EQ(promote(left, right), value_type::none) << a << ", " << b;
            }
        }
    }
}

TEST(OperationPromotion, NotableCells)
{
    using T = value_type;
    struct Cell {
        T left;
        T right;
        T kind;
    };
    const Cell cells[] = {
        {T::uint32, T::int32, T::none},
        {T::boolean, T::string, T::none},
        {T::list_flag, T::list_flag, T::list},
        {T::list_flag, T::int32, T::list_flag},
        {T::list, T::float32, T::none},
        {T::float32, T::string, T::string},
        {T::uint32, T::string, T::string},
        {T::boolean, T::boolean, T::boolean},
        {T::boolean, T::list, T::list},
        {T::divert, T::divert, T::divert},
        {T::none, T::none, T::none},
        {T::newline, T::newline, T::none},
        {T::string, T::marker, T::none},
        {T::function_frame, T::int32, T::none},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(promote(c.left, c.right), c.kind)
            << static_cast<int>(c.left) << ", " << static_cast<int>(c.right);
    }
}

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

// Operator dispatcher: the promotion of kinds, every operator's result kind
// and value, the failures, the story's random numbers and the loose text
// containment of "?".

#include "runtime/impl/operations.h"

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/operation_promotion.h"
#include "runtime/impl/operation_random.h"
#include "runtime/impl/stack.h"
#include "runtime/impl/story_file.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/string_table.h"
#include "runtime/impl/text_contains.h"
#include "story_format/story_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ink::runtime::internal {

// Readable failure output: the kind's number and the payload as the kind reads it.
void PrintTo(const value& v, std::ostream* out) {
    *out << "kind " << static_cast<std::uint32_t>(v.type()) << ' ';
    // A kind is read through its own getter; one without a case, such as a list, a divert target
    // or a marker, falls to the raw word, so a failing comparison can still print something for
    // it.
    switch (v.type()) {
        case value_type::boolean:
            *out << (v.get_bool() ? "true" : "false");
            break;
        case value_type::uint32:
            *out << v.get_uint32() << 'u';
            break;
        case value_type::int32:
            *out << v.get_int32();
            break;
        case value_type::float32:
            *out << v.get_float() << 'f';
            break;
        // The second number is the position inside the list, not the stored value: y of list A
        // prints as flag(0, 1) although the story gave it 3.
        case value_type::list_flag:
            *out << "flag(" << v.get_list_flag().list_index << ", " << v.get_list_flag().position << ')';
            break;
        case value_type::string:
            *out << '"' << v.get_string() << '"';
            break;
        default:
            *out << "word " << v.first_word();
            break;
    }
}

namespace {

// These helpers fix an operand's kind where it is written. I(1) and U(1) are different operands to
// the dispatcher, and the tables have rows in which the two are refused together, so a bare
// literal would leave the tested kind unclear.
value B(bool b) {
    return value(b);
}
value I(std::int32_t i) {
    return value(i);
}
value U(std::uint32_t u) {
    return value(u);
}
value F(float f) {
    return value(f);
}
// A NaN compares unequal to itself, so an expected result written with it has to go through same()
// and cannot be checked with a plain float comparison.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// The two ends of int32 are where results stop fitting: int_max + 1, int_min - 1, -int_min and
// int_min / -1 all leave the range, and the tables below say for each whether it wraps or fails.
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

// The outcome of one operation: the value pushed, or the message it failed with.
struct Outcome {
    value result;
    // Empty means the operation succeeded. The tests tell success from failure by this text alone,
    // because `result` is a default value after a failure.
    std::string error;
};

// Turns a thrown std::runtime_error into data, so that a table row can compare its message.
// Another exception type is not caught and reaches Google Test as a failure of the test.
Outcome outcome_of(auto&& operation) {
    try {
        return {operation(), {}};
    } catch (const std::runtime_error& e) {
        return {value(), e.what()};
    }
}

// A story with two lists, A with x = 1 and y = 3 and B with z = 2 and w = 3
// (stored values after the names), and two containers whose starts are
// divert targets for "readc" and "turns".
struct ExampleStory {
    std::vector<std::uint8_t> bytes;
    // Taken just before the container is opened, so a divert to it lands on the container's start,
    // which is what the visit and turn lookups need.
    std::uint32_t knot_offset = 0;   // start of the container "knot"
    std::uint32_t inner_offset = 0;  // an instruction inside "knot" that starts no container
    // The visit counter is addressed by this id, while "readc" and "turns" get the offset; the
    // tests use both to show that they lead to the same container.
    std::uint32_t knot_id = 0;
};

// The order of the additions fixes the numbers used throughout the tests: A is list 0 and B is
// list 1, and positions count from 0 in the order given. So x is {0, 0}, y is {0, 1}, z is {1, 0}
// and w is {1, 1}, while their stored values are 1, 3, 2 and 3.
ExampleStory example_story() {
    using ink::story_format::story_writer;
    story_writer w;
    w.add_list("A", {{"x", 1}, {"y", 3}});
    w.add_list("B", {{"z", 2}, {"w", 3}});
    ExampleStory story;
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    w.emit(Command::END);
    story.knot_offset = w.here();
    // Both kinds of tracking are switched on, since the same container serves the visit count test
    // and the turn count test.
    story.knot_id = w.begin_container(
        "knot", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_TRACK_TURNS);
    // Read after the container was opened, so this is the offset of the DONE below it: a valid
    // instruction inside "knot" that is not the container's start.
    story.inner_offset = w.here();
    w.emit(Command::DONE);
    w.end_container();
    w.end_container();
    // The containers are closed before the bytes are taken. The story keeps them in its own
    // vector, because the writer ends with this function.
    story.bytes = w.bytes();
    return story;
}

// A dispatcher wired to a real story and global store, as a runner wires it.
class OperationsTest : public testing::Test {
protected:
    // Members are built in the order they are declared, and each of the next ones needs an earlier
    // one: the story reads the bytes, the globals read the story, the two references bind to
    // tables inside the globals, and the dispatcher takes them all. Moving a declaration up can
    // hand out a member that is not built yet.
    ExampleStory example = example_story();
    story_file story{example.bytes};
    globals_impl globals{story};
    list_table& lists = globals.lists();
    string_table& strings = globals.strings();
    eval_stack<20> stack;
    // The dispatcher advances this very variable, so a test can set it to replay a draw and read
    // it to see how far the state moved. Google Test builds a new fixture for each test, so a
    // parameter row with RANDOM starts from 1.
    std::uint32_t rng = 1;
    std::uint32_t offered_choices = 0;
    // The lambda reads offered_choices when the command runs, not when the dispatcher is built, so
    // a test can set the count afterwards.
    operations dispatcher{lists, strings, story, globals, rng, [this] { return offered_choices; }};

    // Pushes `operands` in order (the last is on top), runs `command`, and
    // takes the one result off the stack again.
    Outcome run(Command command, std::initializer_list<value> operands) {
        // The stack must be empty on entry, or the check for leftovers below fails even when the
        // operation is right. Tests that want values underneath push and execute by themselves.
        for (const value& operand : operands) {
            stack.push(operand);
        }
        // The pop belongs inside the guarded call: an operation that pushed no result then shows
        // up as a pop error in the outcome instead of an exception that ends the test.
        Outcome outcome = outcome_of([&] {
            dispatcher.execute(command, stack);
            return stack.pop();
        });
        // This also runs after a failure, so each failing row checks as well that the operation
        // took its operands off before it threw.
        EXPECT_TRUE(stack.empty()) << "the operation left values on the stack or popped too few";
        return outcome;
    }
};

// A NaN result is compared by being a NaN; everything else byte for byte.
bool same(const value& a, const value& b) {
    // Only a NaN on the left enters this branch, and then the right one must be a NaN too. If just
    // the right one is a NaN, the comparison below decides.
    if (a.type() == value_type::float32 && b.type() == value_type::float32 && std::isnan(a.get_float())) {
        return std::isnan(b.get_float());
    }
    return a == b;
}

// The rows compare the whole message, so a change of wording in the dispatcher has to be repeated
// here and in the tables that spell it out.
constexpr const char* unsupported = "Operation for value not supported!";

// A row is an aggregate with the error last: a succeeding row leaves it out and gets the null
// pointer, and a failing row writes {} for the expected value to reach it.
struct BinaryCase {
    Command command;
    value left;
    value right;
    value expected;  // ignored when `error` is set
    const char* error = nullptr;
};

// Google Test finds this overload through the namespace of BinaryCase, so it has to stay beside
// that type; otherwise a failing row is printed as raw bytes.
void PrintTo(const BinaryCase& c, std::ostream* out) {
    *out << command_name(c.command) << " on ";
    PrintTo(c.left, out);
    *out << " and ";
    PrintTo(c.right, out);
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. A row gets its own fixture and cannot see lists, strings or random state
// left by another row.
class NumericBinary : public OperationsTest, public testing::WithParamInterface<BinaryCase> {};

TEST_P(NumericBinary, GivesTheKindAndValueOfItsRow) {
    const BinaryCase& c = GetParam();
    const Outcome got = run(c.command, {c.left, c.right});
    if (c.error != nullptr) {
        EXPECT_EQ(got.error, c.error);
        return;
    }
    // Stops the test before the comparison: after an unexpected failure the result is a default
    // value, and the message is the useful part to report.
    ASSERT_EQ(got.error, "");
    EXPECT_TRUE(same(got.result, c.expected))
        << testing::PrintToString(got.result) << " expected " << testing::PrintToString(c.expected);
}

using C = Command;

// The rows fix the kind of the result as well as its number. true + true stays a boolean, but true
// - true is the int32 0 and false - true is 0 - 1 = -1. With another kind the boolean gives way:
// true + 1 is the int32 2 and true + 1.5 the float 2.5.
INSTANTIATE_TEST_SUITE_P(
    Booleans, NumericBinary,
    testing::Values(
        // "+" is a logical or, "*" a logical and; "-", "/" and "%" compute on 0 and 1 as int32
        BinaryCase{C::ADD, B(true), B(true), B(true)}, BinaryCase{C::ADD, B(false), B(false), B(false)},
        BinaryCase{C::SUBTRACT, B(true), B(true), I(0)}, BinaryCase{C::SUBTRACT, B(false), B(true), I(-1)},
        BinaryCase{C::MULTIPLY, B(true), B(false), B(false)}, BinaryCase{C::DIVIDE, B(true), B(true), I(1)},
        BinaryCase{C::MOD, B(true), B(true), I(0)}, BinaryCase{C::DIVIDE, B(true), B(false), {}, "Division by zero"},
        BinaryCase{C::MOD, B(false), B(false), {}, "Division by zero"},
        BinaryCase{C::GREATER_THAN, B(true), B(false), B(true)}, BinaryCase{C::LESS_THAN, B(true), B(false), B(false)},
        BinaryCase{C::GREATER_THAN_OR_EQUALS, B(false), B(true), B(false)},
        BinaryCase{C::LESS_THAN_OR_EQUALS, B(false), B(true), B(true)},
        BinaryCase{C::NOT_EQUAL, B(true), B(false), B(true)}, BinaryCase{C::IS_EQUAL, B(false), B(false), B(true)},
        BinaryCase{C::AND, B(true), B(false), B(false)}, BinaryCase{C::OR, B(true), B(false), B(true)},
        BinaryCase{C::MIN, B(true), B(false), B(false)}, BinaryCase{C::MAX, B(false), B(true), B(true)},
        BinaryCase{C::RANDOM, B(false), B(true), {}, unsupported},
        BinaryCase{C::HAS, B(false), B(true), {}, unsupported},
        // a boolean meets an int32 as an int32 and a float as a float
        BinaryCase{C::ADD, B(true), I(1), I(2)}, BinaryCase{C::ADD, B(true), F(1.5f), F(2.5f)},
        BinaryCase{C::ADD, B(true), U(4), U(5)}));

// Sums, differences and products wrap: 65536 * 65536 is 2^32, which leaves 0. Division cuts toward
// zero, so -7 / 2 is -3 and the remainder is -7 - (-2 * 3) = -1 for MOD by 3. int_min / -1 would
// be 2^31, one more than int_max, and is refused instead of wrapped, and so is its remainder.
// RANDOM(1, 6) gives 4 from the fixture's starting state 1.
INSTANTIATE_TEST_SUITE_P(
    Int32, NumericBinary,
    testing::Values(BinaryCase{C::ADD, I(2), I(3), I(5)}, BinaryCase{C::ADD, I(int_max), I(1), I(int_min)},
                    BinaryCase{C::SUBTRACT, I(int_min), I(1), I(int_max)},
                    BinaryCase{C::MULTIPLY, I(65536), I(65536), I(0)}, BinaryCase{C::DIVIDE, I(7), I(-2), I(-3)},
                    BinaryCase{C::DIVIDE, I(-7), I(2), I(-3)}, BinaryCase{C::MOD, I(7), I(3), I(1)},
                    BinaryCase{C::MOD, I(-7), I(3), I(-1)}, BinaryCase{C::MOD, I(7), I(-3), I(1)},
                    BinaryCase{C::DIVIDE, I(1), I(0), {}, "Division by zero"},
                    BinaryCase{C::MOD, I(1), I(0), {}, "Division by zero"},
                    BinaryCase{C::DIVIDE, I(int_min), I(-1), {}, "Integer overflow in division"},
                    BinaryCase{C::MOD, I(int_min), I(-1), {}, "Integer overflow in division"},
                    BinaryCase{C::DIVIDE, I(int_min), I(1), I(int_min)},
                    BinaryCase{C::GREATER_THAN, I(-1), I(0), B(false)},
                    BinaryCase{C::LESS_THAN_OR_EQUALS, I(3), I(3), B(true)}, BinaryCase{C::AND, I(2), I(0), B(false)},
                    BinaryCase{C::OR, I(0), I(-5), B(true)}, BinaryCase{C::MIN, I(-4), I(3), I(-4)},
                    BinaryCase{C::MAX, I(-4), I(3), I(3)}, BinaryCase{C::RANDOM, I(1), I(6), I(4)},
                    BinaryCase{C::RANDOM, I(9), I(9), I(9)}, BinaryCase{C::INTERSECTION, I(1), I(2), {}, unsupported}));

// The bits that mean -1 in int32 are the largest number here: 0 - 1 wraps to 4294967295, which is
// greater than 1 and loses MIN against it. A kind that slipped into signed arithmetic would turn
// these rows around.
INSTANTIATE_TEST_SUITE_P(Uint32, NumericBinary,
                         testing::Values(BinaryCase{C::SUBTRACT, U(0), U(1), U(4294967295u)},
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

// Zero is a legal divisor for floats: 1 / 0.0 is infinity and 1 % 0.0 a NaN, where int32 and
// uint32 fail. An int32 that meets a float is converted first, so 7 % 2.5 is 7 - 2 * 2.5 = 2. With
// a NaN the order matters: MIN(NaN, 1) gives 1, because NaN < 1 is false and the right operand is
// taken, while MIN(1, NaN) gives the NaN.
INSTANTIATE_TEST_SUITE_P(
    Float32, NumericBinary,
    testing::Values(BinaryCase{C::ADD, I(1), F(2.5f), F(3.5f)}, BinaryCase{C::DIVIDE, F(1.0f), F(4.0f), F(0.25f)},
                    BinaryCase{C::DIVIDE, I(1), F(0.0f), F(std::numeric_limits<float>::infinity())},
                    BinaryCase{C::MULTIPLY, F(0.1f), F(3.0f), F(0.1f * 3.0f)},
                    // the remainder keeps the sign of the dividend
                    BinaryCase{C::MOD, F(5.5f), F(2.0f), F(1.5f)}, BinaryCase{C::MOD, F(-5.5f), F(2.0f), F(-1.5f)},
                    BinaryCase{C::MOD, F(5.5f), F(-2.0f), F(1.5f)}, BinaryCase{C::MOD, I(7), F(2.5f), F(2.0f)},
                    BinaryCase{C::MOD, F(1.0f), F(0.0f), F(nan)},
                    // a float is true when it is not zero
                    BinaryCase{C::AND, F(1.0f), F(0.5f), B(true)}, BinaryCase{C::AND, F(1.0f), F(0.0f), B(false)},
                    BinaryCase{C::OR, F(0.0f), F(0.0f), B(false)}, BinaryCase{C::OR, I(0), F(-0.5f), B(true)},
                    BinaryCase{C::RANDOM, F(1.0f), F(2.0f), {}, unsupported},
                    BinaryCase{C::IS_EQUAL, F(nan), F(nan), B(false)},
                    BinaryCase{C::NOT_EQUAL, F(nan), F(1.0f), B(true)},
                    BinaryCase{C::GREATER_THAN_OR_EQUALS, F(nan), F(1.0f), B(false)},
                    // MIN and MAX keep the left operand only when it strictly wins
                    BinaryCase{C::MIN, F(nan), F(1.0f), F(1.0f)}, BinaryCase{C::MIN, F(1.0f), F(nan), F(nan)},
                    BinaryCase{C::MAX, F(nan), F(1.0f), F(1.0f)}, BinaryCase{C::MAX, F(2.0f), F(1.0f), F(2.0f)}));

// "&&" and "||" with a text: a text is true when it is not empty, a number
// when it is not zero, whatever the other operand is.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericBinary,
    testing::Values(BinaryCase{C::AND, value("a", string_origin::story), value("b", string_origin::story), B(true)},
                    BinaryCase{C::AND, value("a", string_origin::story), value("", string_origin::story), B(false)},
                    BinaryCase{C::OR, value("", string_origin::story), value("", string_origin::story), B(false)},
                    BinaryCase{C::OR, value("", string_origin::story), F(0.5f), B(true)},
                    BinaryCase{C::AND, B(true), value("", string_origin::story), B(false)},
                    BinaryCase{C::OR, I(0), value("x", string_origin::story), B(true)},
                    BinaryCase{C::AND, U(2), value("x", string_origin::story), B(true)}));

// "POW": exact in int32 (wrapping) for an int32 base and a non-negative
// int32 exponent, in float otherwise.
INSTANTIATE_TEST_SUITE_P(
    Power, NumericBinary,
    testing::Values(BinaryCase{C::POW, I(2), I(10), I(1024)}, BinaryCase{C::POW, I(-3), I(3), I(-27)},
                    BinaryCase{C::POW, I(7), I(0), I(1)}, BinaryCase{C::POW, I(2), I(31), I(int_min)},
                    BinaryCase{C::POW, I(2), I(-1), F(0.5f)}, BinaryCase{C::POW, F(2.0f), I(3), F(8.0f)},
                    BinaryCase{C::POW, I(4), F(0.5f), F(2.0f)}, BinaryCase{C::POW, F(-8.0f), F(0.5f), F(nan)},
                    BinaryCase{C::POW, value("2", string_origin::story), I(2), {}, unsupported}));

// Laid out as the binary rows are: `error` comes last, and when it is set the expected value is
// not looked at.
struct UnaryCase {
    Command command;
    value operand;
    value expected;
    const char* error = nullptr;
};

void PrintTo(const UnaryCase& c, std::ostream* out) {
    *out << command_name(c.command) << " on ";
    PrintTo(c.operand, out);
}

class NumericUnary : public OperationsTest, public testing::WithParamInterface<UnaryCase> {};

// Goes through run() as the binary rows do, so a unary operator is also held to popping one
// operand and pushing one result.
TEST_P(NumericUnary, GivesTheKindAndValueOfItsRow) {
    const UnaryCase& c = GetParam();
    const Outcome got = run(c.command, {c.operand});
    if (c.error != nullptr) {
        EXPECT_EQ(got.error, c.error);
        return;
    }
    ASSERT_EQ(got.error, "");
    EXPECT_TRUE(same(got.result, c.expected))
        << testing::PrintToString(got.result) << " expected " << testing::PrintToString(c.expected);
}

// Rounding leaves the kind alone: FLOOR of -2.5 is the float -3, and a boolean or an integer comes
// back as it was. INT_CAST cuts toward zero instead, so -2.7 becomes -2, and the uint32 4294967295
// keeps its bits and reads as -1. Negating int_min gives int_min, since 2^31 does not fit.
// -2147483648.0f is exactly int_min and so is still in range, unlike -3e9, which saturates to it.
INSTANTIATE_TEST_SUITE_P(
    Operations, NumericUnary,
    testing::Values(UnaryCase{C::NOT, B(true), B(false)}, UnaryCase{C::NOT, I(0), B(true)},
                    UnaryCase{C::NOT, U(7), B(false)}, UnaryCase{C::NOT, F(0.0f), B(true)},
                    UnaryCase{C::NOT, F(-0.25f), B(false)}, UnaryCase{C::NOT, value("", string_origin::story), B(true)},
                    UnaryCase{C::NOT, value("a", string_origin::story), B(false)},
                    UnaryCase{C::FLOAT_CAST, I(3), F(3.0f)}, UnaryCase{C::FLOAT_CAST, B(true), F(1.0f)},
                    UnaryCase{C::FLOAT_CAST, F(2.5f), F(2.5f)}, UnaryCase{C::FLOAT_CAST, U(4), F(4.0f)},
                    UnaryCase{C::FLOAT_CAST, value("1", string_origin::story), {}, unsupported},
                    UnaryCase{C::NEGATE, B(true), I(-1)}, UnaryCase{C::NEGATE, B(false), I(0)},
                    UnaryCase{C::NEGATE, I(5), I(-5)}, UnaryCase{C::NEGATE, I(int_min), I(int_min)},
                    UnaryCase{C::NEGATE, F(2.5f), F(-2.5f)}, UnaryCase{C::NEGATE, U(1), {}, unsupported},
                    UnaryCase{C::FLOOR, F(-2.5f), F(-3.0f)}, UnaryCase{C::FLOOR, F(-2.0f), F(-2.0f)},
                    UnaryCase{C::FLOOR, I(5), I(5)}, UnaryCase{C::FLOOR, B(true), B(true)},
                    UnaryCase{C::CEILING, F(-2.5f), F(-2.0f)}, UnaryCase{C::CEILING, F(2.1f), F(3.0f)},
                    UnaryCase{C::CEILING, U(4), U(4)},
                    UnaryCase{C::CEILING, value("1.5", string_origin::story), {}, unsupported},
                    UnaryCase{C::INT_CAST, F(-2.7f), I(-2)}, UnaryCase{C::INT_CAST, F(2.7f), I(2)},
                    UnaryCase{C::INT_CAST, B(true), I(1)}, UnaryCase{C::INT_CAST, U(4294967295u), I(-1)},
                    // floats beyond the int32 range saturate and a NaN gives 0
                    UnaryCase{C::INT_CAST, F(3e9f), I(int_max)}, UnaryCase{C::INT_CAST, F(-3e9f), I(int_min)},
                    UnaryCase{C::INT_CAST, F(-2147483648.0f), I(int_min)}, UnaryCase{C::INT_CAST, F(nan), I(0)},
                    UnaryCase{C::LIST_COUNT, I(1), {}, unsupported}));

// Operands and results are written as short texts so that the cases read
// like the story language: "(x, y)" is a list, "(A)" an empty list that
// belongs to A, "()" an empty list of no list, "x" a bare flag, "A.-" the
// flag "no flag of A", "-" the null flag, "3" an int32, "true" a boolean.
class ListOperations : public OperationsTest {
protected:
    // The order of the tests matters, as several forms overlap: "A.-" holds a dot and "-" looks
    // like the start of a number, so both are settled before the number checks. What is left at
    // the end is taken as the name of a flag.
    value parse(const std::string& text) {
        if (text == "true" || text == "false") return value(text == "true");
        if (text == "-") return value(null_flag);
        // Index 0 is A, the first list added to the example story, and position -1 stands for no
        // item of it. This differs from the null flag, which belongs to no list.
        if (text == "A.-") return value(list_flag{0, -1});
        // Drops the two parentheses, so "()" hands an empty text to parse_list.
        if (text.front() == '(') return value(parse_list(text.substr(1, text.size() - 2)));
        // A text is written with its opening quote alone, as "ab with no closing one; the copy
        // starts after that quote. It is made in the string table because the value is marked as
        // allocated.
        if (text.front() == '"') return value(strings.duplicate(text.c_str() + 1), string_origin::allocated);
        // A dot makes a float, so "1.5" must be recognised before the digit check below, which
        // would read it as the int32 1.
        if (text.find('.') != std::string::npos && text != "A.-") return value(std::stof(text));
        // Looks at the last character so that "-3" counts as a number. A flag whose name ended in
        // a digit would be misread here, which the names x, y, z and w avoid.
        if (std::isdigit(static_cast<unsigned char>(text.back())))
            return value(static_cast<std::int32_t>(std::stoi(text)));
        // The name must be a flag of the example story, because the result of the lookup is used
        // directly.
        return value(*lists.find_flag(text));
    }

    // Builds the list flag by flag. An empty text skips the loop and gives a list that belongs to
    // no list, while "A" or "B" gives an empty list that remembers where it comes from; LIST_ALL
    // and the printed form tell the two apart.
    list_id parse_list(const std::string& inside) {
        list_id list = lists.create();
        if (inside == "A" || inside == "B") return lists.add_flag(list, lists.find_list(inside));
        std::size_t at = 0;
        // For "x, y" the first comma is at 1, so "x" is cut out and `at` moves to 3, past the
        // comma and the blank. No further comma is found, so the end of the text, 4, closes "y";
        // `at` becomes 6 and the loop stops.
        while (at < inside.size()) {
            std::size_t comma = inside.find(", ", at);
            if (comma == std::string::npos) comma = inside.size();
            // The id that add_flag returns is kept for the next round, since it names the list
            // that holds the new flag.
            list = lists.add_flag(list, *lists.find_flag(inside.substr(at, comma - at)));
            at = comma + 2;
        }
        return list;
    }

    // A list prints as its flags in parentheses; an empty one adds the flags
    // of the lists it belongs to, so "() of x, y" is an empty list of A.
    std::string describe(const value& v) {
        switch (v.type()) {
            case value_type::boolean:
                return v.get_bool() ? "true" : "false";
            case value_type::int32:
                return std::to_string(v.get_int32());
            case value_type::list: {
                const std::string text = "(" + lists.to_string(v.get_list()) + ")";
                // For an empty list the parentheses alone would hide its origin, and a wrong
                // origin would pass unnoticed. The sum (x) + 5 is therefore expected as "() of x,
                // y", an empty list that still belongs to A.
                return lists.count(v.get_list()) > 0 ? text : text + " of " + lists.to_string(lists.all(v.get_list()));
            }
            // Puts a quote at both ends, unlike the operand form, so the expected "abcd" of a row
            // has a closing quote and its operands have none.
            case value_type::string:
                return '"' + std::string(v.get_string()) + '"';
            case value_type::list_flag: {
                const list_flag f = v.get_list_flag();
                // A real flag prints as its name. The null flag and the no-item flag of a list are
                // both invalid but must not look alike, so the first prints as "-" and the second
                // with its numbers, as flag(0, -1).
                if (lists.flag_valid(f)) return lists.flag_name(f);
                if (f.is_null()) return "-";
                return "flag(" + std::to_string(f.list_index) + ", " + std::to_string(f.position) + ")";
            }
            // Floats, uint32 values and diverts end up here as a bare kind number, so a row cannot
            // check the number of such a result.
            default:
                return "kind " + std::to_string(static_cast<int>(v.type()));
        }
    }

    // Runs one command on operands given as texts and returns the result, or the error, as a text
    // too. Leftovers are reported in place of either. They stay in the fixture's stack, so after
    // one such report the following cases of the same test report it as well.
    std::string evaluate(Command command, std::initializer_list<std::string> operands) {
        // The operands are parsed before the guarded part, so an exception from a badly written
        // operand ends the test and cannot pass for an error of the command.
        std::vector<value> values;
        for (const std::string& operand : operands) {
            values.push_back(parse(operand));
        }
        for (const value& v : values) {
            stack.push(v);
        }
        try {
            dispatcher.execute(command, stack);
            const std::string result = describe(stack.pop());
            return stack.empty() ? result : "values left on the stack";
        } catch (const std::runtime_error& e) {
            // A failed command must have emptied the stack too; an expected "error: ..." text
            // therefore also proves that the operands were popped.
            return stack.empty() ? std::string("error: ") + e.what() : "values left on the stack";
        }
    }

    std::string binary(Command command, const std::string& left, const std::string& right) {
        return evaluate(command, {left, right});
    }

    std::string unary(Command command, const std::string& operand) { return evaluate(command, {operand}); }

    // The order in which "range" takes its operands: the list lies deepest, then the lower bound,
    // with the upper bound on top.
    std::string range(const std::string& list, const std::string& lowest, const std::string& highest) {
        return evaluate(C::LIST_RANGE, {list, lowest, highest});
    }
};

// There is no field for an error: a failing row expects the text "error: " followed by the
// message, as evaluate() writes it.
struct ListCase {
    Command command;
    const char* left;
    const char* right;
    const char* expected;
};

// Adding a number looks for the item of the same list with the sum as its stored value. (x) + 2
// asks A for 1 + 2 = 3 and finds y. (x, z) + 1 asks A for 2, which it lacks, and B for 3, which is
// w, so (w) remains; that z holds a 2 does not help x, because z is in B.
TEST_F(ListOperations, BinaryOperatorsFollowTheOperandShapes) {
    // In the ordering rows (x, y) > (z) is false because the left side's lowest value, 1, is not
    // above the right side's highest, 2. A bare flag brings its position instead: x >= z compares
    // 0 with 0 and holds although their stored values are 1 and 2, and (x) < y compares the stored
    // 1 with position 1 and is false.
    const ListCase cases[] = {
        // arithmetic with numbers moves flags by stored value inside their list
        {C::ADD, "(x)", "2", "(y)"},
        {C::ADD, "(x)", "5", "() of x, y"},
        {C::SUBTRACT, "(y)", "2", "(x)"},
        {C::ADD, "(x)", "-2", "() of x, y"},
        {C::ADD, "(x, z)", "1", "(w)"},
        // union, difference and their flag forms
        {C::ADD, "(x)", "(z)", "(x, z)"},
        {C::ADD, "x", "(z)", "(x, z)"},
        {C::ADD, "x", "w", "(x, w)"},
        {C::ADD, "(y)", "x", "(x, y)"},
        {C::SUBTRACT, "(x, y)", "(x)", "(y)"},
        {C::SUBTRACT, "(x)", "(x)", "() of x, y"},
        {C::SUBTRACT, "(x, y)", "y", "(x)"},
        {C::SUBTRACT, "x", "(x, z)", "flag(0, -1)"},
        {C::SUBTRACT, "x", "(z)", "x"},
        {C::SUBTRACT, "x", "x", "flag(0, -1)"},
        {C::SUBTRACT, "x", "y", "x"},
        // flag arithmetic stays inside the flag's list
        {C::ADD, "x", "2", "y"},
        {C::ADD, "z", "1", "w"},
        {C::ADD, "y", "1", "flag(0, -1)"},
        {C::SUBTRACT, "w", "1", "z"},
        // equality
        {C::IS_EQUAL, "(x, y)", "(x, y)", "true"},
        {C::NOT_EQUAL, "(x, y)", "(x, y)", "false"},
        {C::IS_EQUAL, "(x)", "x", "true"},
        {C::IS_EQUAL, "x", "(x)", "true"},
        {C::IS_EQUAL, "(x, y)", "x", "false"},
        {C::IS_EQUAL, "x", "x", "true"},
        {C::NOT_EQUAL, "x", "y", "true"},
        {C::IS_EQUAL, "()", "-", "true"},
        // ordering: lists by stored values of their extreme flags
        {C::LESS_THAN, "(x)", "(y)", "true"},
        {C::GREATER_THAN, "(y)", "(x)", "true"},
        {C::GREATER_THAN, "(x, y)", "(z)", "false"},
        {C::GREATER_THAN_OR_EQUALS, "(y, w)", "(x, y)", "true"},
        {C::LESS_THAN_OR_EQUALS, "(x)", "(x, y)", "true"},
        {C::LESS_THAN_OR_EQUALS, "(y)", "(x)", "false"},
        // ... while a bare flag takes part with its position
        {C::LESS_THAN, "x", "y", "true"},
        {C::GREATER_THAN_OR_EQUALS, "x", "z", "true"},
        {C::LESS_THAN, "(x)", "y", "false"},
        {C::LESS_THAN, "x", "(y)", "true"},
        // containment and intersection
        {C::HAS, "(x, y, z)", "(x, z)", "true"},
        {C::HAS, "(x, y)", "(x, z)", "false"},
        {C::HAS, "(x, y)", "y", "true"},
        {C::HAS, "x", "(x, y)", "true"},
        {C::HASNT, "(x, y)", "w", "true"},
        {C::HAS, "x", "x", "true"},
        // nothing contains the empty list, not even an empty one
        {C::HAS, "(x, y)", "()", "false"},
        {C::HASNT, "(x, y)", "()", "true"},
        {C::HAS, "(x, y)", "(A)", "false"},
        {C::HAS, "()", "()", "false"},
        {C::HAS, "A.-", "A.-", "false"},
        {C::HASNT, "A.-", "A.-", "true"},
        {C::INTERSECTION, "(x, y, z)", "(y, z, w)", "(z, y)"},
        {C::INTERSECTION, "(x, y)", "y", "y"},
        {C::INTERSECTION, "(x, y)", "w", "-"},
        {C::INTERSECTION, "x", "(x, z)", "x"},
        {C::INTERSECTION, "x", "y", "-"},
        // "&&" and "||" by each operand's own truthiness
        {C::AND, "(x)", "()", "false"},
        {C::OR, "(A)", "(x)", "true"},
        {C::AND, "x", "1", "true"},
        {C::OR, "A.-", "0", "false"},
        {C::AND, "(x)", "true", "true"},
        // operand kinds that do not fit
        {C::IS_EQUAL, "x", "3", "error: Operation for value not supported!"},
        {C::IS_EQUAL, "(x)", "3", "error: list operation was called but second argument ist not a list or list_flag!"},
        {C::HAS, "(x)", "true", "error: list operation was called but second argument ist not a list or list_flag!"},
        {C::ADD, "(x)", "true", "error: list operation was called but second argument ist not a list or list_flag!"},
        {C::ADD, "3", "(x)", "error: list operation was called but first argument is not a list or a list_flag!"},
        {C::IS_EQUAL, "true", "(x)",
         "error: list operation was called but first argument is not a list or a list_flag!"},
        {C::ADD, "x", "(x)", "(x)"},
        {C::ADD, "3", "x",
         "error: try to use add function with list_flag results but first argument is not a list_flag!"},
        {C::SUBTRACT, "3", "x", "error: subtraction resulting in list_flag needs a list_flag as first arguments!"},
        {C::ADD, "x", "true", "error: try modify a list flag with a non intiger type!"},
        {C::SUBTRACT, "x", "true", "error: Try to subtract non integer value from list_flag."},
        {C::MULTIPLY, "(x)", "(y)", "error: Operation for value not supported!"},
        {C::MIN, "(x)", "(y)", "error: Operation for value not supported!"},
        {C::DIVIDE, "x", "2", "error: Operation for value not supported!"},
    };
    // The rows share one fixture, so lists and strings of earlier rows remain in the tables.
    // EXPECT lets the loop go on after a mismatch, and the row is named in the message since it
    // has no test of its own.
    for (const ListCase& c : cases) {
        EXPECT_EQ(binary(c.command, c.left, c.right), c.expected)
            << c.left << ' ' << command_name(c.command) << ' ' << c.right;
    }
}

// A bare flag acts as a list of one: its count is 1, it is its own minimum and maximum, and
// LIST_INVERT of x gives the rest of A. Lists may mix origins: LIST_INVERT of (x, z) returns what
// is left of A and of B, and LIST_MIN of (y, z) compares the stored values 3 and 2 and gives z.
TEST_F(ListOperations, UnaryOperatorsOnListsAndFlags) {
    struct UnaryListCase {
        Command command;
        const char* operand;
        const char* expected;
    };
    const UnaryListCase cases[] = {
        {C::NOT, "()", "true"},
        {C::NOT, "(A)", "true"},
        {C::NOT, "(x)", "false"},
        {C::NOT, "x", "false"},
        {C::NOT, "A.-", "true"},
        {C::LIST_COUNT, "(x, y, w)", "3"},
        {C::LIST_COUNT, "y", "1"},
        {C::LIST_COUNT, "-", "0"},
        // min and max give the item with the lowest or highest stored value
        {C::LIST_MIN, "(y, z)", "z"},
        {C::LIST_MAX, "(x, w)", "w"},
        {C::LIST_MIN, "(x, y)", "x"},
        {C::LIST_MAX, "(x, y)", "y"},
        {C::LIST_MIN, "()", "-"},
        {C::LIST_MIN, "y", "y"},
        {C::LIST_MAX, "z", "z"},
        {C::LIST_ALL, "(A)", "(x, y)"},
        {C::LIST_ALL, "w", "(z, w)"},
        {C::LIST_INVERT, "(x, z)", "(y, w)"},
        {C::LIST_INVERT, "x", "(y)"},
        // the value is the number the story gave the item; a list's is its
        // highest item's, and nothing's is 0
        {C::LIST_VALUE, "y", "3"},
        {C::LIST_VALUE, "z", "2"},
        {C::LIST_VALUE, "A.-", "0"},
        {C::LIST_VALUE, "(y)", "3"},
        {C::LIST_VALUE, "(x, z)", "2"},
        {C::LIST_VALUE, "()", "0"},
        {C::LIST_RANDOM, "w", "w"},
        {C::NEGATE, "(x)", "error: Operation for value not supported!"},
        {C::FLOOR, "x", "error: Operation for value not supported!"},
        {C::LIST_COUNT, "3", "error: Operation for value not supported!"},
    };
    for (const UnaryListCase& c : cases) {
        EXPECT_EQ(unary(c.command, c.operand), c.expected) << command_name(c.command) << ' ' << c.operand;
    }
}

// The order of drawing is not the printed one. The list prints as (x, z, y) by stored value, so
// its second entry there would be z; the draw counts x, y, z by list and position. 1103527590 /
// 2^31 is about 0.514, and three times that is 1.54, hence index 1, which is y.
TEST_F(ListOperations, RandomFlagAdvancesTheStateOncePerDraw) {
    // From state 1 the next state is 1103527590, just over half of 2^31, so
    // of three flags the second in list and position order is drawn.
    EXPECT_EQ(unary(C::LIST_RANDOM, "(x, y, z)"), "y");
    EXPECT_EQ(rng, 1103527590u);
    // An empty list still advances the state and gives the null flag.
    EXPECT_EQ(unary(C::LIST_RANDOM, "()"), "-");
    // A copy of the state after the first draw. advance_random_state moves its argument on and
    // returns the new state, so the comparison shows that the empty list cost exactly one step.
    std::uint32_t expected = 1103527590u;
    EXPECT_EQ(rng, advance_random_state(expected));
}

// Both bounds belong to the range: 2 to 3 keeps z with 2 and both y and w with 3, and drops x with
// 1. A flag as a bound counts with its stored value here, not its position, so x to z means 1 to
// 2. Items with equal values print in list order, y of A before w of B.
TEST_F(ListOperations, RangeKeepsFlagsWithStoredValuesInsideTheBounds) {
    EXPECT_EQ(range("(x, y, z, w)", "2", "3"), "(z, y, w)");
    EXPECT_EQ(range("(x, y, z, w)", "x", "z"), "(x, z)");
    // No item lies between 5 and 9, but the empty result still belongs to A.
    EXPECT_EQ(range("(x, y)", "5", "9"), "() of x, y");
    // list bounds: the lowest item of the lower one, the highest of the upper
    EXPECT_EQ(range("(x, y, z, w)", "(z)", "(y)"), "(z, y, w)");
    EXPECT_EQ(range("(x, y, z, w)", "(x, z)", "(z, w)"), "(x, z, y, w)");
    EXPECT_EQ(range("(x, y, z, w)", "z", "(z)"), "(z)");
    // A bare flag is no list to take a range of. Which of the two messages comes depends on the
    // kinds of the bounds, so both combinations are kept.
    EXPECT_EQ(range("x", "1", "2"), "error: Operation for value not supported!");
    EXPECT_EQ(range("x", "y", "2"), "error: Can't get range of non list type!");
    EXPECT_EQ(range("(x)", "true", "2"), "error: flag value must be a integer or a list_flag");
    EXPECT_EQ(range("(x)", "1", "1.5"), "error: Operation for value not supported!");
}

// As soon as one operand is a text, the other is turned into its text and the characters are
// compared, not numbers: "5" equals 5, but "5" and "05" differ. LIST_INT is the exception, with a
// list name and a stored value: A with 3 is y, A with 7 is the no-item flag of A, and an unknown
// list name fails.
TEST_F(ListOperations, TextOperatorsWorkOnTheTextFormOfEachOperand) {
    const ListCase cases[] = {
        {C::ADD, "\"ab", "\"cd", "\"abcd\""},
        {C::ADD, "\"x = ", "1.5", "\"x = 1.5\""},
        {C::ADD, "-3", "\"!", "\"-3!\""},
        {C::ADD, "\"", "\"", "\"\""},
        {C::IS_EQUAL, "\"5", "5", "true"},
        {C::IS_EQUAL, "2.5", "\"2.5", "true"},
        {C::IS_EQUAL, "\"5", "\"05", "false"},
        {C::NOT_EQUAL, "\"a", "\"A", "true"},
        {C::HAS, "\"hello", "\"ell", "true"},
        {C::HAS, "\"hello", "\"Ell", "false"},
        {C::HASNT, "\"hello", "\"x", "true"},
        {C::HAS, "\"12345", "34", "true"},
        {C::LESS_THAN, "\"a", "\"b", "error: Operation for value not supported!"},
        {C::MULTIPLY, "\"a", "3", "error: Operation for value not supported!"},
        // a flag from a list's name and a stored value
        {C::LIST_INT, "\"A", "3", "y"},
        {C::LIST_INT, "\"B", "2", "z"},
        {C::LIST_INT, "\"A", "7", "flag(0, -1)"},
        {C::LIST_INT, "\"Q", "1", "error: No list with name found!"},
        {C::LIST_INT, "3", "\"A", "error: list_flag construction needs the list name as string as first argument!"},
        {C::LIST_INT, "\"A", "\"3", "error: list_flag construction needs the flag numeric value as second argument!"},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(binary(c.command, c.left, c.right), c.expected)
            << c.left << ' ' << command_name(c.command) << ' ' << c.right;
    }
}

// The sum must be a new string held by the string table, leaving the story's own text as it was,
// because other values may still point at that text.
TEST_F(ListOperations, ConcatenationMakesANewRunTimeString) {
    const value left("ab", string_origin::story);
    const Outcome got = run(C::ADD, {left, I(12)});
    const value& joined = got.result;
    // Stops if the result is no string, since the getters below would read the payload of some
    // other kind.
    ASSERT_EQ(joined.type(), value_type::string) << got.error;
    EXPECT_TRUE(joined.string_allocated());
    EXPECT_TRUE(strings.contains(joined.get_string()));
    EXPECT_STREQ(joined.get_string(), "ab12");
    EXPECT_STREQ(left.get_string(), "ab");
}

// The three operators are ones where swapped operands show: 3 - 5 would be -2, 4 / 1 would be 4,
// and 2 < 1 would be false.
TEST_F(OperationsTest, BinaryOperatorsTakeTheRightOperandFromTheTop) {
    EXPECT_TRUE(same(run(C::SUBTRACT, {I(5), I(3)}).result, I(2)));
    EXPECT_TRUE(same(run(C::DIVIDE, {F(1.0f), F(4.0f)}).result, F(0.25f)));
    EXPECT_TRUE(same(run(C::LESS_THAN, {I(1), I(2)}).result, B(true)));
}

// Executes directly instead of through run(), which expects an empty stack afterwards. The 100
// underneath shows that ADD takes two values and no more.
TEST_F(OperationsTest, OperandsBelowTheOperationStayOnTheStack) {
    stack.push(I(100));
    stack.push(I(1));
    stack.push(I(2));
    dispatcher.execute(C::ADD, stack);
    EXPECT_TRUE(same(stack.pop(), I(3)));
    EXPECT_TRUE(same(stack.pop(), I(100)));
}

// An operation works on the logical stack whatever the save point: operands
// saved below it come back with a restore, and a none left by a forget
// between the operands is stepped over.
TEST_F(OperationsTest, OperandsUnderASavePointComeBackWithARestore) {
    struct Case {
        const char* what;
        int pushed_before_save;  // of the operands 10 and 4
    };
    for (const Case c : {Case{"both saved", 2}, Case{"left saved", 1}, Case{"neither saved", 0}}) {
        // A new stack for each case, with a 1 at the bottom that must survive both the operation
        // and the restore.
        eval_stack<20> saved;
        saved.push(I(1));
        const value operands[] = {I(10), I(4)};
        // Splits the operands 10 and 4 around the save point. With a count of 1, the 10 is pushed
        // before the save and the 4 after it, so SUBTRACT has to pop across the save point.
        for (int i = 0; i < c.pushed_before_save; ++i) saved.push(operands[i]);
        saved.save();
        for (int i = c.pushed_before_save; i < 2; ++i) saved.push(operands[i]);
        dispatcher.execute(C::SUBTRACT, saved);
        // Looks at the result without popping it, so that the restore has to remove the 6 by
        // itself.
        EXPECT_TRUE(same(saved.top(), I(6))) << c.what;
        saved.restore();
        // After the restore the saved operands come off in reverse: 4 and then 10 when both were
        // saved, just 10 when one was, and none in the last case.
        for (int i = c.pushed_before_save; i > 0; --i) EXPECT_TRUE(same(saved.pop(), operands[i - 1])) << c.what;
        EXPECT_TRUE(same(saved.pop(), I(1))) << c.what;
        EXPECT_TRUE(saved.empty()) << c.what;
    }

    // A forgotten hole between the operands leaves a none there.
    eval_stack<20> holed;
    // The 99 is only there to be popped after the save. The saved slot is kept, the 4 goes above
    // it, and forgetting the save point leaves an unused slot between 10 and 4. SUBTRACT must
    // still find 10 - 4 = 6.
    holed.push(I(10));
    holed.push(I(99));
    holed.save();
    holed.pop();
    holed.push(I(4));
    holed.forget();
    dispatcher.execute(C::SUBTRACT, holed);
    EXPECT_TRUE(same(holed.pop(), I(6)));
    // The unused slot must not count as a value once the result has been popped.
    EXPECT_TRUE(holed.empty());
}

// No operands are pushed, so a command that was looked up too late would fail with the message for
// an empty stack. The expected text shows that the lookup comes first.
TEST_F(OperationsTest, CommandsWithoutAnOperationAreNotFound) {
    for (Command command : {C::TILDE, C::STR, C::END, C::START_CONTAINER}) {
        EXPECT_EQ(run(command, {}).error, "requested command was not found!") << command_name(command);
    }
}

// Most of the check is in run(), which wants the stack empty afterwards. In the first case both
// operands are popped before their kinds are refused; in the second the single operand is gone
// when the pop for the other one fails.
TEST_F(OperationsTest, AFailedOperationHasPoppedItsOperands) {
    EXPECT_EQ(run(C::ADD, {U(1), I(1)}).error, unsupported);
    EXPECT_EQ(run(C::ADD, {I(1)}).error, "Can not pop. No elements to pop!");
}

// Values that only mark something on the stack are refused even by equality: comparing two void
// results is an error, not true.
TEST_F(OperationsTest, KindsThatAreNoOperandsAreNotSupported) {
    EXPECT_EQ(run(C::ADD, {value(value_type::newline), I(1)}).error, unsupported);
    EXPECT_EQ(run(C::IS_EQUAL, {value(value_type::void_result), value(value_type::void_result)}).error, unsupported);
    EXPECT_EQ(run(C::NEGATE, {value(value_type::marker)}).error, unsupported);
}

// Two diverts are equal when their offsets are. They have no order, and a divert to 12 does not
// meet the number 12, although the payload is the same number.
TEST_F(OperationsTest, DivertsCompareByTarget) {
    const value here(divert_target{12});
    EXPECT_TRUE(same(run(C::IS_EQUAL, {here, value(divert_target{12})}).result, B(true)));
    EXPECT_TRUE(same(run(C::NOT_EQUAL, {here, value(divert_target{14})}).result, B(true)));
    EXPECT_EQ(run(C::LESS_THAN, {here, here}).error, unsupported);
    EXPECT_EQ(run(C::IS_EQUAL, {here, I(12)}).error, unsupported);
}

// The count is set after the dispatcher was built, so this also shows that it is asked for at the
// time of the command. The 7 underneath must still be there, because the command takes no operand.
TEST_F(OperationsTest, ChoiceCountPopsNothing) {
    offered_choices = 3;
    stack.push(I(7));
    dispatcher.execute(C::CHOICE_COUNT, stack);
    EXPECT_TRUE(same(stack.pop(), I(3)));
    EXPECT_TRUE(same(stack.pop(), I(7)));
}

TEST_F(OperationsTest, VisitAndTurnCountsOfTheContainerAtADivertTarget) {
    const value knot(divert_target{example.knot_offset});
    EXPECT_TRUE(same(run(C::READ_COUNT_VAR, {knot}).result, I(0)));
    // Before a first visit the answer is -1, which cannot be mistaken for a number of turns.
    EXPECT_TRUE(same(run(C::TURNS, {knot}).result, I(-1)));
    // Two visits in one turn count as 2 for "readc". The turn is ended after them, so "turns"
    // finds one turn gone by and gives 1; ending it before the visits would not.
    globals.visit(example.knot_id, true);
    globals.visit(example.knot_id, true);
    globals.new_turn();
    EXPECT_TRUE(same(run(C::READ_COUNT_VAR, {knot}).result, I(2)));
    EXPECT_TRUE(same(run(C::TURNS, {knot}).result, I(1)));
}

TEST_F(OperationsTest, CountsOfAPlaceThatStartsNoContainerFail) {
    const value inner(divert_target{example.inner_offset});
    // An offset far past the end of this small story. The lookup must fail with the same message
    // as for a place inside it, not read beyond the bytes.
    const value beyond(divert_target{0xfffffff0u});
    EXPECT_EQ(run(C::READ_COUNT_VAR, {inner}).error, "failed to find container to read visit count!");
    EXPECT_EQ(run(C::TURNS, {inner}).error, "failed to find container to read turn count!");
    EXPECT_EQ(run(C::READ_COUNT_VAR, {beyond}).error, "failed to find container to read visit count!");
    EXPECT_EQ(run(C::TURNS, {I(0)}).error, unsupported);
}

// Setting the state back to 1 repeats the draw of 4, and a bound of true counts as 1, so that draw
// is the same again. A range of a single number can give nothing else, whatever the state.
TEST_F(OperationsTest, RandomNumbersReplayFromASeed) {
    rng = 1;
    EXPECT_TRUE(same(run(C::RANDOM, {I(1), I(6)}).result, I(4)));
    EXPECT_EQ(rng, 1103527590u);
    // a boolean bound meets the int32 as an int32
    rng = 1;
    EXPECT_TRUE(same(run(C::RANDOM, {B(true), I(6)}).result, I(4)));
    EXPECT_TRUE(same(run(C::RANDOM, {I(-5), I(-5)}).result, I(-5)));
}

// Every operator on every pair of a pool of operands, edge values and values
// a corrupt story could bring (a flag of no list, a list id never made)
// included: each run either pushes one operand-kind value or fails with one
// of the runtime's messages, and never leaves the stack unbalanced. Under
// the sanitizer build this also shows that no combination reads outside its
// storage or computes an undefined result.
TEST_F(OperationsTest, EveryOperatorOnEveryOperandPairFailsCleanlyOrGivesAnOperand) {
    // Lists kept for the whole pool: the empty one belongs to no list, and the other holds y and z
    // and so spans both lists of the story.
    const list_id empty_list = lists.create();
    const list_id some = lists.add_flag(lists.add_flag(empty_list, list_flag{0, 1}), list_flag{1, 0});
    // With its 29 values the pool gives 29 * 29 = 841 pairs for each binary operator. Beside the
    // invalid ids it has a flag one past anything in A, a text that looks like a number, and
    // marker kinds. Keep additions in mind for the running time, as the range check below also
    // goes over pairs.
    const value pool[] = {
        B(false),
        B(true),
        U(0),
        U(4294967295u),
        I(0),
        I(-1),
        I(int_min),
        I(int_max),
        I(3),
        F(0.0f),
        F(-2.5f),
        F(nan),
        F(3e9f),
        value(empty_list),
        value(some),
        value(list_id{12345}),
        value(list_flag{0, 0}),
        value(list_flag{1, 1}),
        value(null_flag),
        value(list_flag{0, -1}),
        value(list_flag{77, 3}),
        value(list_flag{0, 99}),
        value("A", string_origin::story),
        value("", string_origin::story),
        value(" 12 ", string_origin::story),
        value(divert_target{0}),
        value(divert_target{example.knot_offset}),
        value(value_type::newline),
        value(value_type::void_result),
    };
    // A new message of the runtime has to be added here before this test accepts it. The message
    // for popping an empty stack is left out on purpose of the count: an operator that asks for
    // more operands than operand_count says fails the test.
    const std::string known[] = {
        "Operation for value not supported!",
        "requested command was not found!",
        "Division by zero",
        "Integer overflow in division",
        "Can't get range of non list type!",
        "flag value must be a integer or a list_flag",
        "failed to find container to read visit count!",
        "failed to find container to read turn count!",
        "No list with name found!",
        "List id out of range!",
        "List flag out of range!",
        "list operation was called but second argument is not a list or list_flag",
        "list operation was called but second argument ist not a list or list_flag!",
        "list operation was called but first argument is not a list or a list_flag!",
        "try to use add function with list_flag results but first argument is not a list_flag!",
        "try modify a list flag with a non intiger type!",
        "subtraction resulting in list_flag needs a list_flag as first arguments!",
        "Try to subtract non integer value from list_flag.",
        "list_flag construction needs the list name as string as first argument!",
        "list_flag construction needs the flag numeric value as second argument!",
        "Divert can not be evaluated to boolean",
        "Type was not found in operational types or it has no conversion to boolean",
    };
    // Checks the kind of a result, not its number, which is the task of the tables above. The
    // balance of the stack is checked in run() for both outcomes.
    auto check = [&](Command command, std::initializer_list<value> operands) {
        const Outcome got = run(command, operands);
        if (!got.error.empty()) {
            EXPECT_NE(std::find(std::begin(known), std::end(known), got.error), std::end(known))
                << command_name(command) << ": " << got.error;
            return;
        }
        const auto kind = static_cast<std::uint32_t>(got.result.type());
        // The bounds are numbers of value_type, so moving or inserting kinds there changes what
        // this line accepts.
        EXPECT_TRUE(kind >= 2 && kind <= 8) << command_name(command) << " gave kind " << kind;
    };
    // Operands each command pops: the binary operators run from "+" to
    // "listInt", "~" and "choiceCnt" take none, "range" is checked below.
    auto operand_count = [](Command command) {
        if (command >= C::ADD && command <= C::LIST_INT) return 2;
        if (command == C::TILDE || command == C::CHOICE_COUNT) return 0;
        return 1;
    };
    // first_operator is a bound and is itself left out, while last_operator is included. The loop
    // counts in uint32 because a Command cannot be incremented.
    for (auto number = static_cast<std::uint32_t>(first_operator) + 1;
         number <= static_cast<std::uint32_t>(last_operator); ++number) {
        const auto command = static_cast<Command>(number);
        if (operand_count(command) == 0) {
            check(command, {});
            continue;
        }
        for (const value& left : pool) {
            // A unary operator runs once per pool value; `continue` keeps it out of the pairing
            // loop, which would repeat the same run 29 times.
            if (operand_count(command) == 1) {
                check(command, {left});
                continue;
            }
            for (const value& right : pool) {
                check(command, {left, right});
            }
        }
    }
    // Tries each pool value as the list against each as a bound, first as the lower one with 3
    // above it. In the second call the same variable is the upper bound, with 1 below it. That
    // makes 2 * 841 = 1682 runs.
    for (const value& list : pool) {
        for (const value& lowest : pool) {
            check(C::LIST_RANGE, {list, lowest, I(3)});
            check(C::LIST_RANGE, {list, I(1), lowest});
        }
    }
}

// Walks over the whole square of operand kinds by number. Symmetry means that the common kind does
// not depend on which side an operand stands; the second check holds a divert apart from every
// other kind in that square.
TEST(OperationPromotion, TableIsSymmetricAndOnlyDivertsMeetDiverts) {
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

// A kind of none means that the two have no common kind. Two flags meet as a list, which is why x
// + w above is the list (x, w), while a flag and an int32 meet as a flag, so x + 2 is y. A boolean
// and a text have none, yet AND accepts them, since it judges each operand's truth by itself.
TEST(OperationPromotion, NotableCells) {
    using T = value_type;
    struct Cell {
        T left;
        T right;
        T kind;
    };
    const Cell cells[] = {
        {T::uint32, T::int32, T::none},        {T::boolean, T::string, T::none},
        {T::list_flag, T::list_flag, T::list}, {T::list_flag, T::int32, T::list_flag},
        {T::list, T::float32, T::none},        {T::float32, T::string, T::string},
        {T::uint32, T::string, T::string},     {T::boolean, T::boolean, T::boolean},
        {T::boolean, T::list, T::list},        {T::divert, T::divert, T::divert},
        {T::none, T::none, T::none},           {T::newline, T::newline, T::none},
        {T::string, T::marker, T::none},       {T::function_frame, T::int32, T::none},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(promote(c.left, c.right), c.kind) << static_cast<int>(c.left) << ", " << static_cast<int>(c.right);
    }
}

struct ContainsCase {
    const char* searched;
    const char* sought;
    bool found;
};

// Needs no story or dispatcher: text_contains works on two plain texts, so the rows use a bare
// parameter fixture.
class TextContains : public testing::TestWithParam<ContainsCase> {};

TEST_P(TextContains, FollowsTheLooseWhiteSpaceRule) {
    const ContainsCase& c = GetParam();
    EXPECT_EQ(text_contains(c.searched, c.sought), c.found) << '"' << c.searched << "\" ? \"" << c.sought << '"';
}

// For "xaby" and "a b" the match starts at the a, the blank of the sought text is passed over, and
// b meets b. The other way round, "xa by" and "ab" fails because the blank after the a has to be
// matched. In "abab c" the try at 0 breaks at the second a, and the one at 2 succeeds.
INSTANTIATE_TEST_SUITE_P(Operations, TextContains,
                         testing::Values(ContainsCase{"hello", "ell", true}, ContainsCase{"hello", "hello", true},
                                         ContainsCase{"hello", "helloo", false}, ContainsCase{"hello", "", true},
                                         ContainsCase{"  hello", "  ", true}, ContainsCase{"", "", true},
                                         ContainsCase{"   ", "", true}, ContainsCase{"", "a", false},
                                         ContainsCase{" \t\n", "x", false},
                                         // a white-space byte of the sought text may be missing in the searched one
                                         ContainsCase{"xaby", "a b", true}, ContainsCase{"ab", "ab  ", true},
                                         ContainsCase{"ab", "a\tb\n", true},
                                         // but white space of the searched text must be matched
                                         ContainsCase{"xa by", "ab", false}, ContainsCase{"xa by", "a b", true},
                                         // leading white space of both is ignored
                                         ContainsCase{"  abc", "  abc", true}, ContainsCase{"abc", "\t bc", true},
                                         // case sensitive, byte by byte
                                         ContainsCase{"Hello", "hello", false},
                                         ContainsCase{"caf\xc3\xa9", "\xc3\xa9", true},
                                         // a later start position can succeed after an earlier one fails
                                         ContainsCase{"aab", "ab", true}, ContainsCase{"abab c", "ab c", true}));

// The state becomes 1103515245 * 1 + 12345 = 1103527590. That is about 0.514 of 2^31, and six
// times it is 3.08, so the draw is the lowest number plus 3, which is 4. Taking the remainder by 6
// would give 0 and so a draw of 1.
TEST(OperationRandom, SeedOneGivesTheDocumentedDraws) {
    std::uint32_t state = 1;
    EXPECT_EQ(random_between(state, 1, 6), 4);
    EXPECT_EQ(state, 1103527590u);
}

TEST(OperationRandom, StepMatchesTheLinearCongruentialFormula) {
    // This seed is above 2^31, so the first step also checks a state that the generator itself
    // does not produce; from then on the states stay below 2^31.
    std::uint32_t state = 0xdeadbeefu;
    for (int i = 0; i < 1000; ++i) {
        // Calculated before the call below, which moves the state on. In 64 bits nothing is lost:
        // the factor is below 2^31 and the state below 2^32, so the product stays under 2^63.
        const std::uint64_t expected = (1103515245ull * state + 12345ull) % (1ull << 31);
        EXPECT_EQ(advance_random_state(state), expected);
    }
}

TEST(OperationRandom, DrawsStayWithinTheirBounds) {
    struct Bounds {
        std::int32_t lowest;
        std::int32_t highest;
    };
    // The last rows are about the width of the range: 0 to 2147483647 holds 2^31 numbers and the
    // lowest int32 to 0 one more, and neither count fits in an int32. The lowest int32 is written
    // as a difference because 2147483648 is no int literal.
    const Bounds cases[] = {
        {1, 6}, {-3, 3}, {7, 7}, {-2147483647 - 1, -2147483647 - 1}, {0, 2147483647}, {-2147483647 - 1, 0}};
    // The state runs on through the cases, so the 6 * 200 = 1200 draws come from one sequence and
    // a changed case shifts nothing but the numbers drawn after it.
    std::uint32_t state = 42;
    for (const Bounds& b : cases) {
        for (int i = 0; i < 200; ++i) {
            const std::int32_t drawn = random_between(state, b.lowest, b.highest);
            EXPECT_GE(drawn, b.lowest);
            EXPECT_LE(drawn, b.highest);
        }
    }
}

}  // namespace
}  // namespace ink::runtime::internal

// How expressions group: each row is an expression and the same expression
// with every operator's operands in parentheses, as the parser must read it.
// Tighter first: unary '-' and 'not', list '^', '*' '/' '%' 'mod', '+' '-',
// comparisons with '?' 'has' 'hasnt' '!?', 'and' '&&', 'or' '||'; each
// level associates to the left, and 'not A ? B' is '(not A) ? B'.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/line_parser.h"
#include "compiler/source_set.h"

namespace ink::compiler {
namespace {

std::string grouped(const syntax::expression& e) {
    using namespace syntax;
    return visit_node(overloaded{
                          [](const integer_literal& n) { return std::to_string(n.value); },
                          [](const name_reference& n) { return std::string(n.name); },
                          [](const boolean_literal& n) { return std::string(n.value ? "true" : "false"); },
                          [](const unary_expression& n) {
                              return "(" + std::string(operator_name(n.op)) + " " + grouped(*n.operand) + ")";
                          },
                          [](const binary_expression& n) {
                              return "(" + grouped(*n.left) + " " + std::string(operator_name(n.op)) + " " +
                                     grouped(*n.right) + ")";
                          },
                          [](const call_expression& n) {
                              std::string text = std::string(n.name) + "(";
                              for (std::size_t k = 0; k < n.arguments.size(); ++k) {
                                  text += (k ? ", " : "") + grouped(*n.arguments[k]);
                              }
                              return text + ")";
                          },
                          [](const auto&) { return std::string("?"); },
                      },
                      e.node);
}

// The parser quotes the line it reports on from the source set.
source_set with_main_file(const char* text) {
    source_set sources;
    source_file file;
    file.name = "main.ink";
    file.text = text;
    file.index_lines();
    sources.add(std::move(file));
    return sources;
}

// A parser of one line, the main file's first, with the stores its tree
// lives in.
struct line_under_test {
    explicit line_under_test(const char* text) : sources(with_main_file(text)) {}
    source_set sources;
    syntax::text_store texts;
    syntax::node_store nodes;
    line_parser parser{sources, {texts, nodes}, sources.file(0).text, syntax::position{0, 1, 1}};
};

struct grouping {
    const char* source;
    const char* expected;
};

const grouping groupings[] = {
    {"1 + 2 * 3", "(1 + (2 * 3))"},
    {"1 * 2 + 3", "((1 * 2) + 3)"},
    {"1 - 2 - 3", "((1 - 2) - 3)"},
    {"8 / 4 / 2", "((8 / 4) / 2)"},
    {"7 % 3 * 2", "((7 % 3) * 2)"},
    {"a mod 2 + 1", "((a % 2) + 1)"},
    {"x-1", "(x - 1)"},
    {"a - -b", "(a - (- b))"},
    {"-a * b", "((- a) * b)"},
    {"-(a + b)", "(- (a + b))"},
    {"(1 + 2) * 3", "((1 + 2) * 3)"},
    {"a ^ b + c", "((a ^ b) + c)"},
    {"a * b ^ c", "(a * (b ^ c))"},
    {"a ^ b ^ c", "((a ^ b) ^ c)"},
    {"a + b < c - d", "((a + b) < (c - d))"},
    {"a < -b", "(a < (- b))"},
    {"1 == 1 == 1", "((1 == 1) == 1)"},
    {"a ? b == c", "((a has b) == c)"},
    {"a has b and c hasnt d", "((a has b) and (c hasnt d))"},
    {"a !? b || c", "((a hasnt b) or c)"},
    {"not a ? b", "((not a) has b)"},
    {"!a && b", "((not a) and b)"},
    {"not not a", "(not (not a))"},
    {"a == b and c != d", "((a == b) and (c != d))"},
    {"a <= b or c >= d", "((a <= b) or (c >= d))"},
    {"a or b and c", "(a or (b and c))"},
    {"a and b or c", "((a and b) or c)"},
    {"a || b && c || d", "((a or (b and c)) or d)"},
    {"a and b and c", "((a and b) and c)"},
    {"order or andy", "(order or andy)"},
    {"f(a + 1, b) * 2", "(f((a + 1), b) * 2)"},
    {"MIN(1, 2) > has_it", "(MIN(1, 2) > has_it)"},
    // Digits followed by letters or '_' make a name, not a number and a name.
    {"2nd + 1", "(2nd + 1)"},
    {"512x2 * 2", "(512x2 * 2)"},
    {"10 - 1_st", "(10 - 1_st)"},
};

class expression_grouping : public testing::TestWithParam<grouping> {};

TEST_P(expression_grouping, matches_the_precedence_table) {
    line_under_test line(GetParam().source);
    line_parser& parser = line.parser;
    syntax::expression_ptr e = parser.whole_expression();
    ASSERT_FALSE(parser.failed()) << GetParam().source;
    EXPECT_EQ(grouped(*e), GetParam().expected) << GetParam().source;
}

// The rows have no names and are numbered by gtest, which is why the checks print the source
// expression.
INSTANTIATE_TEST_SUITE_P(line_parser, expression_grouping, testing::ValuesIn(groupings));

// How a brace group in a line reads: each row is a line holding one group and
// what it must become, as "kind" or "kind/alternative kind/element count".
// A top-level bar makes a sequence even where the text would read as an
// expression with '||'; a keyword before the colon makes an alternative.
struct brace_reading {
    const char* source;
    const char* expected;
};

const brace_reading brace_readings[] = {
    {"{a||b}", "alternative/sequence/3"},
    {"{|a}", "alternative/sequence/2"},
    {"{a|}", "alternative/sequence/2"},
    {"{|}", "alternative/sequence/2"},
    {"{a or b}", "value"},
    {"{a || b: yes}", "conditional"},
    {"{f(a || b)}", "value"},
    {"{once: text}", "alternative/once/1"},
    {"{stopping: a|b}", "alternative/sequence/2"},
    {"{ cycle : a|b}", "alternative/cycle/2"},
    {"{shuffle: a|b}", "alternative/shuffle/2"},
    {"{shuffle   once: a|b|c}", "alternative/shuffle_once/3"},
    {"{shuffle stopping: a||b}", "alternative/shuffle_stopping/3"},
    {"{onced: text}", "conditional"},
};

std::string reading(const syntax::piece& p) {
    static const char* const kinds[] = {"sequence", "cycle", "once", "shuffle", "shuffle_once", "shuffle_stopping"};
    if (p.is<syntax::value_piece>()) return "value";
    if (p.is<syntax::conditional_piece>()) return "conditional";
    if (const auto* a = p.as<syntax::alternative_piece>()) {
        return std::string("alternative/") + kinds[static_cast<int>(a->kind)] + "/" + std::to_string(a->elements.size());
    }
    return "other";
}

class brace_group : public testing::TestWithParam<brace_reading> {};

TEST_P(brace_group, reads_as_its_form) {
    line_under_test line(GetParam().source);
    line_parser& parser = line.parser;
    std::vector<syntax::piece> pieces = parser.pieces();
    ASSERT_EQ(pieces.size(), 1u) << GetParam().source;
    EXPECT_EQ(reading(pieces.front()), GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(line_parser, brace_group, testing::ValuesIn(brace_readings));


// Text as a line holds it: plain runs are read in place, escapes resolved,
// and a byte skipped after an error leaves the text on either side of it.
struct text_reading {
    const char* source;
    const char* expected;
    bool failed;
};

const text_reading text_readings[] = {
    {"plain text", "plain text", false},
    {"a\\#b", "a#b", false},
    {"ab\\\\cd", "ab\\cd", false},
    {"x\\{y\\}z", "x{y}z", false},
    {"\\<> and \\-> too", "<> and -> too", false},
    {"end\\", "end", false},
    {"ab}cd", "abcd", true},
};

class text_piece_reading : public testing::TestWithParam<text_reading> {};

TEST_P(text_piece_reading, resolves_escapes) {
    line_under_test line(GetParam().source);
    line_parser& parser = line.parser;
    const std::string_view source = GetParam().source;
    std::vector<syntax::piece> pieces = parser.pieces();
    EXPECT_EQ(parser.failed(), GetParam().failed) << source;
    ASSERT_EQ(pieces.size(), 1u) << source;
    const auto* text = pieces.front().as<syntax::text_piece>();
    ASSERT_NE(text, nullptr) << source;
    EXPECT_EQ(text->text, GetParam().expected);
    // Text as written is not copied: it is a view into the line.
    if (text->text == source) {
        EXPECT_EQ(text->text.data(), source.data());
    }
}

INSTANTIATE_TEST_SUITE_P(line_parser, text_piece_reading, testing::ValuesIn(text_readings));

}  // namespace
}  // namespace ink::compiler

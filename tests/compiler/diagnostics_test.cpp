// Diagnostics of broken sources: each row is a small story with one mistake
// and the exact first line the compiler must report for it. The positions
// are counted by hand in the source (line and byte column, both from 1).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "support/diagnostic_lines.h"

namespace ink::compiler {
namespace {

// Compiles small ink stories from memory and checks what is reported: the wording, the line and
// column, the number of messages and whether a story still comes out. Two tables of broken stories
// feed parameterised tests, which run a row's source through compile_source and compare the first
// lines of its diagnostics with the row's text. Plain tests build larger sources in code for the
// cap on messages, the limit on operators in a row and suggestions for long names. The last group
// covers warnings, which leave a compile successful. The tests share no changing state, so their
// order does not matter.
struct broken_source {
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // letters, digits and '_', as GoogleTest requires.
    const char* name;
    const char* source;
    const char* expected;  // the first diagnostic's first line
};

// When adding a row, count columns in the story's text, not in the C++ literal: an escape such as
// \n or \" is one byte there. In "-> forrest" the arrow and the space take columns 1 and 2 and 3,
// so the name is reported at 4. An error about something absent at the end of a line points one
// past it: "~ temp x = 1 +" has 14 bytes and gives column 15.
const broken_source broken_sources[] = {
    {"unknown_divert_target_names_the_nearest", "-> forrest\n== forest ==\nTrees.\n-> END\n",
     "main.ink:1:4: error: there is no knot, stitch or label named 'forrest': did you mean 'forest'?"},
    {"duplicate_knot_names_the_first", "-> a\n== a ==\n-> END\n== a ==\n-> END\n",
     "main.ink:4:4: error: 'a' is already defined at main.ink:2"},
    {"label_in_two_sibling_stitches",
     "-> k\n== k ==\n-> a\n= a\n-> meet\n= b\n- (meet) B.\n-> END\n= c\n- (meet) C.\n-> END\n",
     "main.ink:5:4: error: 'meet' is ambiguous: it could be 'k.b.meet' or 'k.c.meet'"},
    {"line_numbers_go_on_after_a_block_comment_that_joins_lines", "/* one\ntwo */ Text.\n-> nowhere\n",
     "main.ink:3:4: error: there is no knot, stitch or label named 'nowhere'"},
    {"unclosed_brace", "Hello {x\n", "main.ink:1:7: error: this '{' is never closed on its line"},
    {"switch_case_without_a_value", "VAR n = 1\n{ n:\n- 1: One.\n- Other.\n}\n",
     "main.ink:4:3: error: expected '- value:' in this switch"},
    {"third_branch_of_a_condition_block", "VAR n = 1\n{ n > 0:\n- A.\n- B.\n- C.\n}\n",
     "main.ink:5:1: error: a '{ condition: }' block has only a true and an else branch"},
    {"branch_after_the_unconditional_one", "VAR n = 1\n{\n- A.\n- n > 0: B.\n}\n",
     "main.ink:4:1: error: no branch can follow the one without a condition in this '{ }' block"},
    {"thread_without_a_target_in_inline_logic", "{true: <- }\n",
     "main.ink:1:11: error: expected a knot or stitch to run as a thread after '<-'"},
    {"thread_in_a_choices_text", "Hi.\n* Hello {true: <- t}\n  -> END\n== t\n* Other\n  -> END\n",
     "main.ink:2:16: error: a thread cannot start inside a string, a tag or a choice's text"},
    {"thread_in_a_string", "~ temp s = \"a{true: <- t}b\"\n{s}\n== t\n-> DONE\n",
     "main.ink:1:21: error: a thread cannot start inside a string, a tag or a choice's text"},
    {"thread_in_inline_logic_of_a_function", "~ f()\n== function f ==\n{true: <- t}\n== t ==\n-> DONE\n",
     "main.ink:3:8: error: a function cannot start a thread"},
    {"unknown_variable_names_the_nearest", "VAR gold = 5\n{golf}\n",
     "main.ink:2:2: error: 'golf' is not a variable, constant, list item or knot: did you mean 'gold'?"},
    {"unknown_function", "{foo()}\n", "main.ink:1:2: error: there is no function named 'foo'"},
    {"wrong_argument_count", "{f(1, 2)}\n== function f(a) ==\n~ return a\n",
     "main.ink:1:2: error: 'f' takes 1 argument, not 2"},
    {"wrong_argument_count_of_a_builtin", "{RANDOM(1)}\n", "main.ink:1:2: error: 'RANDOM' takes 2 arguments, not 1"},
    {"wrong_argument_count_of_a_knot", "-> k(1)\n== k ==\n-> END\n",
     "main.ink:1:4: error: 'k' takes 0 arguments, not 1"},
    {"assignment_to_a_constant", "CONST x = 1\n~ x = 2\n",
     "main.ink:2:3: error: 'x' is a constant and cannot be assigned"},
    {"assignment_to_an_undeclared_variable", "~ y = 2\n",
     "main.ink:1:3: error: assignment to 'y', which is not declared (use 'VAR' or '~ temp')"},
    {"reference_argument_that_is_not_a_variable", "~ f(3)\n== function f(ref a) ==\n~ a = 1\n",
     "main.ink:1:5: error: the argument for 'ref a' must be a variable"},
    {"return_outside_a_function", "~ return 1\n", "main.ink:1:3: error: 'return' is only allowed inside a function"},
    {"divert_target_in_arithmetic", "~ temp x = -> k + 1\n== k ==\n-> END\n",
     "main.ink:1:17: error: a divert target cannot be used with '+'"},
    {"ambiguous_list_item", "LIST a = x, y\nLIST b = x, z\n{x}\n",
     "main.ink:3:2: error: 'x' is an item of several lists (a, b): write 'a.x'"},
    {"unknown_item_of_a_list", "LIST a = x, y\n{a.w}\n", "main.ink:2:2: error: the list 'a' has no item 'w'"},
    {"function_diverted_to", "-> f\n== function f ==\n~ return 1\n",
     "main.ink:1:4: error: 'f' is a function: call it as 'f()' instead of diverting to it"},
    {"knot_called_as_a_function", "{k()}\n== k ==\n-> END\n",
     "main.ink:1:2: error: 'k' is a knot, not a function: divert to it with '-> k'"},
    {"choice_inside_a_function", "~ f()\n== function f ==\n* Pick\n",
     "main.ink:3:1: error: a function cannot offer choices"},
    {"divert_inside_a_function", "~ f()\n== function f ==\n-> END\n",
     "main.ink:3:1: error: a function cannot divert: it returns to where it was called"},
    {"missing_include", "INCLUDE nothere.ink\n", "main.ink:1:1: error: cannot find the included file 'nothere.ink'"},
    {"variable_initialised_with_logic", "VAR a = \"{~x|y}\"\n",
     "main.ink:1:9: error: the initial value of 'a' must be a constant (a number, a plain string, true/false, a "
     "divert target, a list value or a CONST): it is set before the story starts"},
    {"unclosed_string", "~ temp s = \"open\n", "main.ink:1:12: error: this string is never closed: a '\"' is missing"},
    {"list_items_with_one_value", "LIST l = a = 2, b, c = 3\n",
     "main.ink:1:6: error: the items 'b' and 'c' of the list 'l' both have the value 3"},
    {"list_value_without_any_list", "VAR mine = ()\n",
     "main.ink:1:12: error: a list value needs a LIST definition in the story"},
    {"two_names_with_one_hash",  // the runtime tells names apart by a 32-bit hash only
     "VAR crvw = 1\nVAR ebji = 2\n", "main.ink:2:5: error: 'crvw' and 'ebji' have the same name hash; rename one"},
    {"wrong_argument_count_of_a_tunnel_return_target", "-> t ->\n== t ==\n->-> home(1, 2)\n== home(n) ==\n-> END\n",
     "main.ink:3:6: error: 'home' takes 1 argument, not 2"},
    {"expected_value", "~ temp x = 1 +\n", "main.ink:1:15: error: expected a value at the end of this expression"},
};

class diagnostics : public ::testing::TestWithParam<broken_source> {};

// A row pins just the first error, so a mistake that sets off further errors can still have a row
// here. Sources that must give one error and nothing else belong in broken_declarations.
TEST_P(diagnostics, first_error_is_exact) {
    const broken_source& row = GetParam();
    compile_result result = compile_source(row.source, "main.ink");
    EXPECT_FALSE(result.ok());
    // A failed compile must hand back no story at all, not a partly built one.
    EXPECT_TRUE(result.story.empty());
    // Warnings found on the way (a loose end laid out before the error) are
    // not what the row is about.
    auto error = std::find_if(result.diagnostics.begin(), result.diagnostics.end(),
                              [](const diagnostic& d) { return d.level == diagnostic::severity::error; });
    // This has to be an ASSERT: the next line dereferences the iterator, which would be the end of
    // the list if there were warnings but no error.
    ASSERT_NE(error, result.diagnostics.end());
    EXPECT_EQ(first_line(*error), row.expected);
}

// The generator names tests after their rows instead of by index, so a failure says which mistake
// was misreported and adding a row in the middle renames no other test.
INSTANTIATE_TEST_SUITE_P(broken, diagnostics, ::testing::ValuesIn(broken_sources),
                         [](const ::testing::TestParamInfo<broken_source>& info) { return info.param.name; });

// The diagnostic is filled in by hand, so this checks the formatting alone, without the compiler.
// No level is set at first, and the expected "error" therefore also pins the default level.
TEST(diagnostic, to_string_quotes_the_line_with_a_caret_under_the_column) {
    diagnostic d;
    d.file = "story.ink";
    d.line = 3;
    d.column = 5;
    d.message = "something is wrong";
    d.source_line = "\tab ->";
    // The caret line repeats the tab of the source line and puts a space for each other byte
    // before the column, so the caret lines up whatever the tab width. Column 5 of "\tab ->" is
    // the '-': tab, 'a', 'b' and the space come first, giving one tab and three spaces before '^'.
    EXPECT_EQ(d.to_string(), "story.ink:3:5: error: something is wrong\n\tab ->\n\t   ^");
    d.level = diagnostic::severity::warning;
    // Cutting at the first line break leaves the heading, the part in which the level appears.
    EXPECT_EQ(d.to_string().substr(0, d.to_string().find('\n')), "story.ink:3:5: warning: something is wrong");
}

// Sixty diverts to sixty different missing names give sixty possible errors, ten more than the
// cap. The first two are checked as well, to show that the earliest are kept and stay in source
// order.
TEST(diagnostics_limit, several_errors_are_reported_up_to_fifty) {
    std::string source;
    for (int i = 0; i < 60; ++i) source += "-> nowhere" + std::to_string(i) + "\n";
    compile_result result = compile_source(source, "main.ink");
    // An ASSERT, because the lines below index the list.
    ASSERT_EQ(result.diagnostics.size(), 50u);
    EXPECT_EQ(first_line(result.diagnostics[0]),
              "main.ink:1:4: error: there is no knot, stitch or label named 'nowhere0'");
    EXPECT_EQ(first_line(result.diagnostics[1]),
              "main.ink:2:4: error: there is no knot, stitch or label named 'nowhere1'");
}

TEST(one_compile, reports_syntax_errors_and_unknown_names_together) {
    compile_result result = compile_source("Hello {x\n-> nowhre\n== nowhere ==\n-> END\n", "main.ink");
    EXPECT_TRUE(result.story.empty());
    EXPECT_EQ(first_lines(result),
              (std::vector<std::string>{
                  "main.ink:1:7: error: this '{' is never closed on its line",
                  "main.ink:2:4: error: there is no knot, stitch or label named 'nowhre': did you mean 'nowhere'?"}));
}

// A declaration whose line did not parse still declares its name, so that
// the story's uses of it add nothing to the one error.
const broken_source broken_declarations[] = {
    {"variable", "VAR gold = (1 +\n{gold}\n~ gold = 2\n",
     "main.ink:1:16: error: expected a value at the end of this expression"},
    {"list", "LIST tools === hammer, saw\n{tools()} {tools}\n", "main.ink:1:13: error: expected a list item name"},
    {"external", "EXTERNAL f(a\n{f(1)}\n", "main.ink:1:13: error: expected a parameter name or ')'"},
};

class broken_declaration : public ::testing::TestWithParam<broken_source> {};

// Comparing lists rather than one line makes a follow-up error fail the test. In the "variable"
// row, gold is read and then assigned after its broken declaration, and neither use may be
// reported as an unknown name.
TEST_P(broken_declaration, is_the_only_error) {
    compile_result result = compile_source(GetParam().source, "main.ink");
    EXPECT_EQ(first_lines(result), (std::vector<std::string>{GetParam().expected}));
}

INSTANTIATE_TEST_SUITE_P(one_compile, broken_declaration, ::testing::ValuesIn(broken_declarations),
                         [](const ::testing::TestParamInfo<broken_source>& info) { return info.param.name; });

// An expression is walked recursively when it is compiled, so one long chain
// of operators must be refused, not overflow the stack.
struct operator_chain {
    // Kept apart from the spelling because a test name cannot contain characters such as '+' or
    // '?'.
    const char* name;
    const char* spelling;
};

class long_chains : public ::testing::TestWithParam<operator_chain> {};

// Joins `terms` ones with terms - 1 operators: chain("+", 3) is "1 + 1 + 1". The spaces keep word
// operators such as "mod" apart from the digits.
std::string chain(const char* spelling, int terms) {
    std::string text = "1";
    for (int k = 1; k < terms; ++k) text += std::string(" ") + spelling + " 1";
    return text;
}

// 30000 terms hold 29999 operators, far past the limit of 1000, for each operator in the list
// below.
TEST_P(long_chains, of_thirty_thousand_terms_are_an_error_at_the_first_operator_too_many) {
    const std::string op = GetParam().spelling;
    compile_result result = compile_source("{" + chain(op.c_str(), 30000) + "}\n", "main.ink");
    ASSERT_FALSE(result.diagnostics.empty());
    // "{1" then " op 1" per term: the 1001st operator starts after 1000 of them.
    const std::size_t column = 3 + 1000 * (op.size() + 3) + 1;
    // For "+" a term adds 4 bytes, so the column is 3 + 4000 + 1 = 4004; for "mod" it adds 6,
    // giving 6004. The error is placed at the operator that crosses the limit, not at the start or
    // the end of the expression.
    EXPECT_EQ(first_line(result.diagnostics.front()),
              "main.ink:1:" + std::to_string(column) +
                  ": error: this expression is too long: more than 1000 operators in a row; split it into several "
                  "statements");
}

// 1001 terms make exactly 1000 operators, the longest chain allowed. Together with the test above
// this fixes the limit from both sides. The story is compiled but not played, so '?' and '^' can
// stand between plain numbers.
TEST_P(long_chains, of_a_thousand_operators_still_compile) {
    compile_result result = compile_source("{" + chain(GetParam().spelling, 1001) + "}\n", "main.ink");
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on the empty list of a clean compile.
    EXPECT_TRUE(result.ok()) << first_line(result.diagnostics.front());
}

// A new binary operator needs an entry here to have its chains tested at both lengths.
INSTANTIATE_TEST_SUITE_P(every_binary_operator, long_chains,
                         ::testing::Values(operator_chain{"plus", "+"}, operator_chain{"minus", "-"},
                                           operator_chain{"times", "*"}, operator_chain{"divided", "/"},
                                           operator_chain{"modulo", "mod"}, operator_chain{"equals", "=="},
                                           operator_chain{"less", "<"}, operator_chain{"and", "and"},
                                           operator_chain{"or", "or"}, operator_chain{"has", "?"},
                                           operator_chain{"intersection", "^"}),
                         [](const ::testing::TestParamInfo<operator_chain>& info) { return info.param.name; });

// Covers the initial value of a global, where the tests above use an expression in braces. The
// later {x} must not add an unknown-name error, so x counts as declared although its value was
// refused.
TEST(long_chains, a_global_of_a_million_terms_is_refused_without_building_it) {
    std::string source = "VAR x = 1";
    // The loop appends 999,999 pairs to 9 bytes, 2,000,007 in all, so the reserved space holds the
    // text without reallocating.
    source.reserve(2000020);
    for (int k = 1; k < 1000000; ++k) source += "+1";
    compile_result result = compile_source(source + "\n{x}\n", "main.ink");
    ASSERT_EQ(result.diagnostics.size(), 1u);
    // "VAR x = 1" is 9 bytes; the 1001st '+' follows 1000 "+1" pairs.
    EXPECT_EQ(first_line(result.diagnostics.front()),
              "main.ink:1:2010: error: this expression is too long: more than 1000 operators in a row; split it into "
              "several statements");
}

TEST(suggestions, long_names_and_many_misspellings_are_all_reported) {
    // 100 knots with 5,000-character names, the first ten each diverting to a
    // misspelling (one letter changed) of its own name.
    std::string source;
    std::vector<std::string> names;
    for (int k = 0; k < 100; ++k) {
        std::string name = "k" + std::to_string(k) + "_";
        // Fills the name up to 5000 bytes with a repeating run of letters that k shifts. Numbers
        // 26 apart get the same run, since 3 * 26 is a multiple of 26: knots 0 and 26 differ just
        // in their prefix and where the run is cut off. The suggestion must therefore tell close
        // candidates apart.
        for (int i = 0; name.size() < 5000; ++i) name += static_cast<char>('a' + (i * 7 + k * 3) % 26);
        names.push_back(name);
    }
    // A correct divert, so the top of the story leads into the first knot and adds no error of its
    // own.
    source += "-> " + names[0] + "\n";
    for (int k = 0; k < 100; ++k) {
        std::string misspelt = names[static_cast<std::size_t>(k)];
        // Index 2000 lies well past the prefix. Writing 'z', or 'y' where a 'z' already stands,
        // guarantees a changed letter at an unchanged length.
        misspelt[2000] = misspelt[2000] == 'z' ? 'y' : 'z';
        // The other ninety knots end in "-> END", so they draw no warning about running out of
        // content and the count below is exactly the ten misspellings.
        source += "== " + names[static_cast<std::size_t>(k)] + " ==\n" + (k < 10 ? "-> " + misspelt : "-> END") + "\n";
    }
    compile_result result = compile_source(source, "main.ink");
    ASSERT_EQ(result.diagnostics.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
        const std::string& message = result.diagnostics[k].message;
        // The message ends with the suggested name, a closing quote and a question mark. Taking
        // the last size + 2 bytes checks the suggestion without repeating the rest of a message
        // that quotes two names of 5000 bytes.
        EXPECT_EQ(message.substr(message.size() - names[k].size() - 2), names[k] + "'?");
    }
}

// The warning points at the start of the last content line, not at the end of the knot, and the
// story is still produced.
TEST(warnings, content_running_out_inside_a_knot_is_a_warning_and_still_compiles) {
    compile_result result = compile_source("-> k\n== k ==\nText.\n", "main.ink");
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.story.empty());
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(first_line(result.diagnostics[0]),
              "main.ink:3:1: warning: the story can run out of content here: add '-> DONE', '-> END', a choice or a "
              "divert");
}

// The column is that of the brace after its two spaces of indentation. With one diagnostic
// expected, "After." ending the top level without a divert must draw no warning, unlike the same
// ending inside a knot.
TEST(warnings, a_line_that_closes_no_block_is_ignored_with_a_warning) {
    compile_result result = compile_source("Before.\n  }\nAfter.\n", "main.ink");
    EXPECT_TRUE(result.ok());
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(first_line(result.diagnostics[0]), "main.ink:2:3: warning: this '}' closes no '{': it is ignored");
}

// The knot's last line is the closing brace, yet the choice inside the block gives the reader a
// way on, so the check must look into the block.
TEST(warnings, choices_collected_from_a_block_at_the_end_of_a_knot_draw_no_warning) {
    compile_result result = compile_source("-> k\n== k ==\n{true:\n  * Pick -> END\n}\n", "main.ink");
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.diagnostics.empty());
}

// Guards against false alarms: the knot ends in choices, one of which ends the story while the
// other diverts back to the knot.
TEST(warnings, top_level_content_and_diverting_knots_draw_no_warning) {
    compile_result result = compile_source("Hello.\n-> k\n== k ==\n* A\n  -> END\n* B -> k\n", "main.ink");
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.diagnostics.empty());
}

TEST(warnings, todo_lines_are_reminders) {
    compile_result result = compile_source("TODO: write the ending\nText.\n", "main.ink");
    EXPECT_TRUE(result.ok());
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(first_line(result.diagnostics[0]), "main.ink:1:1: warning: TODO: write the ending");
}

}  // namespace
}  // namespace ink::compiler

// Warnings about what a story never uses, and about top-level content that
// runs out: each row is a small story and every warning it must get, first
// lines only, in the order reported (loose ends while code is made, then
// unused things in source order). Positions are counted by hand: a knot's
// or stitch's name, a variable's name in its declaration.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/compiler.h"
#include "support/diagnostic_lines.h"

namespace ink::compiler {
namespace {

// Compiles small stories in memory and compares the first line of each diagnostic with text
// written out beforehand. The helpers build the part of a message from its level on, a table row
// puts the position in front, and one parameterized test runs the rows through compile_source.
// Separate tests cover what a plain row can't hold: a story with errors, warnings turned into
// errors, and labels defined twice.
constexpr const char* loose_end =
    "warning: the story can run out of content here: add '-> DONE', '-> END', a choice or a divert";

// Starts at the level, so a row has to add "main.ink:LINE:COLUMN: " itself. The word "warning" is
// fixed here, which is why the test with warnings_as_errors spells its line out.
std::string unused_knot(const std::string& name) {
    return "warning: the knot '" + name + "' is never used: nothing diverts to it, threads into it or refers to it";
}

// A stitch inside a knot is passed by its path, as in "k.second"; one of the top-level content by
// its own name, as in "two".
std::string unused_stitch(const std::string& name) {
    return "warning: the stitch '" + name + "' is never used: nothing diverts to it, threads into it or refers to it";
}

// The name becomes part of a gtest name, so it must be unique and hold only letters, digits and
// underscores.
struct warned_story {
    const char* name;
    const char* source;
    std::vector<std::string> expected;  // every diagnostic's first line
};

// Columns count from 1 and point at the name, not at the start of the line: the knot in "== lost
// ==" is at column 4, a stitch after "= " at 3, the function in "== function r(n) ==" at 13, a
// global after "VAR " at 5 and a temporary after "~ temp " at 8. A loose end is placed at the last
// content that runs out, so "  Nothing." gives column 3.
const warned_story warned_stories[] = {
    {"an_unused_knot_and_a_loose_end",
     "Hello.\n== lost ==\nGone.\n-> END\n",
     {"main.ink:1:1: " + std::string(loose_end), "main.ink:2:4: " + unused_knot("lost")}},
    {"neither", "-> a\n== a ==\n* [Go] -> b\n* [Stay] -> a.s\n= s\n-> END\n== b ==\n-> END\n", {}},
    {"a_story_without_knots_may_just_end", "Once upon a time.\n* [And then?]\n  They lived.\n", {}},
    {"a_host_started_story_has_no_top_level_content", "# author: me\n== k ==\n-> END\n", {}},
    {"a_top_level_choice_that_runs_out",
     "-> k\n* [A] -> k\n* [B]\n  Nothing.\n== k ==\n-> END\n",
     {"main.ink:4:3: " + std::string(loose_end)}},
    {"every_kind_of_reference_counts",
     "EXTERNAL e()\n"
     "VAR next = -> held\n"
     "-> tunnel ->\n"
     "<- thread\n"
     "{seen: {TURNS_SINCE(-> since)}} {f()}\n"
     "~ g()\n"
     "~ e()\n"
     "-> other.s.lab\n"
     "== tunnel ==\n->->\n"
     "== thread ==\n-> DONE\n"
     "== seen ==\n-> END\n"
     "== since ==\n-> END\n"
     "== held ==\n-> next\n"
     "== other ==\n= s\n- (lab) -> END\n"
     "== function f ==\n~ return 1\n"
     "== function g ==\n~ return\n"
     "== function e ==\n~ return\n",
     {}},
    {"references_from_inside_itself_do_not_count",
     "-> a\n== a ==\n-> END\n== loop ==\n= s\n-> loop\n== function r(n) ==\n~ return r(n)\n",
     {"main.ink:4:4: " + unused_knot("loop"),
      "main.ink:7:13: warning: the function 'r' is never used: nothing calls it"}},
    {"a_knot_without_content_enters_its_first_stitch",
     "-> k\n== k ==\n= first\n-> END\n= second\n-> END\n",
     {"main.ink:5:3: " + unused_stitch("k.second")}},
    {"a_knot_with_content_does_not",
     "-> k\n== k ==\nHi.\n-> END\n= first\n-> END\n",
     {"main.ink:5:3: " + unused_stitch("k.first")}},
    {"an_unused_knot_gets_one_warning_for_its_stitches_too",
     "-> END\n== k ==\n= s\n-> t\n= t\n-> END\n",
     {"main.ink:2:4: " + unused_knot("k")}},
    {"a_top_level_stitch_nothing_uses", "-> one\n= one\n-> END\n= two\n-> END\n",
     {"main.ink:4:3: " + unused_stitch("two")}},
    {"top_level_content_of_only_stitches_starts_at_the_first", "= start\nHello.\n-> END\n= other\n-> END\n",
     {"main.ink:4:3: " + unused_stitch("other")}},
    {"variables_assigned_incremented_or_never_read",
     "VAR a = 1\nVAR b = 2\nVAR c = 0\nVAR d = -> k\n~ a = 5\n~ c++\n~ c += 2\n{b}\n-> d\n"
     "== k ==\n~ temp t = 1\n~ temp u = 2\n{u}\n-> END\n",
     {"main.ink:1:5: warning: the variable 'a' is assigned but never read",
      "main.ink:3:5: warning: the variable 'c' is assigned but never read",
      "main.ink:11:8: warning: the temporary variable 't' is assigned but never read"}},
    {"a_temporary_of_a_knot_read_in_its_stitch_and_reference_arguments",
     "VAR n = 0\n~ bump(n)\n-> k(1)\n== k(p) ==\n~ temp x = p\n-> s\n= s\n{x}\n-> END\n"
     "== function bump(ref v) ==\n~ v = v + 1\n",
     {}},
    {"temporaries_of_the_same_name_in_two_knots_are_two",
     "-> a\n== a ==\n~ temp x = 1\n{x}\n-> b\n"
     "== b ==\n~ temp x = 2\n-> END\n",
     {"main.ink:7:8: warning: the temporary variable 'x' is assigned but never read"}},
    // `-> f` of a function uses it; calling through the variable reads it.
    {"a_function_called_through_a_global_or_a_temporary",
     "VAR act = -> shout\n{act(\"hey\")}\n~ temp t = -> whisper\n{t(\"psst\")}\n-> DONE\n"
     "=== function shout(w) ===\n~ return w + \"!\"\n=== function whisper(w) ===\n~ return w\n",
     {}},
    {"a_function_value_stored_but_never_called",
     "VAR act = -> shout\n~ act = -> shout\n-> DONE\n=== function shout(w) ===\n~ return w\n",
     {"main.ink:1:5: warning: the variable 'act' is assigned but never read"}},
};

// Carries no state; TEST_P needs a class of its own to hand the row to the test through
// GetParam().
class warnings : public ::testing::TestWithParam<warned_story> {};

TEST_P(warnings, are_exactly_the_expected_ones) {
    compile_result result = compile_source(GetParam().source, "main.ink");
    // Warnings alone must not fail the compile, and the story bytes must still be there.
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.story.empty());
    // Comparing whole lists checks count and order too: a missing, extra or swapped diagnostic
    // fails the row, and an empty expected list means the compiler must stay silent.
    EXPECT_EQ(first_lines(result), GetParam().expected);
}

// Without the lambda gtest would number the rows; with it a failing story is reported by its name.
INSTANTIATE_TEST_SUITE_P(stories, warnings, ::testing::ValuesIn(warned_stories),
                         [](const ::testing::TestParamInfo<warned_story>& info) { return info.param.name; });

TEST(unused_warnings, are_left_out_when_the_story_has_errors) {
    // The broken line meant to divert to the knot; the misspelt name meant the
    // variable. Neither is unused.
    compile_result result = compile_source("VAR gold = 1\n{golf}\n-> k(\n== k ==\n-> END\n", "main.ink");
    EXPECT_FALSE(result.ok());
    // Looks at levels and not at wording, so the error messages may change freely, while a single
    // warning about 'gold' or 'k' would fail here and print its first line.
    for (const diagnostic& d : result.diagnostics) {
        EXPECT_EQ(d.level, diagnostic::severity::error) << first_line(d);
    }
}

TEST(unused_warnings, become_errors_when_asked) {
    compile_request request;
    request.file_name = "main.ink";
    const std::string source = "-> END\n== lost ==\n-> END\n";
    request.source = source;
    // The top level ends in "-> END", so the unused knot is the only thing left to report.
    request.warnings_as_errors = true;
    compilation out = compile(request);
    EXPECT_FALSE(out.result.ok());
    // Unlike an ordinary warning, a raised one also withholds the story bytes.
    EXPECT_TRUE(out.result.story.empty());
    // An ASSERT, since the next check reads element 0.
    ASSERT_EQ(out.result.diagnostics.size(), 1u);
    EXPECT_EQ(first_line(out.result.diagnostics[0]),
              "main.ink:2:4: error: the knot 'lost' is never used: nothing diverts to it, threads into it or refers "
              "to it");
}

TEST(duplicate_labels, in_one_scope_are_a_warning_and_in_two_knots_are_nothing) {
    // The second label's container compiles as any gather does; only the
    // name stays with the first, and the author is told.
    compile_result twice = compile_source("-> k\n== k ==\n- (here) One.\n- (here) Two.\n-> END\n", "main.ink");
    EXPECT_TRUE(twice.ok());
    // Exactly one diagnostic: nothing diverts to 'here', yet a label gets no warning for being
    // unused.
    ASSERT_EQ(twice.diagnostics.size(), 1u);
    EXPECT_EQ(first_line(twice.diagnostics[0]),
              "main.ink:4:4: warning: the label 'here' is already defined at main.ink:3 in the same scope: diverts to "
              "it go to that one");
    compile_result apart =
        compile_source("-> a\n== a ==\n- (here) One.\n-> b\n== b ==\n- (here) Two.\n-> END\n", "main.ink");
    // gtest evaluates the streamed part only when the check fails, so element 0 is not read from
    // an empty list.
    EXPECT_TRUE(apart.diagnostics.empty()) << first_line(apart.diagnostics[0]);
}

}  // namespace
}  // namespace ink::compiler

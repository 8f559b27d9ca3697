// Story statistics of small stories, every count made by hand from the
// source: the words of each line are listed next to it.

#include <gtest/gtest.h>

#include <string>

#include "compiler/compilation.h"

namespace ink::compiler {
namespace {

compilation counted(const std::string& source) {
    compile_request request;
    request.file_name = "main.ink";
    request.source = source;
    request.statistics = true;
    return compile(request);
}

TEST(story_statistics, of_a_story_with_every_part) {
    const std::string source =
        "VAR gold = 3\n"
        "VAR seen = false\n"
        "CONST MAX = 10\n"
        "Rain on the roof, and a knock \xE2\x80\x94 twice.\n"  // 8; the dash is no word
        "-> hall\n"
        "== hall ==\n"
        "The hall is {gold > 2: bright with gold|dark and cold}.\n"  // 3 + 3 + 3; a reader sees 6
        "* [Look up] You look up.\n"                                 // 2 in the menu + 3 printed
        "    A lamp swings. #dim\n"                                  // 3; tags are not prose
        "* Leave[.] at once.\n"                                      // 1 + 0 + 2, all printed
        "- (after) {~Quiet.|Still.}\n"                               // 2; a reader sees 1
        "-> hall.stair\n"
        "= stair\n"
        "~ temp steps = 12\n"
        "Twelve steps, {steps} of them worn, lead up into the dark of the tower.\n"  // 2 + 11
        "{gold:\n"
        "- 0: Nothing.\n"                        // 1
        "- else: Gold glints here and there.\n"  // 5
        "}\n"
        "-> END\n"
        "== function add(a, b) ==\n"
        "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
        "seventeen eighteen nineteen twenty.\n"  // 20, in its callers' passages
        "~ return a + b\n";
    compilation out = counted(source);
    ASSERT_TRUE(out.result.ok());
    ASSERT_TRUE(out.statistics);
    // Passages: the top 8; hall 6; each choice 3 + 3 and 3; the gather 1; the
    // stitch 13 and the longer branch 5. The function makes none.
    EXPECT_EQ(out.statistics->to_string(),
              "words: 69\n"
              "knots: 1\n"
              "stitches: 1\n"
              "functions: 1\n"
              "choices: 2\n"
              "gathers: 1\n"
              "variables: 2\n"
              "longest passage: 18 words at main.ink:13 (hall.stair)\n");
}

TEST(story_statistics, a_choice_inside_a_conditional_block_starts_a_passage_and_the_longest_branch_goes_on) {
    const std::string source =
        "VAR lit = true\n"
        "Dark.\n"  // 1
        "{lit:\n"
        "    The lamp is lit.\n"  // 4, then the line after the block
        "- else:\n"
        "    * Strike a match and see the long room at last\n"  // 10, a passage of its own
        "      -> END\n"
        "}\n"
        "The room.\n"  // 2: the top passage is 1 + 4 + 2
        "-> END\n";
    compilation out = counted(source);
    ASSERT_TRUE(out.result.ok());
    ASSERT_TRUE(out.statistics);
    EXPECT_EQ(out.statistics->words, 17u);
    EXPECT_EQ(out.statistics->choices, 1u);
    EXPECT_EQ(out.statistics->longest_passage_words, 10u);
    EXPECT_EQ(out.statistics->longest_passage_where.line, 6);
    EXPECT_EQ(out.statistics->longest_passage_flow, "");
}

TEST(story_statistics, of_a_story_without_prose_and_of_one_with_errors) {
    compilation empty = counted("-> END\n");
    ASSERT_TRUE(empty.statistics);
    EXPECT_EQ(empty.statistics->to_string(),
              "words: 0\nknots: 0\nstitches: 0\nfunctions: 0\nchoices: 0\ngathers: 0\nvariables: 0\n"
              "longest passage: 0 words\n");
    EXPECT_FALSE(counted("-> nowhere\n").statistics);
}

TEST(story_statistics, a_top_level_stitch_is_a_stitch_and_starts_a_passage) {
    compilation out = counted("Go.\n-> a\n= a\nOne two.\n-> END\n");
    ASSERT_TRUE(out.statistics);
    EXPECT_EQ(out.statistics->stitches, 1u);
    EXPECT_EQ(out.statistics->words, 3u);
    EXPECT_EQ(out.statistics->longest_passage_words, 2u);
    EXPECT_EQ(out.statistics->longest_passage_flow, "a");
}

}  // namespace
}  // namespace ink::compiler

// The compiler's public interface: results, determinism, and INCLUDE
// resolution across real files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/compilation.h"
#include "compiler/compiler.h"
#include "support/play_story.h"
#include "temporary_folder.h"

namespace ink::compiler {
namespace {

using fernhollow::test::temporary_folder;

namespace fs = std::filesystem;

// Each test's sources in a fresh folder, removed afterwards.
class source_folder : public ::testing::Test {
protected:
    // The path that temporary_folder::write returns is dropped: the tests name their files through
    // `_root`.
    void write(const std::string& name, const std::string& text) { _folder.write(name, text); }
    temporary_folder _folder{"inkc_test"};
    // Must stay declared after `_folder`: members are initialised in order of declaration, and
    // this one refers into that object.
    const fs::path& _root = _folder.path();
};

// The source mixes variables, a list, a stitch, labels, a sequence, choices and a `ref` parameter.
// Two compilations in one process hold their data at different addresses or reuse old ones, so
// output that depended on such an order could differ here.
TEST(compile_source, same_source_gives_the_same_bytes) {
    const char* source =
        "VAR x = 1\nLIST l = a, (b)\n-> k\n== k ==\n= s\n- (top) {x} {l} {~one|two}\n"
        "* (c) [pick] -> top\n+ {top > 2} [leave] -> END\n== function f(ref y) ==\n~ y++\n";
    compile_result first = compile_source(source, "main.ink");
    compile_result second = compile_source(source, "main.ink");
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first.story.empty());
    EXPECT_EQ(first.story, second.story);
}

TEST(compile_source, errors_leave_the_story_empty) {
    compile_result result = compile_source("-> nowhere\n", "main.ink");
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.story.empty());
}

TEST(compile_source, a_zero_byte_is_an_error_not_a_crash) {
    // The length is given because a view made from the bare literal would end at the zero byte: 5
    // letters, the zero, 5 letters and the line break make 12. Columns count from 1, so the zero
    // after "Hello" is at column 6.
    compile_result result = compile_source(std::string_view("Hello\0there\n", 12), "main.ink");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.diagnostics.front().column, 6);
    EXPECT_EQ(result.diagnostics.front().message, "the file contains a zero byte: is it really ink source?");
}

// Many knots, so that their nodes fill several blocks of the node store and
// code generation releases the early ones while it lays out the later
// knots: each knot reads the count of a label in the one before, calls a
// function declared first and adds to a variable declared last.
TEST(compile_source, a_story_of_many_knots_plays_through) {
    constexpr int knots = 400;
    std::string source = "-> knot_0\n== function twice(x) ==\n~ return x * 2\n";
    std::string expected;
    for (int k = 0; k < knots; ++k) {
        const std::string n = std::to_string(k);
        // For the first knot this is "-1", which is never used: both places that read it ask for k
        // > 0.
        const std::string before = std::to_string(k - 1);
        // For k = 1 the source reads "- (seen) Room 1 twice {twice(1)}{knot_0.seen:, seen 0}." and
        // the expected line is "Room 1 twice 2, seen 0."
        source += "=== knot_" + n + " ===\n- (seen) Room " + n + " twice {twice(" + n + ")}";
        if (k > 0) source += "{knot_" + before + ".seen:, seen " + before + "}";
        source += ".\n~ total = total + twice(1)\n-> knot_" + std::to_string(k + 1) + "\n";
        expected += "Room " + n + " twice " + std::to_string(2 * k) + (k > 0 ? ", seen " + before : "") + ".\n";
    }
    // The last knot of the loop diverts to knot_400, so that knot has to be written here. Each of
    // the 400 knots adds twice(1) = 2, which makes the total 800.
    source += "=== knot_" + std::to_string(knots) + " ===\nTotal {total}.\n-> END\nVAR total = 0\n";
    expected += "Total " + std::to_string(2 * knots) + ".\n";
    compile_result result = compile_source(source, "main.ink");
    ASSERT_TRUE(result.ok()) << result.diagnostics.front().to_string();
    EXPECT_EQ(test::play_story(result.story, {}), expected);
}

// The knot runs out without a divert or an END, and yet ok() holds and there are story bytes to
// play.
TEST(compile_source, warnings_alone_still_give_a_story) {
    compile_result result = compile_source("-> k\n== k ==\nText.\n", "main.ink");
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.story.empty());
}

// The text a line gives before its glue is the author's, spaces and all: the
// runtime joins it to what follows the glue.
TEST(compile_listing, the_space_before_glue_is_in_the_story) {
    compile_request request;
    request.file_name = "main.ink";
    request.source = "~ temp v = 1\nA {v} <>\nB.\n";
    request.listing = true;
    compilation run = compile(request);
    ASSERT_TRUE(run.result.ok());
    const std::string& listing = run.listing;
    // Looks for a string of exactly one space, which is what stands between {v} and the glue in
    // the source.
    std::size_t space = listing.find("vm_STR \" \"\n");
    ASSERT_NE(space, std::string::npos) << listing;
    std::size_t next_line = listing.find('\n', space) + 1;
    // Cuts out the single line after that string. The glue must be there and not merely somewhere
    // later in the listing, or the space would not directly precede it.
    EXPECT_NE(listing.substr(next_line, listing.find('\n', next_line) - next_line).find("<>"), std::string::npos)
        << listing;
}

TEST_F(source_folder, includes_nested_two_deep_are_found_next_to_the_including_file_then_the_main_file) {
    // part/a.ink includes b.ink, which lies next to the main file, not in part/.
    write("part/a.ink", "INCLUDE b.ink\n== a ==\nIn a.\n-> b\n");
    write("b.ink", "== b ==\nIn b.\n-> END\n");
    // main.ink is never written to the folder. Its text is passed in, and its path only tells the
    // compiler where to look for includes.
    compile_result result = compile_source("INCLUDE part/a.ink\nStart.\n-> a\n", _root / "main.ink");
    ASSERT_TRUE(result.ok()) << (result.diagnostics.empty() ? "" : result.diagnostics[0].to_string());
    EXPECT_EQ(test::play_story(result.story, {}), "Start.\nIn a.\nIn b.\n");
}

// shared.ink is reached directly and again through other.ink. Reading it twice would declare the
// knot `shared` twice.
TEST_F(source_folder, a_file_included_twice_is_read_once) {
    write("shared.ink", "== shared ==\nShared.\n-> END\n");
    write("other.ink", "INCLUDE shared.ink\n");
    compile_result result = compile_source("INCLUDE shared.ink\nINCLUDE other.ink\n-> shared\n", _root / "main.ink");
    ASSERT_TRUE(result.ok()) << (result.diagnostics.empty() ? "" : result.diagnostics[0].to_string());
    EXPECT_EQ(test::play_story(result.story, {}), "Shared.\n");
}

TEST_F(source_folder, an_include_cycle_is_an_error_at_the_include_line) {
    write("main.ink", "INCLUDE loop.ink\nText.\n");
    write("loop.ink", "\nINCLUDE main.ink\n");
    compile_result result = compile_file(_root / "main.ink");
    ASSERT_FALSE(result.ok());
    const diagnostic& d = result.diagnostics.front();
    EXPECT_EQ(d.file, "loop.ink");
    EXPECT_EQ(d.line, 2);
    EXPECT_EQ(d.column, 1);
    EXPECT_EQ(d.message, "'main.ink' includes itself (an INCLUDE cycle)");
}

// The included file has no knot, so its text can only be reached by falling into it from the line
// before the INCLUDE.
TEST_F(source_folder, top_level_content_of_an_included_file_runs_where_it_is_included) {
    write("intro.ink", "From the include.\n");
    compile_result result = compile_source("Before.\nINCLUDE intro.ink\nAfter.\n", _root / "main.ink");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(test::play_story(result.story, {}), "Before.\nFrom the include.\nAfter.\n");
}

// An unreadable main file comes back as a result with a diagnostic, in the same way as an error in
// the source, and not as an exception.
TEST(compile_file, a_missing_main_file_is_a_diagnostic) {
    compile_result result = compile_file("/nonexistent/story.ink");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.diagnostics.front().message, "cannot read the file");
}

}  // namespace
}  // namespace ink::compiler

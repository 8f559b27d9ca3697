// Source positions from the compiler to a runtime error's report: the ink
// line that failed, with its caret, and the calls that led there.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "runtime/failure_report.h"
#include "runtime/globals_interface.h"
#include "runtime/runner_interface.h"
#include "runtime/story.h"
#include "runtime/story_failure.h"
#include "temporary_folder.h"

namespace {

using ink::compiler::compilation;
using ink::compiler::compile_request;
using ink::story_format::position_table;

namespace fs = std::filesystem;

// Line `number` (from 1) of the file at `path`.
std::string line_of(const fs::path& path, std::uint32_t number) {
    // Each getline overwrites the one before, so the loop ends holding the wanted line: for 3 it
    // reads three lines and keeps the third. A number of 0 or a file that cannot be opened gives
    // "".
    std::ifstream in(path);
    std::string line;
    for (std::uint32_t i = 0; i < number && std::getline(in, line); ++i) {}
    return line;
}

// Compiles source text held in memory; file_name is the name that positions and messages carry.
// Any diagnostic, even a warning, fails the calling test but does not stop it, so callers still
// assert that positions exist before dereferencing them.
compilation compile_with_positions(const std::string& source, const std::string& file_name = "story.ink") {
    compile_request request;
    request.file_name = file_name;
    request.source = source;
    request.positions = true;
    compilation compiled = ink::compiler::compile(request);
    for (const auto& d : compiled.result.diagnostics) ADD_FAILURE() << d.to_string();
    return compiled;
}

// Plays the story to its end, or to the error it stops with (none: "").
std::string failure_of(std::vector<std::uint8_t> story, const position_table* positions) {
    // The story is taken by value: callers move it in when finished with it, or pass a copy to
    // play it again. The runner is declared after the loaded story and is therefore destroyed
    // before it.
    const std::unique_ptr<ink::runtime::story> loaded = ink::runtime::story::load_bytes(std::move(story));
    ink::runtime::runner runner = loaded->make_runner();
    try {
        while (runner->can_continue()) runner->getall();
    } catch (const std::exception& failure) {
        // Caught by reference, so failure_report receives the exception as thrown, with whatever
        // offsets it carries, and not a sliced std::exception.
        return ink::runtime::failure_report(failure, positions);
    }
    return "";
}

// One story that fails while playing, with the exact report expected.
struct failing_story {
    // Also becomes the test's name, so it must stay distinct from the others once punctuation and
    // spaces turn into underscores.
    const char* what;
    const char* source;
    const char* report;
};

class failure_reports : public testing::TestWithParam<failing_story> {};

TEST_P(failure_reports, name_the_line_and_the_calls) {
    const failing_story& story = GetParam();
    compilation compiled = compile_with_positions(story.source);
    ASSERT_TRUE(compiled.positions);
    EXPECT_EQ(failure_of(std::move(compiled.result.story), &*compiled.positions), story.report);
}

// Columns count bytes from 1; a binary operator is placed at its sign, a
// call at its name, a tunnel or thread at its target.
const failing_story failing_stories[] = {
    {"a function called from a tunnel",
     "Start.\n"
     "-> teller ->\n"
     "Done.\n"
     "-> END\n"
     "\n"
     "== teller ==\n"
     "The answer is {share(0)}.\n"
     "->->\n"
     "\n"
     "== function share(parts) ==\n"
     "~ return 10 / parts\n",
     "story.ink:11:13: error: Division by zero\n"
     "~ return 10 / parts\n"
     "            ^\n"
     "called from story.ink:7:16\n"
     "called from story.ink:2:4"},
    {"a function called from a function, in a knot reached by a divert",
     "-> k\n"
     "== k ==\n"
     "{outer()}\n"
     "-> END\n"
     "== function outer() ==\n"
     "~ return inner(2) + 1\n"
     "== function inner(n) ==\n"
     "~ return n / (n - 2)\n",
     "story.ink:8:12: error: Division by zero\n"
     "~ return n / (n - 2)\n"
     "           ^\n"
     "called from story.ink:6:10\n"
     "called from story.ink:3:2"},
    {"top-level content on a line indented with a tab",
     "VAR zero = 0\n"
     "Before.\n"
     "\t{7 / zero}\n",
     "story.ink:3:5: error: Division by zero\n"
     "\t{7 / zero}\n"
     "\t   ^"},
    // 100000 nested calls alternate between two places: the innermost and
    // outermost ten are shown.
    {"a runaway mutual recursion",
     "{ping(0)}\n"
     "=== function ping(n) ===\n"
     "~ return pong(n + 1)\n"
     "=== function pong(n) ===\n"
     "~ return ping(n + 1)\n",
     "story.ink:5:10: error: Call stack overflow: the story nests more than 100000 function calls, tunnels and "
     "threads\n"
     "~ return ping(n + 1)\n"
     "         ^\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "... 99980 more calls ...\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "called from story.ink:3:10\ncalled from story.ink:5:10\n"
     "called from story.ink:3:10\n"
     "called from story.ink:1:2"},
};

// GoogleTest accepts only letters, digits and underscores in these names, so "a function called
// from a tunnel" becomes "a_function_called_from_a_tunnel".
INSTANTIATE_TEST_SUITE_P(positions, failure_reports, testing::ValuesIn(failing_stories),
                         [](const testing::TestParamInfo<failing_story>& info) {
                             std::string name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char may hold.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Only the included file is on disk. The main file's text goes in the request, and its path tells
// the compiler where lib/maths.ink is to be found. The report names the included file as INCLUDE
// wrote it, but the main file by the full path it was given.
TEST(failure_report, names_the_included_file_the_line_is_in) {
    const fernhollow::test::temporary_folder folder("positions_test");
    folder.write("lib/maths.ink", "== function halve(n) ==\n~ return n / 0\n");
    const std::string main_file = (folder.path() / "main.ink").string();
    compilation compiled = compile_with_positions("INCLUDE lib/maths.ink\n{halve(4)}\n", main_file);
    ASSERT_TRUE(compiled.positions);
    EXPECT_EQ(failure_of(std::move(compiled.result.story), &*compiled.positions),
              "lib/maths.ink:2:12: error: Division by zero\n"
              "~ return n / 0\n"
              "           ^\n"
              "called from " +
                  main_file + ":2:2");
}

// Three ways to have no place: no table at all, a table whose hash belongs to another story, which
// adds a note, and an exception that is not a story failure and so has no offset to look up, even
// in the right table.
TEST(failure_report, without_usable_positions_is_the_plain_message) {
    compilation failing = compile_with_positions("{1 / 0}\n");
    compilation other = compile_with_positions("Another story.\n{1 / 0}\n");
    ASSERT_TRUE(failing.positions && other.positions);
    // Passed as a copy, not moved, because the same story is played again below.
    EXPECT_EQ(failure_of(failing.result.story, nullptr), "error: Division by zero");
    EXPECT_EQ(failure_of(failing.result.story, &*other.positions),
              "error: Division by zero\nnote: the source positions were made for another compile of the story");
    EXPECT_EQ(ink::runtime::failure_report(std::runtime_error("Choice out of bounds!"), &*failing.positions),
              "error: Choice out of bounds!");
}

// Offsets before a table's first entry have no place: their lines are left
// out, and a call of offset 0 (none before it) too.
TEST(failure_report, leaves_out_what_has_no_position) {
    // Built by hand so the offsets are known: one entry starts at 0 and the next at 100, each with
    // file, line, column and quoted line.
    position_table table;
    table.add(0, "a.ink", 4, 2, "{f()}");
    table.add(100, "a.ink", 9, 1, "late");
    table.set_story_hash(7);
    // Fails at offset 50 in the story with hash 7, with calls at 3 and 0. Both 50 and 3 fall under
    // the entry at 0, so both report a.ink:4:2; the call at 0 adds no line.
    const ink::runtime::story_failure failure("Division by zero", 7, 50, {3, 0});
    EXPECT_EQ(ink::runtime::failure_report(failure, &table),
              "a.ink:4:2: error: Division by zero\n{f()}\n ^\ncalled from a.ink:4:2");
    // Its first entry, at 60, lies beyond both 50 and 3, so only the message remains. The hash
    // still matches, so no note about another compile appears.
    position_table late;
    late.add(60, "a.ink", 9, 1, "late");
    late.set_story_hash(7);
    EXPECT_EQ(ink::runtime::failure_report(failure, &late), "error: Division by zero");
}

TEST(positions, leave_the_story_bytes_as_they_are) {
    compile_request plain;
    plain.file_name = FERNHOLLOW_STORY_SOURCE;
    // A copy, so the two requests differ in nothing but the positions flag and any difference in
    // the bytes must come from it.
    compile_request with_positions = plain;
    with_positions.positions = true;
    const compilation without = ink::compiler::compile(plain);
    const compilation with = ink::compiler::compile(with_positions);
    ASSERT_TRUE(without.result.ok());
    EXPECT_FALSE(without.positions);
    ASSERT_TRUE(with.positions);
    EXPECT_EQ(with.result.story, without.result.story);
    // Every place found along the instructions quotes its own source line,
    // and both of the story's files are named.
    std::set<std::string> files;
    // Tries every byte offset, not just those where an instruction begins; offsets without a place
    // are skipped.
    for (std::uint32_t offset = 0; offset < with.result.story.size(); ++offset) {
        const std::optional<ink::story_format::source_point> point = with.positions->find(offset);
        if (!point) continue;
        files.emplace(point->file);
        // The main file is named as it was in the request, while an included one is named relative
        // to the main file's folder and has to be joined to it before opening.
        const fs::path file =
            point->file == plain.file_name.string() ? plain.file_name : plain.file_name.parent_path() / point->file;
        EXPECT_EQ(point->source_line, line_of(file, point->line)) << point->file << ":" << point->line;
    }
    // Also guards the loop above, which would pass without comparing anything if no offset had a
    // place.
    EXPECT_EQ(files.size(), 2u);
}

}  // namespace

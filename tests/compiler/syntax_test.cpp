// Positions are packed into a few bits per field: a line or column past what
// they hold must stay at the limit (never wrap to a small, wrong number), and
// a diagnostic there must say so.

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "compiler/source_set.h"
#include "compiler/syntax.h"

namespace ink::compiler {
namespace {

using syntax::position;

// Both tests measure against this value: the table places starts and expected results around it,
// and the diagnostic test expects it as the reported column.
constexpr int limit = position::max_line_or_column;  // 16,777,215

struct move_case {
    const char* name;
    int line;
    int column;
    std::size_t move;
    int expected_line;
    int expected_column;
    // True at the limit itself, even when a move lands there exactly, since such a position can't
    // be told from one held back.
    bool expected_clamped;
};

// Moving 10 from limit - 11 gives limit - 1, the last column that still counts as exact. The
// largest size_t added to column 1 would wrap to 0 in plain arithmetic. The last row doesn't move
// at all: its line is held as the position is built.
const move_case move_cases[] = {
    {"stays", 3, 5, 0, 3, 5, false},
    {"moves_along_the_line", 3, 5, 10, 3, 15, false},
    {"reaches_the_last_column_held", 1, limit - 11, 10, 1, limit - 1, false},
    {"stops_at_the_limit", 1, limit - 1, 1, 1, limit, true},
    {"does_not_wrap_past_the_limit", 1, limit - 1, 5, 1, limit, true},
    {"a_huge_move_stops_at_the_limit", 1, 1, std::numeric_limits<std::size_t>::max(), 1, limit, true},
    {"a_line_past_the_limit_is_held_at_it", limit + 10, 7, 0, limit, 7, true},
};

class position_move : public testing::TestWithParam<move_case> {};

TEST_P(position_move, clamps_at_the_limit) {
    const move_case& c = GetParam();
    // A file number other than 0 shows that clamping leaves that field alone.
    const position p = position(2, c.line, c.column).right_by(c.move);
    EXPECT_EQ(static_cast<int>(p.file), 2);
    EXPECT_EQ(static_cast<int>(p.line), c.expected_line);
    EXPECT_EQ(static_cast<int>(p.column), c.expected_column);
    EXPECT_EQ(p.clamped(), c.expected_clamped);
}

INSTANTIATE_TEST_SUITE_P(syntax, position_move, testing::ValuesIn(move_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(position_diagnostic, says_when_its_position_was_held_at_the_limit) {
    source_set sources;
    source_file file;
    file.name = "main.ink";
    file.text = "Hello.\n";
    file.index_lines();
    sources.add(std::move(file));
    sources.error(position(0, 1, 3), "plain");
    // A move of 1,073,741,824, far past both the limit and the short text; the diagnostic must
    // still come out.
    sources.error(position(0, 1, 1).right_by(std::size_t{1} << 30), "far");
    std::vector<diagnostic> found = sources.take_diagnostics();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].message, "plain");
    EXPECT_EQ(found[0].column, 3);
    // The note is added only to the clamped position; "plain" above keeps its message as given.
    EXPECT_EQ(found[1].message, "far (at or past line or column 16777215, the last one positions hold)");
    EXPECT_EQ(found[1].column, limit);
}

}  // namespace
}  // namespace ink::compiler

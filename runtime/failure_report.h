#pragma once
// How a program reports an error that ended its story, on standard error.
//
// For a story_failure whose story comes with its source positions
// (story_format/position_table.h), the innermost ink line running is named
// as the compiler names an error, followed by one line per function or
// tunnel call that led there, innermost first:
//
//   story.ink:9:13: error: Division by zero
//   ~ return 10 / x
//               ^
//   called from story.ink:5:8
//   called from story.ink:1:1
//
// Calls in a row from one place share a line ("called from story.ink:4:10
// (99999 times)"), and of a chain of more than 20 lines only the innermost
// and outermost 10 are shown, around a line counting the calls left out.
// Without positions, or for any other error, it is "error: " and the
// message. Positions that cannot be used (a side file that is corrupt, or
// was made for another compile of the story) leave the plain message and a
// note saying why. No final line end.

#include <exception>
#include <filesystem>
#include <string>

#include "story_format/position_table.h"

namespace ink::runtime {

// With the story's positions at hand (null: none).
std::string failure_report(const std::exception& error, const story_format::position_table* positions);
// With the positions kept next to the story file at `story_path`, when
// there is such a file (story_format::positions_path). Reads it only for a
// story_failure.
std::string failure_report(const std::exception& error, const std::filesystem::path& story_path);

}  // namespace ink::runtime

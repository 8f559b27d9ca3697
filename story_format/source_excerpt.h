#pragma once
// A message about a place in the ink source, as the compiler and the runtime
// both print it:
//
//   FILE:LINE:COLUMN: SEVERITY: message
//   the source line
//          ^
//
// the caret under the column (no final line end).

#include <string>
#include <string_view>

namespace ink::story_format {

struct source_excerpt {
    std::string_view file;
    int line = 0;               // from 1
    int column = 0;             // from 1, in bytes
    std::string_view severity;  // "error", "warning"
    std::string_view message;
    std::string_view source_line;  // without its end

    std::string to_string() const;
};

// "FILE:LINE:COLUMN", the way both name a place.
std::string place_name(std::string_view file, int line, int column);

}  // namespace ink::story_format

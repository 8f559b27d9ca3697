#pragma once
// One run of the compiler with everything the command-line tool needs
// besides the story: the files that were read (for a depfile), the
// instruction listing and the source positions.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/story_statistics.h"
#include "story_format/position_table.h"

namespace ink::compiler {

struct compile_request {
    std::filesystem::path file_name;         // main file; also the folder INCLUDEs are looked up from
    std::optional<std::string_view> source;  // its text; unset: read file_name
    bool listing = false;
    bool positions = false;           // also make the story's source positions
    bool warnings_as_errors = false;  // a warning fails the compile like an error
    bool statistics = false;
};

struct compilation {
    compile_result result;
    std::vector<std::filesystem::path> files;  // every file read, main file first
    std::string listing;                       // when requested and the story compiled
    // When requested and the story compiled: where each stretch of its
    // instructions came from (the story bytes are the same either way).
    std::optional<story_format::position_table> positions;
    std::optional<story_statistics> statistics;  // when requested and the story compiled
};

compilation compile(const compile_request& request);

// What the players compile a story with: its positions too (for runtime
// errors that name the ink line), every diagnostic written to `diagnostics`.
compilation compile_for_play(const std::filesystem::path& main_file, std::ostream& diagnostics);

// Starts the message of a diagnostic that reports a fault of the compiler
// itself, not of the story.
inline constexpr std::string_view internal_error_prefix = "internal compiler error: ";

}  // namespace ink::compiler

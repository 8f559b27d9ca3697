#pragma once
// The ink compiler's public interface: ink source in, story-file bytes or
// diagnostics out.
//
// `compile_file` reads a main file and the files it INCLUDEs;
// `compile_source` compiles text already in memory (its INCLUDEs are looked
// up next to `file_name`). Both report every problem they find, up to a
// limit, as diagnostics in source order of discovery; the story bytes are
// left empty whenever there is at least one error. The same sources always
// give the same bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ink::compiler {

struct diagnostic {
    enum class severity { error, warning };
    severity level = severity::error;
    std::string file;  // as the author named it (main file path or INCLUDE path)
    int line = 0;      // 1-based
    int column = 0;    // 1-based, in bytes
    std::string message;
    std::string source_line;  // the whole line the diagnostic points into, without its end

    // "FILE:LINE:COLUMN: error: message", then the source line and a caret
    // under the column, each on its own line (no final line end).
    std::string to_string() const;
};

struct compile_result {
    std::vector<std::uint8_t> story;  // empty when !ok()
    std::vector<diagnostic> diagnostics;
    bool ok() const;
};

compile_result compile_file(const std::filesystem::path& main_file);
compile_result compile_source(std::string_view source, const std::filesystem::path& file_name);

// The compiler's version, printed by `fernhollow-inkc --version`.
std::string_view version();

}  // namespace ink::compiler

#pragma once
// The source files of one compilation and the diagnostics found in them.
//
// Files are numbered in the order they were read (the main file is 0);
// syntax positions refer to them by that number, so a diagnostic can quote
// the line it points into. At most `error_limit` errors are kept: past that
// point an author learns nothing new from a flood of follow-on errors.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/syntax.h"

namespace ink::compiler {

struct source_file {
    source_file() = default;
    source_file(source_file&& other) noexcept { *this = std::move(other); }
    source_file& operator=(source_file&& other) noexcept;

    std::string name;            // as shown in diagnostics
    std::filesystem::path path;  // where it was read from (for includes and depfiles)
    std::string read;            // the text when this compilation read it from disk
    std::string_view text;       // the text: `read`, or the caller's, which outlives the compilation
    // Where each line starts, for quoting it in a diagnostic. Offsets are 32
    // bits: lines starting past 4 GiB (far more than a story can hold) are
    // left out and quoted as empty.
    std::vector<std::uint32_t> line_starts;

    void index_lines();
    std::string_view line(int number) const;  // 1-based; empty past the end
};

class source_set {
public:
    static constexpr int error_limit = 50;

    int add(source_file file);
    const source_file& file(int index) const { return _files[static_cast<std::size_t>(index)]; }
    int size() const { return static_cast<int>(_files.size()); }

    void error(syntax::position where, std::string message);
    void warning(syntax::position where, std::string message);
    int error_count() const { return _errors; }
    bool error_limit_reached() const { return _errors >= error_limit; }
    std::vector<diagnostic> take_diagnostics() { return std::move(_diagnostics); }

private:
    void report(diagnostic::severity level, syntax::position where, std::string message);

    // A deque: adding a file never moves the others, whose texts the syntax
    // tree points into (a short text lives inside its string).
    std::deque<source_file> _files;
    std::vector<diagnostic> _diagnostics;
    int _errors = 0;
};

// The known name closest to `name` by edit distance, or empty when none is
// close enough to be a likely typo.
std::string nearest_name(std::string_view name, const std::vector<std::string>& known);

}  // namespace ink::compiler

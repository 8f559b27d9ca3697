#include "compiler/source_set.h"

#include <algorithm>

namespace ink::compiler {

source_file& source_file::operator=(source_file&& other) noexcept {
    name = std::move(other.name);
    path = std::move(other.path);
    // Must be tested before `read` is moved, since the move may change where `other.read` points.
    const bool owned = other.text.data() == other.read.data();
    read = std::move(other.read);
    // A moved string may move its characters (short strings live inside it).
    text = owned ? std::string_view(read) : other.text;
    line_starts = std::move(other.line_starts);
    return *this;
}

void source_file::index_lines() {
    line_starts.clear();
    // Counted first (memchr is quick), so that the index is made at its size.
    std::size_t breaks = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', end + 1)) ++breaks;
    line_starts.reserve(breaks + 1);
    line_starts.push_back(0);
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', end + 1)) {
        if (end + 1 > UINT32_MAX) break;
        line_starts.push_back(static_cast<std::uint32_t>(end + 1));
    }
}

std::string_view source_file::line(int number) const {
    if (number < 1 || static_cast<std::size_t>(number) > line_starts.size()) return {};
    std::size_t start = line_starts[static_cast<std::size_t>(number - 1)];
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // Drops the carriage return of a CRLF line end.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

int source_set::add(source_file file) {
    file.index_lines();
    // Growing the vector may relocate the files, so references obtained from `file()` don't
    // survive an `add`.
    _files.push_back(std::move(file));
    return static_cast<int>(_files.size()) - 1;
}

void source_set::error(syntax::position where, std::string message) {
    if (_errors >= error_limit) return;
    ++_errors;
    report(diagnostic::severity::error, where, std::move(message));
}

void source_set::warning(syntax::position where, std::string message) {
    // Warnings neither count towards `error_limit` nor stop at it.
    report(diagnostic::severity::warning, where, std::move(message));
}

void source_set::report(diagnostic::severity level, syntax::position where, std::string message) {
    diagnostic d;
    d.level = level;
    if (where.file < static_cast<std::uint64_t>(size())) {
        const source_file& f = file(where.file);
        d.file = f.name;
        d.source_line = std::string(f.line(where.line));
    }
    d.line = where.line;
    d.column = std::max<int>(where.column, 1);
    d.message = std::move(message);
    if (where.clamped()) {
        d.message += " (at or past line or column " + std::to_string(syntax::position::max_line_or_column) +
                     ", the last one positions hold)";
    }
    _diagnostics.push_back(std::move(d));
}

namespace {

// The edit distance of `a` and `b` when it is at most `limit`, otherwise
// limit + 1. Only the band of cells within `limit` of the diagonal can hold
// such a distance, so the cost is about length times limit, whatever the
// names' lengths; a row with nothing within the limit ends the search.
std::size_t bounded_edit_distance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t beyond = limit + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return beyond;
    std::vector<std::size_t> row(b.size() + 1, beyond);
    for (std::size_t j = 0; j <= std::min(b.size(), limit); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const std::size_t first = i > limit ? i - limit : 1;
        const std::size_t last = std::min(b.size(), i + limit);
        std::size_t diagonal = row[first - 1];
        row[first - 1] = first == 1 && i <= limit ? i : beyond;
        std::size_t smallest = row[first - 1];
        for (std::size_t j = first; j <= last; ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), beyond});
            diagonal = above;
            smallest = std::min(smallest, row[j]);
        }
        if (last < b.size()) row[last + 1] = beyond;
        if (smallest >= beyond) return beyond;
    }
    return row[b.size()];
}

// A suggestion further than this from the name is no typo, however long the
// name; it also bounds the cost of comparing long names.
constexpr std::size_t max_typo_edits = 8;

}  // namespace

std::string nearest_name(std::string_view name, const std::vector<std::string>& known) {
    // A third of the name's length (at least one edit) still reads as a typo;
    // more than that suggests an unrelated name.
    std::size_t best = std::min(std::max<std::size_t>(1, name.size() / 3), max_typo_edits) + 1;
    std::string result;
    for (const std::string& candidate : known) {
        if (candidate.empty() || candidate == name) continue;
        std::size_t distance = bounded_edit_distance(name, candidate, best);
        if (distance < best || (distance == best && !result.empty() && candidate < result)) {
            if (distance < best) best = distance;
            result = candidate;
        }
    }
    return result;
}

}  // namespace ink::compiler

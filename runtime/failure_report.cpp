/*
 * Turns an exception into the text a program prints when its story ends in an error. Both
 * failure_report overloads first test for a story_failure, then make sure the position table
 * carries the same story hash, and only then let located build the full report. located looks up
 * the failing instruction and appends the lines call_lines makes from the return offsets. When a
 * step before that fails, the result falls back to plain, or to note when there is a reason worth
 * telling.
 */
#include "runtime/failure_report.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "runtime/story_failure.h"
#include "story_format/source_excerpt.h"

namespace ink::runtime {

namespace {

std::string plain(const std::exception& error) {
    return std::string("error: ") + error.what();
}

std::string note(const std::exception& error, const std::string& why) {
    return plain(error) + "\nnote: " + why;
}

// One place calls came from, and how many calls in a row came from it.
struct call_run {
    // Doubles as the key that decides whether the next call joins this run.
    std::string place;
    std::size_t calls = 0;
};

// Lines of a chain longer than this keep only its two ends: a runaway
// recursion nests a hundred thousand calls.
constexpr std::size_t shown_call_lines = 20;

// The "called from" lines, innermost first. Calls in a row from one place (a
// recursion) share a line.
std::vector<std::string> call_lines(const story_failure& failure, const story_format::position_table& table) {
    std::vector<call_run> runs;
    // A return offset is the instruction after the call: the call is the
    // instruction its last byte belongs to.
    for (std::uint32_t return_offset : failure.return_offsets()) {
        // Offset 0 has no byte before it: the subtraction below would wrap to 4294967295.
        if (return_offset == 0) continue;
        const std::optional<story_format::source_point> point = table.find(return_offset - 1);
        // A call without a position is dropped without ending the current run, so calls from one
        // place on both sides of it still share a line.
        if (!point) continue;
        std::string place =
            story_format::place_name(point->file, static_cast<int>(point->line), static_cast<int>(point->column));
        // Only the latest run is compared, so two functions calling each other in turn get a new
        // run per call; the line limit below keeps that short.
        if (!runs.empty() && runs.back().place == place)
            ++runs.back().calls;
        else
            runs.push_back({std::move(place), 1});
    }
    auto line_of = [](const call_run& run) {
        return "called from " + run.place + (run.calls > 1 ? " (" + std::to_string(run.calls) + " times)" : "");
    };
    std::vector<std::string> lines;
    // 20 runs are all shown; with 21, kept is 10 and only run 10 is hidden.
    const std::size_t kept = runs.size() > shown_call_lines ? shown_call_lines / 2 : runs.size();
    for (std::size_t i = 0; i < kept; ++i) lines.push_back(line_of(runs[i]));
    // Without this return the last loop would start at 0 and list every run twice.
    if (kept == runs.size()) return lines;
    std::size_t hidden = 0;
    // Sums calls, not lines: one hidden run of 500 calls adds 500.
    for (std::size_t i = kept; i < runs.size() - kept; ++i) hidden += runs[i].calls;
    lines.push_back("... " + std::to_string(hidden) + " more calls ...");
    for (std::size_t i = runs.size() - kept; i < runs.size(); ++i) lines.push_back(line_of(runs[i]));
    return lines;
}

std::string located(const story_failure& failure, const story_format::position_table& table) {
    std::string out;
    // Looked up as it is, without the step back by one that return offsets need.
    if (auto point = table.find(failure.instruction_offset())) {
        out = story_format::source_excerpt{point->file,
                                           static_cast<int>(point->line),
                                           static_cast<int>(point->column),
                                           "error",
                                           failure.what(),
                                           point->source_line}
                  .to_string();
    } else {
        out = std::string("error: ") + failure.what();
    }
    for (const std::string& line : call_lines(failure, table)) out += "\n" + line;
    return out;
}

// An empty file gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

std::string failure_report(const std::exception& error, const story_format::position_table* positions) {
    const auto* failure = dynamic_cast<const story_failure*>(&error);
    if (failure == nullptr || positions == nullptr) return plain(error);
    if (positions->story_hash() != failure->story_hash())
        return note(error, "the source positions were made for another compile of the story");
    return located(*failure, *positions);
}

std::string failure_report(const std::exception& error, const std::filesystem::path& story_path) {
    const auto* failure = dynamic_cast<const story_failure*>(&error);
    if (failure == nullptr) return plain(error);
    const std::filesystem::path path = story_format::positions_path(story_path);
    // With an error_code, exists reports a failed query as false instead of throwing, which ends
    // in the plain message.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return plain(error);
    const std::optional<std::vector<std::uint8_t>> bytes = read_whole_file(path);
    if (!bytes) return note(error, "the source positions in " + path.string() + " cannot be read");
    // Declared outside the try block because the hash check and located still need it.
    story_format::position_table table;
    try {
        table = story_format::position_table::read(*bytes);
    } catch (const std::runtime_error& unusable) {
        return note(error, "the source positions in " + path.string() + " cannot be used: " + unusable.what());
    }
    if (table.story_hash() != failure->story_hash())
        return note(error, "the source positions in " + path.string() + " were made for another compile of the story");
    return located(*failure, table);
}

}  // namespace ink::runtime

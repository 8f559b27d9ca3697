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

std::string located(const story_failure& failure, const story_format::position_table& table) {
    std::string out;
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
    // A return offset is the instruction after the call: the call is the
    // instruction its last byte belongs to.
    for (std::uint32_t return_offset : failure.return_offsets()) {
        if (return_offset == 0) continue;
        if (auto point = table.find(return_offset - 1)) {
            out += "\ncalled from " + story_format::place_name(point->file, static_cast<int>(point->line),
                                                               static_cast<int>(point->column));
        }
    }
    return out;
}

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
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return plain(error);
    const std::optional<std::vector<std::uint8_t>> bytes = read_whole_file(path);
    if (!bytes) return note(error, "the source positions in " + path.string() + " cannot be read");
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

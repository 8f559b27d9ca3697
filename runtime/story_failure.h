#pragma once
// A runtime error of the story, with where it happened: the instruction
// that failed and the calls that led to it, as offsets into the story's
// instruction section. A host that has the story's source positions
// (story_format/position_table.h) turns them into ink lines with
// `failure_report` (failure_report.h); what() is the runtime's message
// alone, as for any other runtime error.
//
// Only the runner's execution raises it, and only when it fails with an
// instruction to blame; other failures stay plain std::runtime_error.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ink::runtime {

class story_failure : public std::runtime_error {
public:
    story_failure(const std::string& message, std::uint64_t story_hash, std::uint32_t instruction_offset,
                  std::vector<std::uint32_t> return_offsets)
        : std::runtime_error(message),
          _story_hash(story_hash),
          _instruction_offset(instruction_offset),
          _return_offsets(std::move(return_offsets)) {}

    // `content_hash` of the story file that was running.
    std::uint64_t story_hash() const { return _story_hash; }
    // The failing instruction's offset from the start of the instruction section.
    std::uint32_t instruction_offset() const { return _instruction_offset; }
    // Where each function and tunnel called on the way returns to (the
    // instruction after its call), innermost call first.
    const std::vector<std::uint32_t>& return_offsets() const { return _return_offsets; }

private:
    std::uint64_t _story_hash;
    std::uint32_t _instruction_offset;
    std::vector<std::uint32_t> _return_offsets;
};

}  // namespace ink::runtime

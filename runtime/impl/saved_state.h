#pragma once
// Saved states: one runner together with its global store, as bytes.
//
// Layout (little-endian, no padding):
//   offset  size  field
//        0     4  the letters FHSS
//        4     4  format version (`saved_state_version`)
//        8     8  hash of the story file the state belongs to (`content_hash`)
//       16     8  length of the payload in bytes
//       24     8  `content_hash` of the payload
//       32     -  payload: the globals' record (globals_impl::snap), then the
//                 runner's record (runner_impl::snap)
//
// The header is checked before anything is decoded: a state of another story
// or format version is refused by name, and one whose payload was cut short
// or changed is refused as truncated or corrupt. The records' own checks
// (every read is bounded, every count is held against the bytes left, every
// position against the story) stand behind the checksum, for bytes made to
// pass it.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "runtime/runner_interface.h"
#include "story_format/content_hash.h"

namespace ink::runtime::internal {

inline constexpr std::uint32_t saved_state_version = 1;
inline constexpr std::size_t saved_state_header_size = 32;

// Tells one story file, or one payload, from another.
using story_format::content_hash;

// A header for `payload` of the story whose file hashes to `story_hash`.
std::vector<std::uint8_t> saved_state_header(std::uint64_t story_hash, std::span<const std::uint8_t> payload);

// The payload of `bytes` once its header is checked against the story's
// hash; throws std::runtime_error saying what is wrong otherwise.
std::span<const std::uint8_t> saved_state_payload(std::span<const std::uint8_t> bytes, std::uint64_t story_hash);

class saved_state final : public snapshot {
public:
    explicit saved_state(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}
    const std::vector<std::uint8_t>& bytes() const override { return _bytes; }

private:
    std::vector<std::uint8_t> _bytes;
};

}  // namespace ink::runtime::internal

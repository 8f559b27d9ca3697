#pragma once
// The hash that tells one story file from another: saved states carry it to
// refuse a state of another story, position tables to refuse being read
// against another compile.

#include <cstdint>
#include <span>

namespace ink::story_format {

// 64-bit FNV-1a of `bytes`; not meant to resist deliberate collisions.
inline std::uint64_t content_hash(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace ink::story_format

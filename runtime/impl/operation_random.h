#pragma once
// The story's random numbers: a 31-bit linear congruential generator whose
// state is held in 32 bits (the runner's `_rng`). Every draw advances the
// state by exactly one step, whether it comes from "rnd" or from "lrnd", so
// a story seeded with `srnd` replays exactly. Shuffles draw their orders
// from a state of their own, started from the seed (see the runner's
// sequence), and leave `_rng` alone.
//
// One step: state = (1103515245 * state + 12345) mod 2^31. Computed in 32-bit
// unsigned arithmetic and then clearing bit 31, which is the same number.

#include <cstdint>

namespace ink::runtime::internal {

// Advances `state` by one step and returns the new state (always below 2^31).
constexpr std::uint32_t advance_random_state(std::uint32_t& state) {
    state = (state * 1103515245u + 12345u) & 0x7fffffffu;
    return state;
}

// One draw in [lowest, highest] for the "rnd" operator: the span is taken
// modulo 2^32 as unsigned and scaled by state / 2^31 in 64 bits, so equal
// bounds give that bound and the result never leaves the range while
// lowest <= highest. Reversed bounds give some int32; the story asked for it.
constexpr std::int32_t random_between(std::uint32_t& state, std::int32_t lowest, std::int32_t highest) {
    const std::uint32_t drawn = advance_random_state(state);
    const std::uint32_t span = static_cast<std::uint32_t>(highest) - static_cast<std::uint32_t>(lowest) + 1u;
    const std::uint64_t offset = (static_cast<std::uint64_t>(span) * drawn) >> 31;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(lowest) + static_cast<std::uint32_t>(offset));
}

}  // namespace ink::runtime::internal

#pragma once
// A count of calls into host code in progress.

#include <cstdint>

namespace ink::runtime::internal {

// Counts a call into host code (an external function, an observer) for as
// long as it runs: the story is then in the middle of a step, where no saved
// state may be taken.
class host_call_guard {
public:
    explicit host_call_guard(std::uint32_t& calls) : _calls(calls) { ++_calls; }
    ~host_call_guard() { --_calls; }
    host_call_guard(const host_call_guard&) = delete;
    host_call_guard& operator=(const host_call_guard&) = delete;

private:
    std::uint32_t& _calls;
};

}  // namespace ink::runtime::internal

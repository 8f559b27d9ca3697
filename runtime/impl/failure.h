#pragma once
// Raising the runtime's errors. Out of line and cold, so that building the
// exception stays out of the hot paths that only test for the failure.

namespace ink::runtime::internal {

// Throws std::runtime_error carrying `message`.
[[noreturn, gnu::cold, gnu::noinline]] void fail(const char* message);

// The operators' refusal of value kinds they do not take.
[[noreturn, gnu::cold, gnu::noinline]] void unsupported();

}  // namespace ink::runtime::internal

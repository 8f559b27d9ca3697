#pragma once
// Stories compiled from ink source for the presentation's tests, where a
// writer-made story would not do: variables, visit and turn counts, random
// numbers. Programs that include this link the compiler.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/compiler.h"
#include "runtime/impl/story_impl.h"

namespace view_test {

// The story file compiled from ink source, for the tests that need
// variables, visit counts or random numbers.
inline std::vector<std::uint8_t> compile_story_bytes(std::string_view source) {
    ink::compiler::compile_result result = ink::compiler::compile_source(source, "test.ink");
    if (!result.ok()) {
        throw std::runtime_error(result.diagnostics.empty() ? "no story" : result.diagnostics.front().to_string());
    }
    return std::move(result.story);
}

inline std::unique_ptr<ink::runtime::internal::story_impl> compile_story(std::string_view source) {
    return std::make_unique<ink::runtime::internal::story_impl>(compile_story_bytes(source));
}

}  // namespace view_test

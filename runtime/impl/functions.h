#pragma once
// The registry of external functions bound to one runner.
//
// Bindings are kept in the order they were made; a lookup returns the first
// binding of a name, so binding a name again does not replace it. The
// registry owns the function objects and destroys them with the runner.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/external_function.h"

namespace ink::runtime::internal {

class functions {
public:
    void add(std::uint32_t name_hash, std::unique_ptr<function_base> function);
    // The first function bound to `name_hash`, or null.
    function_base* find(std::uint32_t name_hash) const;

private:
    struct binding {
        std::uint32_t name_hash;
        std::unique_ptr<function_base> function;
    };
    std::vector<binding> _bindings;
};

}  // namespace ink::runtime::internal

/*
 * Appends bindings to a vector and searches it linearly by name hash.
 */
#include "runtime/impl/functions.h"

#include <stdexcept>

namespace ink::runtime::internal {

void functions::add(std::uint32_t name_hash, std::unique_ptr<function_base> function) {
    // Refusing null here lets a null from find mean only that no binding matched.
    if (!function) throw std::runtime_error("Can not bind an empty external function!");
    _bindings.push_back({name_hash, std::move(function)});
}

function_base* functions::find(std::uint32_t name_hash) const {
    for (const binding& bound : _bindings)
        if (bound.name_hash == name_hash) return bound.function.get();
    return nullptr;
}

}  // namespace ink::runtime::internal

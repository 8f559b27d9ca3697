/*
 * Checked choice lookup over the derived runner's begin/end range, and the name hashing behind
 * binding and moving by name.
 */
#include "runtime/runner_interface.h"

#include <stdexcept>

#include "runtime/impl/value.h"

namespace ink::runtime {

const snap_choice* runner_interface::get_choice(std::uint32_t index) const {
    // With no choices offered, even index 0 throws.
    if (index >= num_choices()) throw std::runtime_error("Choice out of bounds!");
    return begin() + index;
}

std::uint32_t runner_interface::hash_of(const char* name) {
    return internal::name_hash(name);
}

}  // namespace ink::runtime

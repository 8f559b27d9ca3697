/*
 * Gives host code the name hash by forwarding to internal::name_hash.
 */
#include "runtime/globals_interface.h"

#include "runtime/impl/value.h"

namespace ink::runtime {

std::uint32_t globals_interface::hash_of(const char* name) {
    return internal::name_hash(name);
}

}  // namespace ink::runtime

/*
 * Throws the runtime's errors; unsupported goes through fail, so both raise std::runtime_error.
 */
#include "runtime/impl/failure.h"

#include <stdexcept>

namespace ink::runtime::internal {

void fail(const char* message) {
    throw std::runtime_error(message);
}

void unsupported() {
    fail("Operation for value not supported!");
}

}  // namespace ink::runtime::internal

// The interpreter loop made for the plain run between two line checks.

#include "runtime/impl/runner_loop.h"

namespace ink::runtime::internal {

void runner_impl::run_plain() {
    interpret<loop_mode::plain_run>();
}

}  // namespace ink::runtime::internal

// The story's factory of global stores. Kept apart from globals_impl.cpp so
// that code using a global store alone does not pull in the whole story.

#include <memory>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

globals story_impl::make_globals() {
    return globals(block(), std::make_unique<globals_impl>(*this));
}

}  // namespace ink::runtime::internal

/*
 * Loads a story file by path and ties the handle block's life to the story and its handles.
 */
#include "runtime/impl/story_impl.h"

#include <utility>

namespace ink::runtime::internal {

story_impl::story_impl(std::vector<std::uint8_t> bytes)
    : story_file(std::move(bytes)),
      _block(new handle_block{1, true}) {
}

story_impl::~story_impl() {
    _block->valid = false;
    // A count above one means handles remain, so the block must outlive the story.
    if (_block->count > 1) {
        --_block->count;
    } else {
        delete _block;
    }
}

}  // namespace ink::runtime::internal

namespace ink::runtime {

std::unique_ptr<story> story::load_file(const char* path) {
    return std::make_unique<internal::story_impl>(internal::story_file::read(path));
}

}  // namespace ink::runtime

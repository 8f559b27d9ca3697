// The story compiled at build time by fernhollow_compile_ink() (see this
// folder's CMakeLists.txt): it exists, loads and plays, including the file
// its main file INCLUDEs.

#include <gtest/gtest.h>

#include "runtime/impl/story_file.h"
#include "support/play_story.h"

namespace ink::compiler {
namespace {

TEST(build_helper, compiled_story_plays_with_its_include) {
    std::vector<std::uint8_t> bytes = runtime::internal::story_file::read(FERNHOLLOW_BUILD_HELPER_STORY);
    EXPECT_EQ(test::play_story(bytes, {}), "The build compiled this.\nAnd its included chapter.\n");
}

}  // namespace
}  // namespace ink::compiler

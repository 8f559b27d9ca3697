/*
 * Checks that asking for version 330 yields both SDF shader paths, compared as plain strings.
 */
#include "app/shader_guard.h"

#include <gtest/gtest.h>

namespace {

TEST(SdfShader, PathsAreTheGlsl330Pair) {
    const app::ShaderPaths paths = app::sdf_shader_paths(330);
    EXPECT_EQ(paths.vertex, "assets/shader/font/sdf_glsl330.vs");
    EXPECT_EQ(paths.fragment, "assets/shader/font/sdf_glsl330.fs");
}

}  // namespace

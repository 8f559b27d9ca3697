// ShaderGuard: a raylib Shader (program id and location table) released on
// destruction, but only if it has a location table: a shader that never
// loaded has nothing to release.
//
// load_sdf_shader builds the text shader pair from the GLSL 330 sources under
// assets/shader/font/. A missing or broken source is not an error here: raylib
// logs it and substitutes its default shader, and text then draws without the
// distance-field treatment and without the reveal.
#pragma once

#include <string>

#include "raylib.h"

namespace app {

class ShaderGuard {
public:
    explicit ShaderGuard(Shader shader) : shader_(shader) {}
    ~ShaderGuard();

    ShaderGuard(const ShaderGuard&) = delete;
    ShaderGuard& operator=(const ShaderGuard&) = delete;

    const Shader& get() const { return shader_; }

private:
    Shader shader_;
};

struct ShaderPaths {
    std::string vertex;
    std::string fragment;
};

// The file names of the SDF text shader for a GLSL version (330 for the player).
ShaderPaths sdf_shader_paths(int glsl_version);

ShaderGuard load_sdf_shader(int glsl_version);

}  // namespace app

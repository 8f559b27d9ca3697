#include "app/shader_guard.h"

namespace app {

ShaderGuard::~ShaderGuard() {
    if (shader_.locs != nullptr) {
        UnloadShader(shader_);
    }
}

ShaderPaths sdf_shader_paths(int glsl_version) {
    // TextFormat hands back a rotating buffer: copy each result at once.
    ShaderPaths paths;
    paths.fragment = TextFormat("assets/shader/font/sdf_glsl%i.fs", glsl_version);
    paths.vertex = TextFormat("assets/shader/font/sdf_glsl%i.vs", glsl_version);
    return paths;
}

ShaderGuard load_sdf_shader(int glsl_version) {
    const ShaderPaths paths = sdf_shader_paths(glsl_version);
    return ShaderGuard(LoadShader(paths.vertex.c_str(), paths.fragment.c_str()));
}

}  // namespace app

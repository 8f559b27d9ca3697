// Custom shaders: loading from files, uniforms, shader mode.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "gl.h"
#include "gl_program.h"
#include "platform_state.h"
#include "raylib.h"

namespace {

using platform::OpenWindow;

// The whole file as text; nothing when the name is null or the file unreadable.
std::optional<std::string> read_text_file(const char* fileName) {
    // A null name means the caller gave no file for this stage, so it is not logged as a failure.
    if (fileName == nullptr) return std::nullopt;
    // Binary mode keeps the bytes as stored, with no line-ending conversion.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        TraceLog(LOG_WARNING, "FILEIO: [%s] Failed to open text file", fileName);
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    TraceLog(LOG_INFO, "FILEIO: [%s] Text file loaded successfully", fileName);
    return text.str();
}

// A missing stage is replaced by the default shader's; a program that does
// not build falls back to the default shader as a whole.
unsigned program_from_sources(const OpenWindow& window, const std::optional<std::string>& vertex,
                              const std::optional<std::string>& fragment) {
    // The fallback is the batch's own program, so callers can receive an id they share with it and
    // must not delete.
    const unsigned fallback = window.batch->default_shader();
    if (!vertex && !fragment) {
        TraceLog(LOG_WARNING, "SHADER: Shader files not available, using default shader");
        return fallback;
    }
    // A result of 0 signals a failed build and leads to the fallback below.
    const unsigned program = platform::build_program(vertex.value_or(platform::default_vertex_source()),
                                                     fragment.value_or(platform::default_fragment_source()));
    if (program != 0) return program;
    TraceLog(LOG_WARNING, "SHADER: Failed to load custom shader code, using default shader");
    return fallback;
}

// Writes to whichever program is in use, so the caller must select it first. Both pointers view
// the same memory and uniformType decides which one is read; `value` must therefore hold as many
// floats or ints as that type has components, such as three floats for VEC3.
void set_uniform(int location, const void* value, int uniformType) {
    const auto* f = static_cast<const float*>(value);
    const auto* i = static_cast<const int*>(value);
    switch (uniformType) {
        case SHADER_UNIFORM_FLOAT:
            glUniform1fv(location, 1, f);
            break;
        case SHADER_UNIFORM_VEC2:
            glUniform2fv(location, 1, f);
            break;
        case SHADER_UNIFORM_VEC3:
            glUniform3fv(location, 1, f);
            break;
        case SHADER_UNIFORM_VEC4:
            glUniform4fv(location, 1, f);
            break;
        case SHADER_UNIFORM_INT:
            glUniform1iv(location, 1, i);
            break;
        case SHADER_UNIFORM_IVEC2:
            glUniform2iv(location, 1, i);
            break;
        case SHADER_UNIFORM_IVEC3:
            glUniform3iv(location, 1, i);
            break;
        case SHADER_UNIFORM_IVEC4:
            glUniform4iv(location, 1, i);
            break;
        // A sampler uniform takes the number of a texture unit as an int, not a texture id.
        case SHADER_UNIFORM_SAMPLER2D:
            glUniform1iv(location, 1, i);
            break;
        default:
            TraceLog(LOG_WARNING, "SHADER: Failed to set uniform value, data type not recognized");
    }
}

}  // namespace

// Reads both stages, builds a program from what was found and attaches a newly made location
// table. Without a window there is no context to build in, so the result has id 0 and no table.
Shader LoadShader(const char* vsFileName, const char* fsFileName) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) {
        TraceLog(LOG_WARNING, "SHADER: No window open, shader not loaded");
        return Shader{0, nullptr};
    }
    const auto vertex = read_text_file(vsFileName);
    const auto fragment = read_text_file(fsFileName);
    Shader shader{program_from_sources(*window, vertex, fragment), nullptr};
    // The fallback gets a table of its own as well, so UnloadShader can free locs without asking
    // which program it belongs to.
    shader.locs = platform::new_location_table(shader.id);
    // The default id means the fallback was taken and already logged, so no success is reported.
    if (shader.id != window->batch->default_shader())
        TraceLog(LOG_INFO, "SHADER: [ID %i] Shader loaded successfully", shader.id);
    return shader;
}

int GetShaderLocation(Shader shader, const char* uniformName) {
    // -1 is also OpenGL's answer for an unknown uniform, so callers have one value to test, and
    // SetShaderValue ignores it.
    if (platform::current_window() == nullptr || shader.id == 0 || uniformName == nullptr) return -1;
    const int location = glGetUniformLocation(shader.id, uniformName);
    if (location == -1)
        TraceLog(LOG_DEBUG, "SHADER: [ID %i] Failed to find shader uniform: %s", shader.id, uniformName);
    return location;
}

// The value goes straight into the program, as in raylib: quads already in
// the batch for this shader are drawn with it too.
void SetShaderValue(Shader shader, int locIndex, const void* value, int uniformType) {
    if (platform::current_window() == nullptr || shader.id == 0 || locIndex < 0 || value == nullptr) return;
    // glUniform calls act on the program in use. Leaving this one selected does not disturb the
    // batch, because flush selects its own program before drawing.
    glUseProgram(shader.id);
    set_uniform(locIndex, value, uniformType);
}

// Goes through the batch so that quads pushed earlier are drawn with the previous program. Id 0
// selects the default shader.
void BeginShaderMode(Shader shader) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    if (shader.id == 0)
        window->batch->use_default_shader();
    else
        window->batch->use_shader(shader.id, shader.locs);
}

// Returning to the default shader flushes the section's quads with the custom program; if the
// section already used the default, nothing is flushed.
void EndShaderMode(void) {
    OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    window->batch->use_default_shader();
}

void UnloadShader(Shader shader) {
    OpenWindow* window = platform::current_window();
    // The default program belongs to the batch, which deletes it in its destructor; a Shader that
    // fell back to it must leave it alone.
    if (window != nullptr && shader.id != 0 && shader.id != window->batch->default_shader()) {
        // Switching away first flushes the remaining quads while their program still exists.
        if (window->batch->shader() == shader.id) window->batch->use_default_shader();
        glDeleteProgram(shader.id);
        TraceLog(LOG_INFO, "SHADER: [ID %i] Unloaded shader program data from VRAM (GPU)", shader.id);
    }
    // Freed even when no window is open, since the table is ordinary heap memory; a null pointer
    // is accepted.
    std::free(shader.locs);
}

/*
 * Turns GLSL source into a linked OpenGL program and looks up the names the drawing code needs
 * from it. build_program compiles both stages, links only if both succeeded, and releases the
 * stage objects either way. Failure travels upwards as 0, which OpenGL never uses for a real
 * shader or program, after the driver's log has gone out as a warning. new_location_table then
 * queries the linked program. All of this except the source getters needs a current OpenGL
 * context.
 */
#include "gl_program.h"

#include <cstdlib>
#include <vector>

#include "gl.h"
#include "raylib.h"

namespace platform {
namespace {

// The driver's message about a shader stage or a program, as text.
using InfoLength = void (*)(GLuint, GLenum, GLint*);
using InfoText = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// The two function pointers let shaders and programs share this code, as OpenGL has separate
// queries for each. The reported length includes the terminator; with no log it is 0, and the one
// zeroed byte yields an empty string.
std::string info_log(unsigned object, InfoLength length_of, InfoText text_of) {
    GLint length = 0;
    length_of(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    text_of(object, length, nullptr, text.data());
    return text.data();
}

std::string shader_log(unsigned shader) {
    return info_log(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string program_log(unsigned program) {
    return info_log(program, glGetProgramiv, glGetProgramInfoLog);
}

unsigned compile_stage(GLenum stage, const std::string& source) {
    const unsigned shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // raylib's wording, so a log reads the same whichever library wrote it.
    const bool vertex = stage == GL_VERTEX_SHADER;
    if (compiled != GL_TRUE) {
        TraceLog(LOG_WARNING, "SHADER: [ID %i] Failed to compile %s shader code", shader,
                 vertex ? "vertex" : "fragment");
        // The log has to be fetched before the shader is deleted, as it goes with the object.
        TraceLog(LOG_WARNING, "SHADER: [ID %i] Compile error: %s", shader, shader_log(shader).c_str());
        glDeleteShader(shader);
        return 0;
    }
    TraceLog(LOG_INFO, "SHADER: [ID %i] %s shader compiled successfully", shader, vertex ? "Vertex" : "Fragment");
    return shader;
}

// Bindings take effect only at the next link, so this has to run before glLinkProgram. Names the
// shader does not declare are ignored, so a program may use any subset.
void bind_default_attributes(unsigned program) {
    glBindAttribLocation(program, 0, "vertexPosition");
    glBindAttribLocation(program, 1, "vertexTexCoord");
    glBindAttribLocation(program, 2, "vertexNormal");
    glBindAttribLocation(program, 3, "vertexColor");
    glBindAttribLocation(program, 4, "vertexTangent");
    glBindAttribLocation(program, 5, "vertexTexCoord2");
}

unsigned link_program(unsigned vertex, unsigned fragment) {
    const unsigned program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    bind_default_attributes(program);
    glLinkProgram(program);
    // The linked program keeps its own executable. Detaching lets glDeleteShader in build_program
    // free the stages at once instead of waiting for the program to go.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        TraceLog(LOG_WARNING, "SHADER: [ID %i] Failed to link shader program", program);
        TraceLog(LOG_WARNING, "SHADER: [ID %i] Link error: %s", program, program_log(program).c_str());
        glDeleteProgram(program);
        return 0;
    }
    TraceLog(LOG_INFO, "SHADER: [ID %i] Program shader loaded successfully", program);
    return program;
}

}  // namespace

unsigned build_program(const std::string& vertex_source, const std::string& fragment_source) {
    const unsigned vertex = compile_stage(GL_VERTEX_SHADER, vertex_source);
    // Compiled even if the vertex stage failed, so one run logs the errors of both.
    const unsigned fragment = compile_stage(GL_FRAGMENT_SHADER, fragment_source);
    unsigned program = 0;
    if (vertex != 0 && fragment != 0) program = link_program(vertex, fragment);
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return program;
}

// Returns null when allocation fails. The indices are table slots, not attribute locations:
// vertexColor sits in slot 5, but the value stored there is 3 for a program from build_program
// that uses it.
int* new_location_table(unsigned program) {
    int* locations = static_cast<int*>(std::malloc(kShaderLocationCount * sizeof(int)));
    if (locations == nullptr) return nullptr;
    // Slots not looked up below stay at -1, the same value OpenGL returns for a name the program
    // lacks or the linker dropped as unused.
    for (int i = 0; i < kShaderLocationCount; ++i) locations[i] = -1;
    locations[kLocationVertexPosition] = glGetAttribLocation(program, "vertexPosition");
    locations[kLocationVertexTexCoord] = glGetAttribLocation(program, "vertexTexCoord");
    locations[kLocationVertexColor] = glGetAttribLocation(program, "vertexColor");
    locations[kLocationMatrixMvp] = glGetUniformLocation(program, "mvp");
    locations[kLocationColorDiffuse] = glGetUniformLocation(program, "colDiffuse");
    locations[kLocationMapDiffuse] = glGetUniformLocation(program, "texture0");
    return locations;
}

// The input and uniform names must match the strings in bind_default_attributes and
// new_location_table; a renamed one would be reported as -1.
const std::string& default_vertex_source() {
    static const std::string source = R"(#version 330
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec4 vertexColor;
uniform mat4 mvp;
out vec2 fragTexCoord;
out vec4 fragColor;
void main()
{
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)";
    return source;
}

// The three factors multiply per channel, so a white texel with white colDiffuse leaves the vertex
// colour unchanged, and alphas of 0.5, 1 and 0.5 give 0.25.
const std::string& default_fragment_source() {
    static const std::string source = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
uniform sampler2D texture0;
uniform vec4 colDiffuse;
out vec4 finalColor;
void main()
{
    finalColor = texture(texture0, fragTexCoord) * colDiffuse * fragColor;
}
)";
    return source;
}

}  // namespace platform

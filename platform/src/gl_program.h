// gl_program.h: compiling and linking GLSL programs the way raylib does.
//
// Every program gets raylib's attribute locations bound before linking
// (vertexPosition 0, vertexTexCoord 1, vertexNormal 2, vertexColor 3,
// vertexTangent 4, vertexTexCoord2 5), so one vertex layout serves the default
// shader and any custom one. A Shader's `locs` is a table of
// kShaderLocationCount ints, indexed by raylib's SHADER_LOC_* numbers, -1 where
// the program lacks the name; whoever holds the Shader frees it with free().
#ifndef FERNHOLLOW_PLATFORM_GL_PROGRAM_H
#define FERNHOLLOW_PLATFORM_GL_PROGRAM_H

#include <string>

namespace platform {

constexpr int kShaderLocationCount = 32;  // raylib's RL_MAX_SHADER_LOCATIONS
// Indices into a location table, raylib's values.
constexpr int kLocationVertexPosition = 0;
constexpr int kLocationVertexTexCoord = 1;
constexpr int kLocationVertexColor = 5;
constexpr int kLocationMatrixMvp = 6;
constexpr int kLocationColorDiffuse = 12;
constexpr int kLocationMapDiffuse = 15;

// Attribute locations the batch's vertex array uses.
constexpr unsigned kAttributePosition = 0;
constexpr unsigned kAttributeTexCoord = 1;
constexpr unsigned kAttributeColor = 3;

// Builds a program from vertex and fragment source; 0 (with WARNING lines
// carrying the driver's log) when a stage fails to compile or the link fails.
unsigned build_program(const std::string& vertex_source, const std::string& fragment_source);

// A freshly allocated location table for `program` (see above).
int* new_location_table(unsigned program);

const std::string& default_vertex_source();
const std::string& default_fragment_source();

}  // namespace platform

#endif

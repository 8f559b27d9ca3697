// quad_batch.h: the one batched quad renderer behind every Draw* call.
//
// Quads are gathered on the CPU as four vertices each (top-left, bottom-left,
// bottom-right, top-right), already transformed into window pixels, and drawn
// as indexed triangles (0 1 2, 0 2 3 per quad) with one draw call per run of
// quads that share a texture. The vertex buffer grows instead of flushing
// early, so within one batch vertex k of the batch is always gl_VertexID k.
// The batch is drawn (flushed) when the shader changes, when the camera mode
// begins or ends, before a clear, a read-back or a texture's deletion, and at
// the end of the frame.
// That is what lets a shader number glyphs as gl_VertexID / 4 from the first
// quad of its section. Requires a current OpenGL 3.3 context for its lifetime.
#ifndef FERNHOLLOW_PLATFORM_QUAD_BATCH_H
#define FERNHOLLOW_PLATFORM_QUAD_BATCH_H

#include <array>
#include <vector>

#include "affine2d.h"
#include "gl_program.h"
#include "raylib.h"

namespace platform {

struct QuadCorners {
    std::array<Vector2, 4> position;  // top-left, bottom-left, bottom-right, top-right
    std::array<Vector2, 4> texcoord;  // normalised texture coordinates, same order
};

class QuadBatch {
public:
    QuadBatch(int screen_width, int screen_height);
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Makes `program` current, flushing first if it differs. `locations` is
    // read now (mvp, colDiffuse, texture0) and not kept.
    void use_shader(unsigned program, const int* locations);
    void use_default_shader();
    unsigned shader() const { return shader_; }
    unsigned default_shader() const { return default_shader_; }
    const int* default_locations() const { return default_locations_.data(); }
    unsigned white_texture() const { return white_texture_; }

    // Transform applied to every vertex pushed from now on (camera, text placement).
    void set_transform(const Affine2D& transform) { transform_ = transform; }
    const Affine2D& transform() const { return transform_; }

    void push_quad(unsigned texture, const QuadCorners& quad, Color color);
    void flush();

private:
    struct Vertex {
        float x, y, z;
        float u, v;
        unsigned char r, g, b, a;
    };
    struct DrawCall {
        unsigned texture;
        int vertex_count;
    };
    struct ProgramLocations {
        int mvp = -1;
        int color_diffuse = -1;
        int texture0 = -1;
    };

    void create_vertex_array();
    void upload();
    void set_uniforms() const;

    std::vector<Vertex> vertices_;
    std::vector<DrawCall> draws_;
    std::array<float, 16> projection_{};  // column-major orthographic, pixels to clip space
    Affine2D transform_;
    unsigned vertex_array_ = 0;
    unsigned vertex_buffer_ = 0;
    unsigned index_buffer_ = 0;
    size_t vertex_capacity_ = 0;  // vertices the GL buffers currently hold room for
    unsigned default_shader_ = 0;
    std::array<int, kShaderLocationCount> default_locations_{};
    unsigned white_texture_ = 0;
    unsigned shader_ = 0;
    ProgramLocations locations_;
};

}  // namespace platform

#endif

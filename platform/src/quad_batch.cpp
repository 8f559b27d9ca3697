/*
 * Collects quads in CPU memory and draws them with indexed OpenGL calls. push_quad transforms the
 * corners and extends the current texture run; flush sends the vertices to the GPU, issues one
 * draw per run and empties the lists. Changing the shader goes through flush, so a batch belongs
 * to a single program. The constructor and destructor both need the GL context to be current.
 */
#include "quad_batch.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "gl.h"

namespace platform {
namespace {

constexpr size_t kInitialQuads = 8192;  // raylib's default batch size; grows beyond

std::array<float, 16> orthographic(int width, int height) {
    // Maps x 0..width to -1..1, y 0..height to 1..-1 (y down), z stays 0.
    std::array<float, 16> m{};
    // Column-major, so elements 12 and 13 hold the translation. With height 600, y = 600 gives 600
    // * (-2/600) + 1 = -1, the bottom edge. A size of zero or less is replaced by 1 to avoid
    // dividing by zero.
    m[0] = 2.0f / static_cast<float>(width > 0 ? width : 1);
    m[5] = -2.0f / static_cast<float>(height > 0 ? height : 1);
    m[10] = -1.0f;
    m[12] = -1.0f;
    m[13] = 1.0f;
    m[15] = 1.0f;
    return m;
}

// Each quad turns four vertices into six indices; quad 1 starts at vertex 4 and yields 4 5 6 4 6
// 7.
std::vector<unsigned> quad_indices(size_t quads) {
    std::vector<unsigned> indices(quads * 6);
    for (size_t q = 0; q < quads; ++q) {
        const unsigned first = static_cast<unsigned>(q * 4);
        const unsigned pattern[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        std::memcpy(&indices[q * 6], pattern, sizeof pattern);
    }
    return indices;
}

}  // namespace

QuadBatch::QuadBatch(int screen_width, int screen_height) : projection_(orthographic(screen_width, screen_height)) {
    default_shader_ = build_program(default_vertex_source(), default_fragment_source());
    // The table is copied into the member array and the allocation released on leaving the
    // constructor. Without a table, every location becomes -1, which set_uniforms skips.
    std::unique_ptr<int, decltype(&std::free)> table(new_location_table(default_shader_), &std::free);
    if (table)
        std::memcpy(default_locations_.data(), table.get(), sizeof(int) * kShaderLocationCount);
    else
        default_locations_.fill(-1);

    // A single opaque white texel lets plain rectangles take the same textured path as everything
    // else.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_texture_);
    glBindTexture(GL_TEXTURE_2D, white_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    create_vertex_array();
    vertices_.reserve(kInitialQuads * 4);
    use_default_shader();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, screen_width, screen_height);
}

QuadBatch::~QuadBatch() {
    glDeleteBuffers(1, &index_buffer_);
    glDeleteBuffers(1, &vertex_buffer_);
    glDeleteVertexArrays(1, &vertex_array_);
    glDeleteTextures(1, &white_texture_);
    if (default_shader_ != 0) glDeleteProgram(default_shader_);
}

void QuadBatch::create_vertex_array() {
    glGenVertexArrays(1, &vertex_array_);
    glBindVertexArray(vertex_array_);
    glGenBuffers(1, &vertex_buffer_);
    glGenBuffers(1, &index_buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(kAttributePosition);
    glVertexAttribPointer(kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(kAttributeTexCoord);
    glVertexAttribPointer(kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(kAttributeColor);
    // GL_TRUE normalises the bytes, so a colour channel of 255 reaches the shader as 1.0.
    glVertexAttribPointer(kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    // The vertex array object records this index buffer binding, so binding the array in flush
    // brings the index buffer back too.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glBindVertexArray(0);
}

void QuadBatch::use_shader(unsigned program, const int* locations) {
    if (program == shader_) return;
    // Must run before shader_ and locations_ change, because flush draws the waiting quads with
    // the current values.
    flush();
    shader_ = program;
    // Resets the locations to -1, so none of the previous program's survive when no table is
    // given.
    locations_ = {};
    if (locations == nullptr) return;
    locations_.mvp = locations[kLocationMatrixMvp];
    locations_.color_diffuse = locations[kLocationColorDiffuse];
    locations_.texture0 = locations[kLocationMapDiffuse];
}

void QuadBatch::use_default_shader() {
    use_shader(default_shader_, default_locations_.data());
}

void QuadBatch::push_quad(unsigned texture, const QuadCorners& quad, Color color) {
    // Only the last run is compared, which keeps the drawing order: textures A, A, B, A make three
    // runs, not two.
    if (draws_.empty() || draws_.back().texture != texture) draws_.push_back({texture, 0});
    for (int corner = 0; corner < 4; ++corner) {
        // The transform is applied now, so a later set_transform leaves quads already pushed where
        // they are.
        const Vector2 p = transform_.apply(quad.position[corner]);
        const Vector2 t = quad.texcoord[corner];
        vertices_.push_back({p.x, p.y, 0.0f, t.x, t.y, color.r, color.g, color.b, color.a});
    }
    draws_.back().vertex_count += 4;
}

// Expects vertex_array_ to be bound, since the index data goes to the buffer recorded in it.
void QuadBatch::upload() {
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    if (vertices_.size() > vertex_capacity_) {
        // Sizing by the vector's capacity rather than its size spares a reallocation on each small
        // growth. The indices depend only on the capacity, so they are rebuilt only here; room for
        // 32768 vertices needs 8192 quads, or 49152 indices.
        vertex_capacity_ = vertices_.capacity();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_capacity_ * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        const std::vector<unsigned> indices = quad_indices(vertex_capacity_ / 4);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
}

void QuadBatch::set_uniforms() const {
    if (locations_.mvp >= 0) glUniformMatrix4fv(locations_.mvp, 1, GL_FALSE, projection_.data());
    if (locations_.color_diffuse >= 0) glUniform4f(locations_.color_diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    // The sampler gets texture unit 0, the unit flush activates before binding textures.
    if (locations_.texture0 >= 0) glUniform1i(locations_.texture0, 0);
}

void QuadBatch::flush() {
    // With no program set, the waiting quads are dropped: the lists are cleared below either way.
    if (!vertices_.empty() && shader_ != 0) {
        glUseProgram(shader_);
        set_uniforms();
        glBindVertexArray(vertex_array_);
        upload();
        glActiveTexture(GL_TEXTURE0);
        size_t first_index = 0;
        for (const DrawCall& draw : draws_) {
            // A run of 8 vertices is two quads, or 12 indices; the next run then starts at byte
            // offset 12 * 4 = 48.
            const size_t index_count = static_cast<size_t>(draw.vertex_count) / 4 * 6;
            glBindTexture(GL_TEXTURE_2D, draw.texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(index_count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(first_index * sizeof(unsigned)));
            first_index += index_count;
        }
        glBindVertexArray(0);
    }
    // clear keeps the vector's capacity, so the next batch reuses the memory.
    vertices_.clear();
    draws_.clear();
}

}  // namespace platform

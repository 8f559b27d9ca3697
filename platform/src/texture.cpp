// Images in CPU memory and textures on the GPU.
#include <cstdlib>

#include "gl.h"
#include "platform_state.h"
#include "raylib.h"

namespace {

// Pairs the GPU storage format with the layout of the uploaded pixels and the channel mapping used
// when sampling.
struct GlFormat {
    GLint internal_format;
    GLenum format;
    GLint swizzle[4];  // how the stored channels read back as RGBA
};

// The uncompressed 8-bit formats; GL_NONE for the rest.
GlFormat gl_format(int pixelFormat) {
    switch (pixelFormat) {
        case PIXELFORMAT_UNCOMPRESSED_GRAYSCALE:
            // One stored channel feeds red, green and blue, with alpha fixed at one: a byte of 200
            // samples as (200, 200, 200, 255) on the 8-bit scale.
            return {GL_R8, GL_RED, {GL_RED, GL_RED, GL_RED, GL_ONE}};
        case PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA:
            // The second stored channel is read back as alpha.
            return {GL_RG8, GL_RG, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
        case PIXELFORMAT_UNCOMPRESSED_R8G8B8:
            return {GL_RGB8, GL_RGB, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        case PIXELFORMAT_UNCOMPRESSED_R8G8B8A8:
            return {GL_RGBA8, GL_RGBA, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
        default:
            // LoadTextureFromImage tests for GL_NONE and refuses the image.
            return {0, GL_NONE, {}};
    }
}

// The names raylib's log uses for pixel formats.
const char* pixel_format_name(int pixelFormat) {
    switch (pixelFormat) {
        case PIXELFORMAT_UNCOMPRESSED_GRAYSCALE:
            return "GRAYSCALE";
        case PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA:
            return "GRAY_ALPHA";
        case PIXELFORMAT_UNCOMPRESSED_R5G6B5:
            return "R5G6B5";
        case PIXELFORMAT_UNCOMPRESSED_R8G8B8:
            return "R8G8B8";
        case PIXELFORMAT_UNCOMPRESSED_R5G5B5A1:
            return "R5G5B5A1";
        case PIXELFORMAT_UNCOMPRESSED_R4G4B4A4:
            return "R4G4B4A4";
        case PIXELFORMAT_UNCOMPRESSED_R8G8B8A8:
            return "R8G8B8A8";
        default:
            return "UNKNOWN";
    }
}

}  // namespace

// The pixels must come from the malloc family. The Image is passed by value, so the caller's copy
// still holds the old pointer afterwards.
void UnloadImage(Image image) {
    std::free(image.data);
}

// Uploads the pixels as a texture with a single level. Each failure returns the zeroed texture,
// whose id 0 the other texture functions ignore. OpenGL copies the pixels during the call, so the
// image remains the caller's and may be unloaded straight afterwards.
Texture2D LoadTextureFromImage(Image image) {
    Texture2D texture{0, 0, 0, 0, 0};
    if (platform::current_window() == nullptr) {
        TraceLog(LOG_WARNING, "TEXTURE: No window open, texture not loaded");
        return texture;
    }
    const GlFormat format = gl_format(image.format);
    if (image.data == nullptr || image.width <= 0 || image.height <= 0 || format.format == GL_NONE) {
        TraceLog(LOG_WARNING, "TEXTURE: Failed to load texture (empty image or unsupported format)");
        return texture;
    }
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // Rows are tightly packed. An RGB image 3 pixels wide has 9-byte rows, but OpenGL's default
    // alignment of 4 would step 12 bytes and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format.internal_format, image.width, image.height, 0, format.format,
                 GL_UNSIGNED_BYTE, image.data);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // OpenGL's default minifying filter expects mipmaps; with only level 0 present the texture
    // would be incomplete, so a filter without mipmaps has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Drawing does not depend on this binding, as flush binds the texture of each run itself.
    glBindTexture(GL_TEXTURE_2D, 0);
    texture.width = image.width;
    texture.height = image.height;
    texture.mipmaps = 1;
    // Keeps the image's pixel format number, not the OpenGL one, and pixel_format_name relies on
    // that below.
    texture.format = image.format;
    TraceLog(LOG_INFO, "TEXTURE: [ID %i] Texture loaded successfully (%ix%i | %s | %i mipmaps)", texture.id,
             texture.width, texture.height, pixel_format_name(texture.format), texture.mipmaps);
    return texture;
}

// Without a window the texture died with its context; there is nothing to free.
void UnloadTexture(Texture2D texture) {
    platform::OpenWindow* window = platform::current_window();
    if (window == nullptr || texture.id == 0) return;
    window->batch->flush();  // quads in the batch may still sample it
    // Comes after the flush because the queued runs refer to the texture by id alone.
    glDeleteTextures(1, &texture.id);
    TraceLog(LOG_INFO, "TEXTURE: [ID %i] Unloaded texture data from VRAM (GPU)", texture.id);
}

void SetTextureFilter(Texture2D texture, int filter) {
    if (platform::current_window() == nullptr || texture.id == 0) return;
    // Textures here have one level, so trilinear and anisotropic read as bilinear.
    const GLint mode = filter == TEXTURE_FILTER_POINT ? GL_NEAREST : GL_LINEAR;
    // The filter is stored in the texture object, so it stays in force after unbinding, until it
    // is set again.
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// raylib.h: the part of raylib's C API that Fernhollow uses, declared by us.
//
// When the system has raylib 6.0 or newer, its own header is used instead and
// this file is not on the include path. The types, constants and signatures
// below follow raylib 6's published API so that program code builds unchanged
// against either.
// Only what the program (and its tests) call is declared; add to this list
// together with its implementation in platform/.
#ifndef FERNHOLLOW_PLATFORM_RAYLIB_H
#define FERNHOLLOW_PLATFORM_RAYLIB_H

#include <stdbool.h>

// The raylib release whose API and behaviour this layer stands in for.
#define RAYLIB_VERSION_MAJOR 6
#define RAYLIB_VERSION_MINOR 0
#define RAYLIB_VERSION_PATCH 0
#define RAYLIB_VERSION "6.0"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Basic types -----------------------------------------------------------

typedef struct Vector2 {
    float x;
    float y;
} Vector2;

typedef struct Rectangle {
    float x;  // left edge
    float y;  // top edge
    float width;
    float height;
} Rectangle;

typedef struct Color {
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
} Color;

// Pixel data in CPU memory; `data` is owned by whoever loaded the image.
typedef struct Image {
    void* data;   // pixel bytes, NULL when empty
    int width;    // pixels
    int height;   // pixels
    int mipmaps;  // 1 for a plain image
    int format;   // a PixelFormat value
} Image;

// A texture living on the GPU.
typedef struct Texture {
    unsigned int id;  // OpenGL texture name, 0 when none
    int width;
    int height;
    int mipmaps;
    int format;
} Texture;
typedef Texture Texture2D;

// One glyph of a font: its codepoint, placement and bitmap.
typedef struct GlyphInfo {
    int value;     // Unicode codepoint
    int offsetX;   // pixels from the pen position to the bitmap's left edge
    int offsetY;   // pixels from the line top to the bitmap's top edge
    int advanceX;  // pixels the pen moves after this glyph, at the base size
    Image image;   // the glyph bitmap (one byte per pixel for SDF/bitmap data)
} GlyphInfo;

typedef struct Font {
    int baseSize;       // pixel size the glyphs were generated at
    int glyphCount;     // number of entries in recs and glyphs
    int glyphPadding;   // padding around each glyph in the atlas, pixels
    Texture2D texture;  // the glyph atlas
    Rectangle* recs;    // each glyph's rectangle in the atlas
    GlyphInfo* glyphs;  // each glyph's data
} Font;

typedef struct Camera2D {
    Vector2 offset;  // screen position of the target, pixels
    Vector2 target;  // world point the camera looks at
    float rotation;  // degrees
    float zoom;      // screen pixels per world unit
} Camera2D;

typedef struct Shader {
    unsigned int id;  // OpenGL program name
    int* locs;        // location table of the default attributes and uniforms
} Shader;

// ---- Constants ---------------------------------------------------------------

typedef enum { LOG_ALL = 0, LOG_TRACE, LOG_DEBUG, LOG_INFO, LOG_WARNING, LOG_ERROR, LOG_FATAL, LOG_NONE } TraceLogLevel;

typedef enum {
    PIXELFORMAT_UNCOMPRESSED_GRAYSCALE = 1,
    PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA = 2,
    PIXELFORMAT_UNCOMPRESSED_R5G6B5 = 3,
    PIXELFORMAT_UNCOMPRESSED_R8G8B8 = 4,
    PIXELFORMAT_UNCOMPRESSED_R5G5B5A1 = 5,
    PIXELFORMAT_UNCOMPRESSED_R4G4B4A4 = 6,
    PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 = 7
} PixelFormat;

typedef enum { TEXTURE_FILTER_POINT = 0, TEXTURE_FILTER_BILINEAR = 1, TEXTURE_FILTER_TRILINEAR = 2 } TextureFilter;

typedef enum {
    FONT_DEFAULT = 0,  // anti-aliased coverage bitmap
    FONT_BITMAP = 1,   // one bit per pixel
    FONT_SDF = 2       // signed distance field
} FontType;

typedef enum {
    SHADER_UNIFORM_FLOAT = 0,
    SHADER_UNIFORM_VEC2,
    SHADER_UNIFORM_VEC3,
    SHADER_UNIFORM_VEC4,
    SHADER_UNIFORM_INT,
    SHADER_UNIFORM_IVEC2,
    SHADER_UNIFORM_IVEC3,
    SHADER_UNIFORM_IVEC4,
    SHADER_UNIFORM_SAMPLER2D
} ShaderUniformDataType;

typedef enum { MOUSE_BUTTON_LEFT = 0, MOUSE_BUTTON_RIGHT = 1, MOUSE_BUTTON_MIDDLE = 2 } MouseButton;

typedef enum {
    MOUSE_CURSOR_DEFAULT = 0,
    MOUSE_CURSOR_ARROW = 1,
    MOUSE_CURSOR_IBEAM = 2,
    MOUSE_CURSOR_CROSSHAIR = 3,
    MOUSE_CURSOR_POINTING_HAND = 4
} MouseCursor;

// Key numbers are GLFW's (raylib uses the same), so input can index by them.
typedef enum {
    KEY_SPACE = 32,
    KEY_ZERO = 48,
    KEY_ONE = 49,
    KEY_TWO = 50,
    KEY_THREE = 51,
    KEY_FOUR = 52,
    KEY_FIVE = 53,
    KEY_SIX = 54,
    KEY_SEVEN = 55,
    KEY_EIGHT = 56,
    KEY_NINE = 57,
    KEY_ESCAPE = 256,
    KEY_ENTER = 257,
    KEY_BACKSPACE = 259,
    KEY_F12 = 301,
    KEY_KP_0 = 320,
    KEY_KP_1 = 321,
    KEY_KP_2 = 322,
    KEY_KP_3 = 323,
    KEY_KP_4 = 324,
    KEY_KP_5 = 325,
    KEY_KP_6 = 326,
    KEY_KP_7 = 327,
    KEY_KP_8 = 328,
    KEY_KP_9 = 329,
    KEY_KP_ENTER = 335,
    KEY_LEFT_CONTROL = 341
} KeyboardKey;

// ---- Window and timing -------------------------------------------------------

void InitWindow(int width, int height, const char* title);
void CloseWindow(void);
bool IsWindowReady(void);
bool WindowShouldClose(void);
int GetScreenWidth(void);
int GetScreenHeight(void);
void SetTargetFPS(int fps);
float GetFrameTime(void);
double GetTime(void);
void SetTraceLogLevel(int logLevel);
void TraceLog(int logLevel, const char* text, ...);

// ---- Input -------------------------------------------------------------------

Vector2 GetMousePosition(void);
bool IsMouseButtonPressed(int button);
bool IsKeyPressed(int key);
bool IsKeyDown(int key);
void SetMouseCursor(int cursor);

// ---- Drawing -----------------------------------------------------------------

void BeginDrawing(void);
void EndDrawing(void);
void ClearBackground(Color color);
void BeginMode2D(Camera2D camera);
void EndMode2D(void);
Vector2 GetScreenToWorld2D(Vector2 position, Camera2D camera);
bool CheckCollisionPointRec(Vector2 point, Rectangle rec);
void DrawRectangleRec(Rectangle rec, Color color);
void TakeScreenshot(const char* fileName);

// ---- Shaders -----------------------------------------------------------------

Shader LoadShader(const char* vsFileName, const char* fsFileName);
int GetShaderLocation(Shader shader, const char* uniformName);
void SetShaderValue(Shader shader, int locIndex, const void* value, int uniformType);
void BeginShaderMode(Shader shader);
void EndShaderMode(void);
void UnloadShader(Shader shader);

// ---- Files, images, textures -------------------------------------------------

unsigned char* LoadFileData(const char* fileName, int* dataSize);
void UnloadFileData(unsigned char* data);
void UnloadImage(Image image);
Texture2D LoadTextureFromImage(Image image);
void UnloadTexture(Texture2D texture);
void SetTextureFilter(Texture2D texture, int filter);

// ---- Fonts and text ------------------------------------------------------------

Font GetFontDefault(void);
// Glyphs of `codepoints` (or, when that is null, of the `codepointCount`
// codepoints from 32 on; 95 when the count is not positive); the number made
// is stored in `*glyphCount`, 0 on failure.
GlyphInfo* LoadFontData(const unsigned char* fileData, int dataSize, int fontSize, const int* codepoints,
                        int codepointCount, int type, int* glyphCount);
void UnloadFontData(GlyphInfo* glyphs, int glyphCount);
Image GenImageFontAtlas(const GlyphInfo* glyphs, Rectangle** glyphRecs, int glyphCount, int fontSize, int padding,
                        int packMethod);
void UnloadFont(Font font);
// Valid: base size and glyph count positive, rectangles and glyphs present.
bool IsFontValid(Font font);
// 0 for a font that is not valid.
int GetGlyphIndex(Font font, int codepoint);
void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint);
void DrawTextPro(Font font, const char* text, Vector2 position, Vector2 origin, float rotation, float fontSize,
                 float spacing, Color tint);
const char* TextFormat(const char* text, ...);

#ifdef __cplusplus
}
#endif

#endif

#version 330

// Text from a signed-distance-field atlas, revealed glyph by glyph.
//
// The renderer draws each glyph as one quad of four vertices and numbers the
// vertices from 0 at the first quad of the shader section, so gl_VertexID / 4
// is the glyph's number within the section. A glyph whose number is not below
// shownCharacterCount has all four corners moved to one point outside the
// clip volume: its triangles have no area and produce no fragments.
//
// Limit: raylib draws and empties its batch once it holds 8192 quads, and the
// numbering then starts again from 0 within the same section. A section of
// more than 8192 glyphs would show its later glyphs too early. A passage
// that fits the text panel is far below that; our platform layer grows its
// buffer instead and keeps counting.

in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec4 vertexColor;

uniform mat4 mvp;
uniform int shownCharacterCount;

out vec2 fragTexCoord;
out vec4 fragColor;

void main()
{
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    if (gl_VertexID / 4 >= shownCharacterCount)
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    else
        gl_Position = mvp * vec4(vertexPosition, 1.0);
}

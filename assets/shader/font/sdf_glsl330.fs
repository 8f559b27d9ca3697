#version 330

// Signed-distance-field glyphs in the draw colour.
//
// The atlas keeps the distance to the glyph outline in its alpha channel:
// 0.5 on the outline, rising inside and falling outside by about 0.25 per
// atlas pixel. fwidth() tells how much the distance changes across one screen
// pixel, so the edge is blended over about one screen pixel whatever the scale
// the text is drawn at: sharp when large, smooth when small.

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D texture0;
uniform vec4 colDiffuse;

out vec4 finalColor;

const float outline = 0.5;

void main()
{
    float distance = texture(texture0, fragTexCoord).a;
    float halfEdge = max(0.5 * fwidth(distance), 0.01);
    float coverage = smoothstep(outline - halfEdge, outline + halfEdge, distance);
    finalColor = vec4(fragColor.rgb, fragColor.a * coverage) * colDiffuse;
}

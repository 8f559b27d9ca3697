// Rectangles, hit tests and the camera's screen-to-world mapping.
#include "affine2d.h"
#include "platform_state.h"
#include "raylib.h"

// Queues the rectangle as one quad over the white texture, with corners in the order QuadCorners
// requires.
void DrawRectangleRec(Rectangle rec, Color color) {
    platform::OpenWindow* window = platform::current_window();
    if (window == nullptr) return;
    const float right = rec.x + rec.width;
    const float bottom = rec.y + rec.height;
    platform::QuadCorners quad{};
    quad.position = {Vector2{rec.x, rec.y}, Vector2{rec.x, bottom}, Vector2{right, bottom}, Vector2{right, rec.y}};
    quad.texcoord = {Vector2{0.0f, 0.0f}, Vector2{0.0f, 1.0f}, Vector2{1.0f, 1.0f}, Vector2{1.0f, 0.0f}};
    window->batch->push_quad(window->batch->white_texture(), quad, color);
}

// Half-open on both axes: the right and bottom edges are outside.
bool CheckCollisionPointRec(Vector2 point, Rectangle rec) {
    // With x = 10 and width = 5, x values from 10 up to but not including 15 are inside, so a
    // point on an edge shared by two adjoining rectangles hits only one.
    return point.x >= rec.x && point.x < rec.x + rec.width && point.y >= rec.y && point.y < rec.y + rec.height;
}

Vector2 GetScreenToWorld2D(Vector2 position, Camera2D camera) {
    // Undoes the camera's mapping by applying its inverse to the screen point.
    return platform::camera_transform(camera).inverse().apply(position);
}

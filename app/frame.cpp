#include "app/frame.h"

#include <cmath>
#include <cstddef>

namespace app {
namespace {

constexpr float kQuarterTurn = 3.1415927f * 0.5f;  // radians: the slide eases out along a sine

// Story paragraphs under the reveal count; returns the running y after them.
float draw_story(FrameCanvas& canvas, const StoryView& view) {
    canvas.begin_text(view.reveal().value());
    float y = 0.0f;
    for (const Paragraph& paragraph : view.paragraphs()) {
        const Vector2 size = canvas.paragraph(paragraph, Vector2{kTextColumnLeft, y + kTopMargin}, kStoryColour);
        y = y + size.y + kLineHeight;
    }
    canvas.end_text();
    return y;
}

// Whether the keys pressed this frame take choice `i`: its digit, or Enter
// for the view's own "Begin again".
bool takes_by_key(const StoryView& view, const FrameInput& input, std::size_t i) {
    if (input.digit >= 1 && static_cast<std::size_t>(input.digit - 1) == i) return true;
    return input.enter_pressed && view.ended() && i == 0;
}

// The first digit key 1 to 9, of the top row or the keypad, that went down
// this frame; 0 when none did.
int pressed_digit() {
    for (int digit = 1; digit <= 9; ++digit) {
        if (IsKeyPressed(KEY_ZERO + digit) || IsKeyPressed(KEY_KP_0 + digit)) return digit;
    }
    return 0;
}

// Choices one by one from `y`, each followed by the sample paragraph; a click
// on a hoverable choice, or its key, chooses it. Returns whether a choice was
// hovered.
bool draw_choices(FrameCanvas& canvas, StoryView& view, const Paragraph& sample, const FrameInput& input, float y) {
    bool hovered = false;
    // The count is read on every pass: a click replaces the choices.
    for (std::size_t i = 0; i < view.choices().size(); ++i) {
        canvas.begin_text(kShowAllCharacters);
        const float progress = view.choice_tweens()[i].progress();
        const float x = (kChoiceSlide - kChoiceSlide * std::sin(progress * kQuarterTurn)) + kTextColumnLeft;
        Color colour = kChoiceColour;
        colour.a = static_cast<unsigned char>(static_cast<int>(progress * 255.0f));
        const float top = y + kTopMargin;
        const Vector2 size = canvas.paragraph(view.choices()[i], Vector2{x, top}, colour);
        y = y + size.y;

        if (progress > kChoiceHoverProgress) {
            const bool under_mouse = CheckCollisionPointRec(input.mouse, Rectangle{x, top, size.x, size.y});
            hovered = hovered || under_mouse;
            if ((under_mouse && input.left_pressed) || takes_by_key(view, input, i)) {
                view.choose(static_cast<std::uint32_t>(i));
            }
        }
        canvas.end_text();

        canvas.begin_text(kShowAllCharacters);
        canvas.paragraph(sample, kSampleParagraphPosition, kStoryColour);
        canvas.end_text();
    }
    return hovered;
}

}  // namespace

Rectangle text_panel(const CameraSpace& space) {
    return Rectangle{kTextPanelLeft, 0.0f, kTextPanelWidth, space.virtual_height};
}

FrameInput read_frame_input(const CameraSpace& space) {
    FrameInput input;
    input.frame_time = GetFrameTime();
    input.mouse = GetScreenToWorld2D(GetMousePosition(), space.camera);
    input.left_pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    input.digit = pressed_digit();
    input.space_pressed = IsKeyPressed(KEY_SPACE);
    input.enter_pressed = IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER);
    input.backspace_pressed = IsKeyPressed(KEY_BACKSPACE);
    return input;
}

RaylibCanvas::RaylibCanvas(const Shader& shader, std::shared_ptr<const Font> font)
    : shader_(shader),
      font_(std::move(font)) {
}

void RaylibCanvas::begin(const CameraSpace& space, Color background) {
    BeginDrawing();
    ClearBackground(background);
    BeginMode2D(space.camera);
}

void RaylibCanvas::rectangle(Rectangle area, Color colour) {
    DrawRectangleRec(area, colour);
}

void RaylibCanvas::begin_text(int shown_characters) {
    // Looked up every time: the frame keeps nothing between sections.
    SetShaderValue(shader_, GetShaderLocation(shader_, kRevealUniform), &shown_characters, SHADER_UNIFORM_INT);
    BeginShaderMode(shader_);
}

void RaylibCanvas::end_text() {
    EndShaderMode();
}

Vector2 RaylibCanvas::paragraph(const Paragraph& paragraph, Vector2 position, Color colour) {
    return paragraph.draw(font_, position, kLineWidth, kFontSize, kLineHeight, colour);
}

void RaylibCanvas::end() {
    EndMode2D();
    EndDrawing();  // also waits for the 60 frames per second target
}

void RaylibCanvas::cursor(int shape) {
    SetMouseCursor(shape);
}

void run_frame(FrameCanvas& canvas, const CameraSpace& space, StoryView& view, const Paragraph& sample,
               const FrameInput& input) {
    canvas.begin(space, kBackgroundColour);
    const Rectangle panel = text_panel(space);
    canvas.rectangle(panel, kTextPanelColour);
    if (input.backspace_pressed) view.rewind();
    const bool completes = (CheckCollisionPointRec(input.mouse, panel) && input.left_pressed) || input.space_pressed ||
                           input.enter_pressed;
    if (completes && view.reveal().progress() < 1.0f) {
        view.reveal().seek(1.0f, TweenNotify::yes);
    }
    view.update(input.frame_time);

    const float y = draw_story(canvas, view);
    const bool hovered = draw_choices(canvas, view, sample, input, y);
    canvas.end();
    canvas.cursor(hovered ? MOUSE_CURSOR_POINTING_HAND : MOUSE_CURSOR_DEFAULT);
}

void run_frame_loop(FrameCanvas& canvas, const CameraSpace& space, StoryView& view, const Paragraph& sample) {
    while (!WindowShouldClose()) {
        run_frame(canvas, space, view, sample, read_frame_input(space));
    }
}

}  // namespace app

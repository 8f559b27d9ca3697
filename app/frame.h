// One frame of the player and the loop that repeats it until the window is
// asked to close (the close button, or raylib's exit key Escape).
//
// A frame clears to black and draws the dark text panel on the right of the
// camera space (x 660 to 1080, the whole virtual height). A left click in the
// panel while the text is still revealing completes the reveal. The story
// paragraphs are drawn in one shader section whose "shownCharacterCount" is
// the reveal's value, so one count runs across all of them; each is followed
// by a gap of one line. The choices follow, each in a section of its own that
// shows everything, sliding in from 15 units to the right and fading in with
// its tween's progress; a choice past half its progress is hovered when the
// mouse is over it (the cursor becomes a pointing hand) and chosen when the
// left button goes down on it. After each choice the sample paragraph is
// drawn at (670, 500).
//
// Story paragraphs and choices are stacked, and choices hit-tested, by the
// height a paragraph reports, which counts every line it draws.
//
// Keys work alongside the mouse. A digit 1 to 9 (top row or keypad) takes
// that choice under the rule a click obeys: only once its tween is past half
// way. Space and Enter complete a running reveal as a click in the panel
// does, and Enter also takes the "Begin again" the view offers at the end.
// Backspace goes back to the previous passage. Escape and the capture keys
// stay raylib's.
//
// All drawing goes through a FrameCanvas, so the frame's decisions can be
// checked by recording what it draws; RaylibCanvas is the real one.
#pragma once

#include <memory>

#include "app/camera_space.h"
#include "raylib.h"
#include "view/Paragraph.h"
#include "view/StoryView.h"

namespace app {

inline constexpr Color kBackgroundColour{0, 0, 0, 255};
inline constexpr Color kTextPanelColour{20, 20, 20, 255};
inline constexpr float kTextPanelLeft = 660.0f;   // camera units
inline constexpr float kTextPanelWidth = 420.0f;  // camera units, to the right edge
inline constexpr float kTextColumnLeft = 670.0f;  // camera units
inline constexpr float kTopMargin = 10.0f;        // above every paragraph and choice
inline constexpr float kLineWidth = 400.0f;       // camera units
inline constexpr float kFontSize = 14.0f;         // camera units
// Formed in single precision as the font size times 1.2: 16.800001.
inline constexpr float kLineHeight = kFontSize * 1.2f;
inline constexpr Color kStoryColour{255, 255, 255, 255};
inline constexpr Color kChoiceColour{255, 161, 0, 255};  // alpha comes from the tween
inline constexpr float kChoiceSlide = 15.0f;             // camera units, from the right
inline constexpr float kChoiceHoverProgress = 0.5f;      // hoverable strictly above it
inline constexpr int kShowAllCharacters = 100000;
inline constexpr Vector2 kSampleParagraphPosition{670.0f, 500.0f};
inline constexpr const char* kRevealUniform = "shownCharacterCount";

// The text panel rectangle in camera units.
Rectangle text_panel(const CameraSpace& space);

// What a frame reads from the outside world.
struct FrameInput {
    float frame_time = 0.0f;    // seconds the last frame took
    Vector2 mouse{};            // camera units
    bool left_pressed = false;  // the left button went down this frame
    int digit = 0;              // 1 to 9: that digit key went down this frame; 0: none
    bool space_pressed = false;
    bool enter_pressed = false;  // the main Enter or the keypad's
    bool backspace_pressed = false;
};

FrameInput read_frame_input(const CameraSpace& space);

// Where a frame draws. Calls come in frame order: begin, then rectangles,
// text sections and paragraphs, then end, then the cursor.
class FrameCanvas {
public:
    virtual ~FrameCanvas() = default;
    // Starts drawing: clears to `background` and enters the camera space.
    virtual void begin(const CameraSpace& space, Color background) = 0;
    virtual void rectangle(Rectangle area, Color colour) = 0;
    // Opens a text section showing its first `shown_characters` glyphs.
    virtual void begin_text(int shown_characters) = 0;
    virtual void end_text() = 0;
    // Draws `paragraph` in the frame's line width, font size and line
    // height; returns the size Paragraph::draw reports.
    virtual Vector2 paragraph(const Paragraph& paragraph, Vector2 position, Color colour) = 0;
    // Leaves the camera space and shows the frame.
    virtual void end() = 0;
    virtual void cursor(int shape) = 0;
};

// Draws with raylib, through the SDF shader and the shared font.
class RaylibCanvas final : public FrameCanvas {
public:
    RaylibCanvas(const Shader& shader, std::shared_ptr<const Font> font);

    void begin(const CameraSpace& space, Color background) override;
    void rectangle(Rectangle area, Color colour) override;
    void begin_text(int shown_characters) override;
    void end_text() override;
    Vector2 paragraph(const Paragraph& paragraph, Vector2 position, Color colour) override;
    void end() override;
    void cursor(int shape) override;

private:
    const Shader& shader_;
    std::shared_ptr<const Font> font_;
};

// One frame: input, the reveal skip, the view's update, the drawing, the
// choice under the mouse and the cursor. A click on a choice chooses it and
// advances the view at once; what the story raises then is not caught.
void run_frame(FrameCanvas& canvas, const CameraSpace& space, StoryView& view, const Paragraph& sample,
               const FrameInput& input);

// Runs frames until WindowShouldClose answers true; runs none if it already does.
void run_frame_loop(FrameCanvas& canvas, const CameraSpace& space, StoryView& view, const Paragraph& sample);

}  // namespace app

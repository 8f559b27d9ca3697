// ClosingCanvas: a FrameCanvas that remembers what is open on the canvas it
// draws on, so that a frame broken off by a story error can still be ended.
//
// The frame chooses in the middle of drawing; a runtime error then leaves a
// text section and the frame itself open. `close` ends whichever of them is
// still open, in order, so that the next frame starts on a clean canvas.
#pragma once

#include "app/frame.h"

namespace preview {

class ClosingCanvas final : public app::FrameCanvas {
public:
    explicit ClosingCanvas(app::FrameCanvas& canvas) : canvas_(canvas) {}

    void begin(const app::CameraSpace& space, Color background) override {
        canvas_.begin(space, background);
        drawing_ = true;
    }
    void rectangle(Rectangle area, Color colour) override { canvas_.rectangle(area, colour); }
    void begin_text(int shown_characters) override {
        canvas_.begin_text(shown_characters);
        in_text_ = true;
    }
    void end_text() override {
        canvas_.end_text();
        in_text_ = false;
    }
    Vector2 paragraph(const Paragraph& paragraph, Vector2 position, Color colour) override {
        return canvas_.paragraph(paragraph, position, colour);
    }
    void end() override {
        canvas_.end();
        drawing_ = false;
    }
    void cursor(int shape) override { canvas_.cursor(shape); }

    // Ends the open text section and the open frame, if any.
    void close() {
        if (in_text_) end_text();
        if (drawing_) end();
    }

private:
    app::FrameCanvas& canvas_;
    bool drawing_ = false;  // between begin and end
    bool in_text_ = false;  // between begin_text and end_text
};

}  // namespace preview

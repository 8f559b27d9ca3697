#pragma once
// StoryView: the bridge between the story runner and the screen.
//
// The view owns a runner and its globals (made by the story, held by counted
// handles) and a typesetter. `advance` pulls every line the runner produces up
// to the next choice point, typesets each into a Paragraph, and builds the
// reveal: an int tween from 0 to one more than the number of glyphs the
// passage draws (the characters of its words and the hyphens added at line ends;
// spaces are not drawn), lasting that many thirtieths of a second. The
// current choices become paragraphs of their own, each with a float tween
// that holds at 0 for 150 ms per choice index and then ramps to 1 over
// 200 ms.
//
// `update` steps the reveal while it runs and the choice tweens only once it
// has completed, so choices never appear before the text is all shown. Time
// is the frame time rounded to whole milliseconds.
//
// After every advance `choice_tweens` has one element per element of
// `choices`, in the runner's choice order. The story must outlive the view.
// Nothing here catches: errors of the runner reach the caller.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raylib.h"
#include "runtime/globals_interface.h"
#include "runtime/runner_interface.h"
#include "runtime/story.h"
#include "typeset/Typesetter.h"
#include "view/Paragraph.h"
#include "view/Tween.h"

class StoryView {
public:
    // Makes the globals and the runner, moves the runner to the knot "Fall"
    // (a story without one runs from where the runner stands) and pulls the
    // first passage. A dictionary that cannot be loaded means no hyphenation.
    StoryView(ink::runtime::story& story, std::shared_ptr<const Font> font, const std::string& dictionary_path,
              float line_width, float font_size);

    StoryView(const StoryView&) = delete;
    StoryView& operator=(const StoryView&) = delete;

    // Replaces the paragraphs, choices and tweens with the next passage.
    void advance();
    // Steps the animations by `frame_time` seconds.
    void update(float frame_time);

    const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
    const std::vector<Paragraph>& choices() const { return choices_; }
    Tween<std::int32_t>& reveal() { return reveal_; }
    const Tween<std::int32_t>& reveal() const { return reveal_; }
    const std::vector<Tween<float>>& choice_tweens() const { return choice_tweens_; }
    ink::runtime::runner_interface& runner() const { return *runner_; }
    const typeset::Typesetter& typesetter() const { return typesetter_; }
    float line_width() const { return line_width_; }
    float font_size() const { return font_size_; }

    float reveal_speed() const { return reveal_speed_; }
    float choice_fade() const { return choice_fade_; }
    float choice_stagger() const { return choice_stagger_; }

private:
    // Field order is release order reversed: tweens and paragraphs go before
    // the typesetter, the globals before the runner.
    float reveal_speed_ = 30.0f;    // characters revealed per second
    float choice_fade_ = 0.2f;      // seconds of each choice's ramp
    float choice_stagger_ = 0.15f;  // seconds of hold per choice index
    ink::runtime::runner runner_;
    ink::runtime::globals globals_;
    typeset::Typesetter typesetter_;
    float line_width_;  // pixels, for typesetting
    float font_size_;   // pixels, for typesetting
    std::vector<Paragraph> paragraphs_;
    std::vector<Paragraph> choices_;
    Tween<std::int32_t> reveal_;  // value: characters of `paragraphs_` shown
    std::vector<Tween<float>> choice_tweens_;
};

/*
 * Steps an ink story and holds what is shown of it: the paragraphs up to the next stop, the
 * choices offered there, and the tweens that time their appearance. Advancing rebuilds all of
 * these together; the per-frame update then runs the text reveal to its end before the choices
 * start to fade in.
 */
#include "view/StoryView.h"

#include <cmath>

#include "typeset/HyphenDictionary.h"

namespace {

constexpr const char* kFirstKnot = "Fall";

// Seconds to whole milliseconds, halves away from zero.
std::int32_t milliseconds(float seconds) {
    // A frame of 0.0167 s gives 17.
    return static_cast<std::int32_t>(std::roundf(seconds * 1000.0f));
}

}  // namespace

StoryView::StoryView(ink::runtime::story& story, std::shared_ptr<const Font> font, const std::string& dictionary_path,
                     float line_width, float font_size)
    : typesetter_(std::move(font), typeset::load_hyphen_dictionary(dictionary_path)),
      line_width_(line_width),
      font_size_(font_size) {
    globals_ = story.make_globals();
    runner_ = story.make_runner(globals_);
    (void)runner_->move_to(ink::runtime::runner_interface::hash_of(kFirstKnot));
    // Runs last, as it typesets with the members set above and reads from the runner's position.
    advance();
}

void StoryView::advance() {
    paragraphs_.clear();
    choices_.clear();

    std::int32_t count = 0;
    while (runner_->can_continue()) {
        Paragraph paragraph;
        paragraph.text = runner_->getline();
        paragraph.layout = typesetter_.typeset(paragraph.text, line_width_, font_size_);
        count += paragraph.glyph_count();
        paragraphs_.push_back(std::move(paragraph));
    }
    // For example, 120 glyphs at a speed of 40 take 3000 ms, ending at 121.
    reveal_ =
        Tween<std::int32_t>::from(0).to(count + 1).during(milliseconds(static_cast<float>(count) / reveal_speed_));

    choice_tweens_.clear();
    if (runner_->begin() == runner_->end()) return;
    for (std::uint32_t i = 0; i < runner_->num_choices(); ++i) {
        Paragraph choice;
        choice.text = runner_->get_choice(i)->text;
        choice.layout = typesetter_.typeset(choice.text, line_width_, font_size_);
        choices_.push_back(std::move(choice));
        // Holds at 0 before fading in, so choice 0 starts at once and choice 2 waits twice the
        // stagger.
        choice_tweens_.push_back(Tween<float>::from(0.0f)
                                     .to(0.0f)
                                     .during(milliseconds(static_cast<float>(i) * choice_stagger_))
                                     .to(1.0f)
                                     .during(milliseconds(choice_fade_)));
    }
}

void StoryView::update(float frame_time) {
    const std::int32_t ms = milliseconds(frame_time);
    if (reveal_.progress() < 1.0f) {
        // The step that completes the reveal returns here too, so the choices first move on the
        // next update.
        reveal_.step(ms);
        return;
    }
    for (Tween<float>& tween : choice_tweens_) tween.step(ms);
}

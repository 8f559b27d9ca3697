/*
 * Runs a reading as a chain of passages and animates the one shown. A new reading and a choice
 * both go through `advance`, which drains the runner, stores the lines with a snapshot in
 * `history_` and hands them to `show`. Rewinding and resuming put a loaded runner in place instead
 * and reach `show` through `show_again`. `show` typesets the lines and asks the runner for its
 * choices, so the runner must already stand at the end of that passage.
 */
#include "view/StoryView.h"

#include <cmath>

#include "typeset/HyphenDictionary.h"

namespace {

constexpr const char* kFirstKnot = "Fall";
constexpr const char* kBeginAgain = "Begin again";

// Seconds to whole milliseconds, halves away from zero.
std::int32_t milliseconds(float seconds) {
    // A frame of 0.0167 s counts as 17 ms.
    return static_cast<std::int32_t>(std::roundf(seconds * 1000.0f));
}

}  // namespace

void start_at_fall(ink::runtime::runner_interface& runner) {
    (void)runner.move_to(ink::runtime::runner_interface::hash_of(kFirstKnot));
}

StoryView::StoryView(ink::runtime::story& story, std::shared_ptr<const Font> font, const std::string& dictionary_path,
                     float line_width, float font_size, ReadingStart start)
    : StoryView(story, typeset::Typesetter(std::move(font), typeset::load_hyphen_dictionary(dictionary_path)),
                line_width, font_size, std::move(start)) {
}

StoryView::StoryView(ink::runtime::story& story, typeset::Typesetter typesetter, float line_width, float font_size,
                     ReadingStart start)
    : story_(&story),
      start_(std::move(start)),
      typesetter_(std::move(typesetter)),
      line_width_(line_width),
      font_size_(font_size) {
    // Comes last because showing the first passage typesets with the members set above.
    start_reading();
}

void StoryView::start_reading() {
    globals_ = story_->make_globals();
    runner_ = story_->make_runner(globals_);
    start_(*runner_);
    history_.clear();
    taken_.clear();
    advance();
}

void StoryView::begin_again() {
    start_reading();
    moved();
}

void StoryView::choose(std::uint32_t index) {
    // The one choice on offer here is the view's own, so `index` is ignored and the runner is not
    // asked.
    if (ended_) {
        begin_again();
        return;
    }
    taken_.push_back(TakenChoice{index, runner_->get_choice(index)->text});
    runner_->choose(index);
    advance();
    moved();
}

bool StoryView::rewind() {
    if (history_.size() < 2) return false;
    // Loaded before anything changes: a failure leaves the view as it was.
    ink::runtime::loaded_snapshot previous = story_->load_snapshot(history_[history_.size() - 2].state);
    history_.pop_back();
    // One choice lies between two passages: three passages become two, leaving one choice.
    // Resizing, rather than popping one, also drops a choice recorded before a failed advance.
    taken_.resize(history_.size() - 1);
    show_again(std::move(previous));
    moved();
    return true;
}

void StoryView::resume(fernhollow::saves::resumed_game resumed) {
    // The state it was resumed from is this passage's choice point already.
    fernhollow::saves::saved_game point{std::move(resumed.passage), std::move(resumed.state)};
    history_.assign(1, std::move(point));
    taken_.clear();
    show_again(std::move(resumed.loaded));
}

void StoryView::show_again(ink::runtime::loaded_snapshot loaded) {
    globals_ = std::move(loaded.store);
    runner_ = std::move(loaded.reader);
    show(history_.back().passage);
    // `show` has just built a reveal starting at 0; moving it to its end lets the next `update`
    // step the choices at once.
    reveal_.seek(1.0f, TweenNotify::yes);
}

void StoryView::moved() const {
    if (on_move_) on_move_(*this);
}

void StoryView::add_choice(const std::string& text, std::uint32_t index) {
    Paragraph choice;
    choice.text = text;
    choice.layout = typesetter_.typeset(choice.text, line_width_, font_size_);
    choices_.push_back(std::move(choice));
    // Choice 2 holds at 0 for 300 ms, then takes 200 ms to reach 1.
    choice_tweens_.push_back(Tween<float>::from(0.0f)
                                 .to(0.0f)
                                 .during(milliseconds(static_cast<float>(index) * choice_stagger_))
                                 .to(1.0f)
                                 .during(milliseconds(choice_fade_)));
}

void StoryView::advance() {
    fernhollow::saves::saved_game point;
    while (runner_->can_continue()) point.passage.push_back(fernhollow::saves::next_line(*runner_));
    // Taken after the last line is pulled, so a reader loaded from it stands at the choices with
    // no text to repeat.
    point.state = runner_->create_snapshot()->bytes();
    history_.push_back(std::move(point));
    show(history_.back().passage);
}

void StoryView::show(const std::vector<fernhollow::saves::saved_line>& passage) {
    paragraphs_.clear();
    choices_.clear();

    std::int32_t count = 0;
    for (const fernhollow::saves::saved_line& line : passage) {
        Paragraph paragraph;
        paragraph.text = line.text;
        paragraph.layout = typesetter_.typeset(paragraph.text, line_width_, font_size_);
        count += paragraph.glyph_count();
        paragraphs_.push_back(std::move(paragraph));
    }
    // At 30 glyphs a second, 90 glyphs run from 0 to 91 in 3000 ms.
    reveal_ =
        Tween<std::int32_t>::from(0).to(count + 1).during(milliseconds(static_cast<float>(count) / reveal_speed_));

    choice_tweens_.clear();
    // Nothing left to continue and nothing to choose: the story has ended.
    ended_ = runner_->begin() == runner_->end();
    if (ended_) {
        add_choice(kBeginAgain, 0);
        return;
    }
    for (std::uint32_t i = 0; i < runner_->num_choices(); ++i) add_choice(runner_->get_choice(i)->text, i);
}

void StoryView::update(float frame_time) {
    const std::int32_t ms = milliseconds(frame_time);
    if (reveal_.progress() < 1.0f) {
        reveal_.step(ms);
        // The frame that completes the reveal ends here too; the choices start moving on the next
        // one.
        return;
    }
    for (Tween<float>& tween : choice_tweens_) tween.step(ms);
}

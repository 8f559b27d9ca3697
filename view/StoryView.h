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
// Rewind: the view keeps, in memory, every passage of the current reading
// with a snapshot of the runner and its globals taken once the passage had
// been pulled (at its choices, or at the end). `rewind` loads the one before
// the current passage and shows that passage again as it was (fully
// revealed, its choices sliding in); the story then goes on exactly as if the
// later choices had never been made: variables, visit and turn counts and
// random numbers all come from the snapshot. The same pair of passage and
// snapshot is what a saved game holds (saves/saved_game.h), so a reading
// can also be resumed from one.
//
// When the story has ended (no choices and nothing more to continue) the view
// offers one choice of its own, "Begin again", as the only element of
// `choices`; taking it starts a new reading at "Fall" with fresh globals, as
// at construction. It slides in like any choice, once the last passage is
// fully revealed.
//
// Where a reading starts is the view's `ReadingStart`: by default the knot
// "Fall", as the player reads; a caller may put a new runner anywhere (the
// preview starts at the story's top or at a knot its author names).
//
// The view also keeps the choices taken since the first passage of the
// reading (`choices_taken`), so that the same reading can be played again
// on a story compiled anew. A choice is recorded before the story runs on
// from it, so after a failure it still names the choice that failed.
//
// After every advance `choice_tweens` has one element per element of
// `choices`, in the runner's choice order. The story must outlive the view.
// Nothing here catches: errors of the runner reach the caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raylib.h"
#include "runtime/globals_interface.h"
#include "runtime/runner_interface.h"
#include "runtime/story.h"
#include "saves/saved_game.h"
#include "typeset/Typesetter.h"
#include "view/Paragraph.h"
#include "view/Tween.h"

// Puts the runner of a new reading where the reading begins; what it
// throws reaches the caller of the constructor or of `begin_again`.
using ReadingStart = std::function<void(ink::runtime::runner_interface&)>;

// Moves the runner to the knot "Fall"; a story without one runs from where
// the runner stands.
void start_at_fall(ink::runtime::runner_interface& runner);

// One choice a reader took: its index among those offered, and its text.
struct TakenChoice {
    std::uint32_t index = 0;
    std::string text;
    bool operator==(const TakenChoice&) const = default;
};

class StoryView {
public:
    // Makes the globals and the runner, puts the runner where `start` says
    // and pulls the first passage. A dictionary that cannot be loaded means
    // no hyphenation.
    StoryView(ink::runtime::story& story, std::shared_ptr<const Font> font, const std::string& dictionary_path,
              float line_width, float font_size, ReadingStart start = start_at_fall);
    // The same with a typesetter already made (its copies share what it has
    // learnt of words, and the dictionary is not read again).
    StoryView(ink::runtime::story& story, typeset::Typesetter typesetter, float line_width, float font_size,
              ReadingStart start = start_at_fall);

    StoryView(const StoryView&) = delete;
    StoryView& operator=(const StoryView&) = delete;

    // Replaces the paragraphs, choices and tweens with the next passage, and
    // records it with a snapshot for rewinding.
    void advance();
    // Takes choice `index` of `choices` and shows the passage it leads to:
    // the runner's choice, or at the end "Begin again".
    void choose(std::uint32_t index);
    // A new reading from the reading start (the player's is "Fall") with fresh globals.
    void begin_again();
    // Whether the story has ended and the view offers "Begin again".
    bool ended() const { return ended_; }
    // Back to the passage before the current one; false (and nothing
    // changed) at the first passage of the reading.
    bool rewind();
    // Continues a reading resumed from a saved game: its passage is shown
    // fully revealed, with the choices of its runner sliding in. It becomes
    // the first passage of the reading (nothing to rewind to before it).
    void resume(fernhollow::saves::resumed_game resumed);
    // The current passage and the snapshot at its end: what a saved game holds.
    const fernhollow::saves::saved_game& reading_point() const { return history_.back(); }
    // The choices taken from the first passage of the reading to the one
    // shown, oldest first (a rewind drops the last; a new or resumed reading
    // has none).
    const std::vector<TakenChoice>& choices_taken() const { return taken_; }
    // Called after every move of the reader (a choice, "Begin again", a
    // rewind) once the new passage is in place.
    void on_move(std::function<void(const StoryView&)> listener) { on_move_ = std::move(listener); }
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
    // Appends a choice paragraph with the tween of choice number `index`.
    void add_choice(const std::string& text, std::uint32_t index);
    // Builds the paragraphs, the reveal, the choices and their tweens of
    // `passage` and the runner's current choices.
    void show(const std::vector<fernhollow::saves::saved_line>& passage);
    // Puts in `loaded` and shows the last passage of the history fully revealed.
    void show_again(ink::runtime::loaded_snapshot loaded);
    // Starts a new reading without telling the listener.
    void start_reading();
    // Tells the listener the reader moved.
    void moved() const;

    // Field order is release order reversed: tweens and paragraphs go before
    // the typesetter, the globals before the runner.
    ink::runtime::story* story_;    // makes the runner and globals of every reading
    ReadingStart start_;            // where every reading begins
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
    bool ended_ = false;  // the one choice is the view's "Begin again"
    // Each passage of this reading with its snapshot, oldest first; the last
    // is the one shown. Never empty.
    std::vector<fernhollow::saves::saved_game> history_;
    // The choice that led to each passage of `history_` after the first
    // (and, after a failure, the one the story failed on).
    std::vector<TakenChoice> taken_;
    std::function<void(const StoryView&)> on_move_;
};

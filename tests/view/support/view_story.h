#pragma once
// Stories for the presentation's tests, written with the story-file writer
// and loaded from its bytes: passages of plain lines, each ending in a set of
// choices, starting at the knot "Fall".
//
// A `Passage` is its lines and its choices; choice c of passage p continues
// with passage `next` of that choice, or ends the story when `next` is -1.
// The root container prints "Wrong start" and ends, so a view that did not
// move to "Fall" shows it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/impl/story_impl.h"
#include "story_format/story_writer.h"

namespace view_test {

struct StoryChoice {
    std::string text;
    int next = -1;  // passage the choice leads to; -1 ends the story
};

struct Passage {
    std::vector<std::string> lines;
    std::vector<StoryChoice> choices;
};

// `first_knot` names the first passage's knot.
inline std::vector<std::uint8_t> story_bytes(const std::vector<Passage>& passages,
                                             const std::string& first_knot = "Fall") {
    using ink::story_format::Command;
    using ink::story_format::CommandFlag;
    ink::story_format::story_writer w;
    auto text = [&w](const std::string& s) { w.emit(Command::STR, w.add_string(s)); };

    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    text("Wrong start");
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    w.end_container();

    std::vector<ink::story_format::label> starts;
    for (std::size_t p = 0; p < passages.size(); ++p) starts.push_back(w.make_label());
    const auto flags = static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_IS_KNOT) |
                       static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    for (std::size_t p = 0; p < passages.size(); ++p) {
        const Passage& passage = passages[p];
        w.place(starts[p]);
        w.begin_container(p == 0 ? first_knot : "passage" + std::to_string(p), flags);
        for (const std::string& line : passage.lines) {
            text(line);
            w.emit(Command::NEWLINE);
        }
        std::vector<ink::story_format::label> targets;
        for (const StoryChoice& choice : passage.choices) {
            targets.push_back(w.make_label());
            w.emit(Command::START_EVAL);
            w.emit(Command::START_STR);
            text(choice.text);
            w.emit(Command::END_STR);
            w.emit(Command::END_EVAL);
            w.emit(Command::CHOICE, targets.back(), CommandFlag::CHOICE_HAS_START_CONTENT);
        }
        w.emit(passage.choices.empty() ? Command::END : Command::DONE);
        for (std::size_t c = 0; c < passage.choices.size(); ++c) {
            w.place(targets[c]);
            const int next = passage.choices[c].next;
            if (next < 0) {
                w.emit(Command::END);
            } else {
                w.emit(Command::DIVERT, starts[static_cast<std::size_t>(next)]);
            }
        }
        w.end_container();
    }
    return w.bytes();
}

inline std::unique_ptr<ink::runtime::internal::story_impl> load_story(const std::vector<Passage>& passages,
                                                                      const std::string& first_knot = "Fall") {
    return std::make_unique<ink::runtime::internal::story_impl>(story_bytes(passages, first_knot));
}

// Ten lines of plain prose: a passage of about the size the panel holds,
// for the benchmarks that need a full passage without the real story.
inline std::vector<std::string> ten_line_passage() {
    return {
        "The lane ran down between hedges gone brown with the first frost of the year.",
        "At the bottom of it the mill stood dark, its wheel locked by a beam of oak.",
        "Somebody had left a lantern burning in the upper window, though nobody lived there now.",
        "You remembered the miller's daughter, who used to sing while the stones turned.",
        "She had left for the city the spring the river flooded, and never written back.",
        "The water was high again tonight, loud against the sluice and the broken steps.",
        "A dog barked twice from the direction of the ferry and then fell silent.",
        "The wind smelled of smoke and wet bracken and something sweeter underneath.",
        "You stood at the gate for a long moment with your hand on the cold iron latch.",
        "Behind you the village lights were going out one by one along the hill.",
    };
}

}  // namespace view_test

// A small story using several features at once, played as a whole transcript:
// a knot with a tag re-entered after every choice, a thread adding a choice,
// a once-only choice, and a function whose text runs on in its caller's line.

#include <gtest/gtest.h>

#include "runner_play.h"

namespace ink::test {
namespace {

using runtime::internal::name_hash;

// Lays out the story in emission order: root diverts to hall, whose visible part ends at DONE, so
// north and wait behind it are reached through their choices. Every branch finally diverts back to
// hall, which makes the story a loop that the chosen inputs drive.
story_writer hall_story() {
    story_writer w;
    auto hall = w.make_label(), side = w.make_label(), north = w.make_label(), wait = w.make_label(),
         look = w.make_label(), quietly = w.make_label();
    root_diverting_to(w, hall);

    // The label sits before the container's start, so a divert here passes the knot marker and the
    // tag again, and the tag reappears in the transcript after every choice.
    w.place(hall);
    w.begin_container("hall", CommandFlag::CONTAINER_MARKER_IS_KNOT | CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    tag(w, "hall");
    line(w, "You are in the hall");
    // The thread runs side before hall goes on, which puts "Look around" ahead of the two choices
    // emitted below.
    w.emit(Command::THREAD);
    w.emit(Command::DIVERT, side);
    choice(w, "Go north", north, static_cast<std::uint8_t>(CommandFlag::CHOICE_IS_ONCE_ONLY));
    choice(w, "Wait", wait);
    w.emit(Command::DONE);
    w.place(north);
    w.begin_container("north", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    line(w, "North is cold.");
    w.emit(Command::DIVERT, hall);
    w.end_container();
    w.place(wait);
    // No newline yet: the function's text and the "." must land on this same line, giving "You
    // wait quietly."
    text(w, "You wait");
    w.emit(Command::START_EVAL);
    w.emit(Command::FUNCTION, quietly);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    line(w, ".");
    w.emit(Command::DIVERT, hall);
    w.end_container();

    w.place(side);
    w.begin_container("side");
    auto side_end = w.make_label();
    choice(w, "Look around", look);
    // Leads to the end of side, where the thread finishes and control returns to hall's next
    // choice.
    w.emit(Command::DIVERT, side_end, CommandFlag::DIVERT_IS_FALLTHROUGH);
    w.place(side_end);
    w.end_container();

    w.place(look);
    w.begin_container("look");
    line(w, "Dusty.");
    w.emit(Command::DIVERT, hall);
    w.end_container();

    w.place(quietly);
    w.begin_container("quietly");
    text(w, " quietly");
    w.end_container();
    return w;
}

TEST(RunnerStory, HallTranscript) {
    const char* expected =
        "You are in the hall\n# tags: hall\n"
        "?\n1: Look around\n2: Go north\n3: Wait\n> 2\n"
        "North is cold.\n"
        "You are in the hall\n# tags: hall\n"
        "?\n1: Look around\n2: Wait\n> 2\n"
        "You wait quietly.\n"
        "You are in the hall\n# tags: hall\n"
        "?\n1: Look around\n2: Wait\n> 1\n"
        "Dusty.\n"
        "You are in the hall\n# tags: hall\n"
        "?\n1: Look around\n2: Wait\n";
    // The first 2 picks "Go north"; being once-only it is then gone, "Wait" moves up from 3 to 2,
    // and the second 2 picks that.
    EXPECT_EQ(play(hall_story(), {2, 2, 1}), expected);
}

// Three inputs make three turns. The last one passes through look, which lacks the knot flag, and
// ends in hall again. Hall is entered four times, yet its tag counts once.
TEST(RunnerStory, VisitsAndTurnsAfterThePlay) {
    played_story played = load_played(hall_story());
    transcript(*played.handle, {2, 2, 1});
    EXPECT_EQ(played.globals().turn_count(), 3);
    EXPECT_EQ(played.handle->get_current_knot(), name_hash("hall"));
    EXPECT_EQ(played.handle->num_knot_tags(), 1u);
}

}  // namespace
}  // namespace ink::test

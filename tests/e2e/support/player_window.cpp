/*
 * Drives the player's window for the end-to-end tests through `xdotool` shell commands, and
 * prepares the files the player loads. A test first finds the window; the place it gets back
 * carries the window's id and screen origin, which the pointer, click and key helpers then take.
 * Positions are passed in camera units and turned into screen pixels just before use. The story
 * writers all end in one function that replaces the story inside an assets folder, so they are
 * meant for a folder the test may change, such as a copied stage.
 */
#include "support/player_window.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "story_format/position_table.h"
#include "support/ink_story.h"
#include "support/view_story.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr float kPixelsPerUnit = 1280.0f / 1080.0f;
// Both clicks and key presses stay down this long, so that press and release arrive as two
// separate moments.
constexpr auto kHold = 150ms;

}  // namespace

// Rounds to the nearest pixel before adding the window's origin: camera x 1000 is 1185.19 pixels,
// so 1185 from the window's left edge.
int WindowPlace::screen_x(float camera_x) const {
    return x + static_cast<int>(std::lround(camera_x * kPixelsPerUnit));
}

int WindowPlace::screen_y(float camera_y) const {
    return y + static_cast<int>(std::lround(camera_y * kPixelsPerUnit));
}

std::optional<WindowPlace> find_player_window() {
    // `--sync` waits for a matching window to appear and `timeout` ends that wait after 20
    // seconds. No output then leaves nothing to extract, which gives the empty result; with
    // several matches the first id is taken.
    std::istringstream ids(command_output("timeout 20 xdotool search --sync --name '^window$' 2>/dev/null"));
    WindowPlace place;
    if (!(ids >> place.id)) {
        return std::nullopt;
    }
    std::istringstream geometry(command_output("xdotool getwindowgeometry --shell " + place.id));
    for (std::string line; std::getline(geometry, line);) {
        // `rfind` with position 0 tests for a prefix, so the other lines of the geometry are
        // passed over.
        if (line.rfind("X=", 0) == 0) place.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) place.y = std::stoi(line.substr(2));
    }
    return place;
}

void move_pointer(const WindowPlace& window, float camera_x, float camera_y) {
    // Not `mousemove --sync`: it waits for motion, and a move to where the
    // pointer already is makes none, so it would stall for its whole timeout.
    const std::string x = std::to_string(window.screen_x(camera_x));
    const std::string y = std::to_string(window.screen_y(camera_y));
    run_command("xdotool mousemove " + x + " " + y);
    // The closing newline matters: without it a wanted Y of 69 would also match a pointer at 699.
    const std::string there = "X=" + x + "\nY=" + y + "\n";
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // Reaching the deadline is not reported; the caller goes on as if the pointer had arrived.
    while (command_output("xdotool getmouselocation --shell").rfind(there, 0) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
}

void click(const WindowPlace& window, float camera_x, float camera_y) {
    move_pointer(window, camera_x, camera_y);
    // The button event carries no position and lands wherever the pointer is, so the move has to
    // come first.
    run_command("xdotool mousedown 1");
    std::this_thread::sleep_for(kHold);
    run_command("xdotool mouseup 1");
}

void press_key(const WindowPlace& window, const std::string& key) {
    // The key commands name no window and go to whichever has the focus.
    run_command("xdotool windowfocus --sync " + window.id + " 2>/dev/null");
    run_command("xdotool keydown " + key);
    std::this_thread::sleep_for(kHold);
    run_command("xdotool keyup " + key);
}

std::optional<int> close_with_escape(ChildProcess& player, const WindowPlace& window) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        press_key(window, "Escape");
        // Tests whether there is a status, not its value, so a clean exit with 0 is returned too.
        // Three attempts wait at most 15 seconds besides the key presses.
        if (const std::optional<int> status = player.wait_for_exit(5s)) {
            return status;
        }
    }
    return std::nullopt;
}

fs::path copy_of_stage(const fs::path& stage, const fs::path& output, const std::string& name) {
    const fs::path copy = output / ("stage_" + name);
    // Clears what an earlier run left; copying onto an existing file would throw. Two tests
    // sharing a `name` would wipe each other's copy.
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy(stage / "fernhollow", copy / "fernhollow");
    fs::copy(stage / "assets", copy / "assets", fs::copy_options::recursive);
    return copy;
}

// Writes `bytes` as the story the player loads. The staged story's source
// positions go with the story they were made for.
static void write_story_file(const fs::path& assets, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(assets / "ink");
    fs::remove(ink::story_format::positions_path(assets / "ink/Fernhollow.bin"));
    std::ofstream out(assets / "ink/Fernhollow.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_story(const fs::path& assets, const std::vector<view_test::Passage>& passages) {
    write_story_file(assets, view_test::story_bytes(passages));
}

void write_test_story(const fs::path& assets) {
    using view_test::Passage;
    // The number beside each choice is the index of the passage it leads to: 1 is the mill door, 2
    // the woman, and both go on to 3, which has no choices. Inserting a passage shifts these
    // numbers.
    const std::vector<Passage> passages{
        {{"The ferns were already turning brown.", "Wind came down from the old quarry.",
          "Somewhere a gate banged twice and stopped.", "The mill wheel stood still in the race.",
          "Smoke rose from one chimney in the lane.", "Nobody else was out on the road."},
         {{"Walk down to the mill", 1}, {"Knock at the lit house", 2}}},
        {{"The mill door hangs open on one hinge."}, {{"Go inside", 3}}},
        {{"A woman opens the door and looks past you."}, {{"Ask her name", 3}}},
        {{"The evening closes over Fernhollow.", "That is where this story ends."}, {}},
    };
    write_story(assets, passages);
}

void write_ink_story(const fs::path& assets, std::string_view source) {
    write_story_file(assets, view_test::compile_story_bytes(source));
}

void write_failing_story(const fs::path& assets, StoryFault fault) {
    using ink::story_format::Command;
    using ink::story_format::CommandFlag;
    const std::uint8_t no_command[] = {0xFF, 0x00};  // an instruction header naming no command
    ink::story_format::story_writer w;
    w.begin_container("root");
    w.emit(Command::END);
    w.end_container();
    w.begin_container("Fall", static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_IS_KNOT) |
                                  static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_TRACK_VISITS));
    if (fault == StoryFault::at_start) {
        // Here the bad instruction is the first in the knot, before any text.
        w.emit_raw(no_command);
    } else {
        // The label is made before its place is known, because the choice refers to a point
        // further on.
        const ink::story_format::label open = w.make_label();
        w.emit(Command::STR, w.add_string("A door stands in the hedge."));
        w.emit(Command::NEWLINE);
        w.emit(Command::START_EVAL);
        w.emit(Command::START_STR);
        w.emit(Command::STR, w.add_string("Open it"));
        w.emit(Command::END_STR);
        w.emit(Command::END_EVAL);
        w.emit(Command::CHOICE, open, CommandFlag::CHOICE_HAS_START_CONTENT);
        // Ends the turn at the choice; without it the flow would run straight on into the bad
        // instruction instead of meeting it only once the choice is taken.
        w.emit(Command::DONE);
        w.place(open);
        w.emit_raw(no_command);
    }
    w.emit(Command::END);
    w.end_container();
    write_story_file(assets, w.bytes());
}

}  // namespace e2e

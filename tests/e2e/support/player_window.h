// Driving the real player's window on the test's X display, as a person
// would: pointer moves, presses held for 150 ms (shorter presses can fall
// between two of the player's input polls), and the Escape key.
// Coordinates given in camera units are turned into screen pixels for the
// 1280-pixel-wide window the tests use (1080 camera units across).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/child_process.h"
#include "support/screenshot.h"
#include "support/view_story.h"

namespace e2e {

// Where the player's window sits on the screen, in pixels.
struct WindowPlace {
    std::string id;
    int x = 0;
    int y = 0;

    // Screen pixel of a point given in camera units.
    int screen_x(float camera_x) const;
    int screen_y(float camera_y) const;
};

// Waits (20 s at most) for the player's window, titled "window", to be mapped.
std::optional<WindowPlace> find_player_window();

// Moves the pointer to a point given in camera units, and waits until it is there.
void move_pointer(const WindowPlace& window, float camera_x, float camera_y);

// Moves there and presses the left button for 150 ms.
void click(const WindowPlace& window, float camera_x, float camera_y);

// Gives the player's window the input focus and presses `key` (an xdotool key
// name such as "1", "KP_2", "space", "Return" or "BackSpace") for 150 ms.
void press_key(const WindowPlace& window, const std::string& key);

// Presses Escape in the player's window until it exits (three tries, as a key
// sent before the window has input focus is lost) and returns its status.
std::optional<int> close_with_escape(ChildProcess& player, const WindowPlace& window);

// A staged tree of the test's own under `output`: the player and a copy of
// the staged assets.
std::filesystem::path copy_of_stage(const std::filesystem::path& stage, const std::filesystem::path& output,
                                    const std::string& name);

// Writes a small story made with the story-file writer as
// `assets`/ink/Fernhollow.bin: a first passage of six one-line paragraphs with
// two choices, each choice leading to a passage of its own with one choice,
// and both of those to an ending without choices.
void write_test_story(const std::filesystem::path& assets);

// Compiles the ink `source` and writes it as `assets`/ink/Fernhollow.bin;
// throws std::runtime_error with the first diagnostic when it does not compile.
void write_ink_story(const std::filesystem::path& assets, std::string_view source);

// Writes `passages` (see view_story.h) as `assets`/ink/Fernhollow.bin.
void write_story(const std::filesystem::path& assets, const std::vector<view_test::Passage>& passages);

// Where a story's broken instruction (a byte that is no command) sits.
enum class StoryFault {
    at_start,            // the first instruction of the knot "Fall"
    after_first_choice,  // where the first passage's one choice leads
};

// Writes a story that fails with "Unrecognized command!" at `fault`.
void write_failing_story(const std::filesystem::path& assets, StoryFault fault);

}  // namespace e2e

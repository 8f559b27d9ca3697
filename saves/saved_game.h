#pragma once
// Saved games: the file a player keeps a reading in, so that the next start
// resumes it. Used by the console player (fernhollow-play --save FILE) and
// meant for the windowed player too; it draws nothing and needs only the
// runtime's public interface.
//
// A saved game is the passage the reader was last shown (its lines, each
// with its tags, as the runner gave them) and the runner's saved state with
// its globals (snapshot bytes). The passage is kept because the state is
// taken after its lines were read: the runner can offer the choices again,
// but not the text that led to them.
//
// File layout (little-endian, no padding):
//   offset  size  field
//        0     4  the letters FHSG
//        4     4  format version (1)
//        8     8  64-bit FNV-1a hash of every byte after this header
//       16     -  uint32 number of lines; per line: the text (uint32 length,
//                 bytes), uint32 number of tags, each tag (uint32 length,
//                 bytes); then uint64 length of the saved state and its bytes,
//                 which end the file.
//
// Files are replaced atomically: written in full to a temporary file in the
// same folder, flushed to the disk, then renamed over the old one, so a
// crash or a power cut leaves either the old save or the new one.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/story.h"

namespace fernhollow::saves {

struct saved_line {
    std::string text;               // as the runner returned it
    std::vector<std::string> tags;  // the line's tags

    friend bool operator==(const saved_line&, const saved_line&) = default;
};

// The runner's next line and its tags, as a passage records it (the runner
// can continue).
saved_line next_line(ink::runtime::runner_interface& runner);

struct saved_game {
    std::vector<saved_line> passage;  // the lines shown since the last choice
    std::vector<std::uint8_t> state;  // snapshot::bytes() at the choice point (or the end)

    friend bool operator==(const saved_game&, const saved_game&) = default;
};

// A save file that exists but cannot be used; the message says why.
class unusable_save : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes for `game`, and back. `decode_saved_game` throws
// unusable_save for bytes that are not a whole saved game of this format.
std::vector<std::uint8_t> encode_saved_game(const saved_game& game);
saved_game decode_saved_game(const std::vector<std::uint8_t>& bytes);

// Replaces `file` with `game` atomically (see above). Throws
// std::runtime_error naming the file when it cannot be written.
void write_saved_game(const std::filesystem::path& file, const saved_game& game);

// The game in `file`, or none when there is no such file. Throws
// unusable_save when the file cannot be read or is not a saved game.
std::optional<saved_game> read_saved_game(const std::filesystem::path& file);

// A reading resumed from a save file: the store and runner in the saved
// state, and the passage to show again.
struct resumed_game {
    ink::runtime::loaded_snapshot loaded;
    std::vector<saved_line> passage;
    std::vector<std::uint8_t> state;  // the snapshot `loaded` was made from
};

// Resumes `story` from `file`. None when there is no file, or when it cannot
// be used: then it says so on `errors` (one line), keeps the file as
// FILE.unusable (replacing an older one) and the caller starts at the
// beginning.
std::optional<resumed_game> resume_saved_game(ink::runtime::story& story, const std::filesystem::path& file,
                                              std::ostream& errors);

// Where an unusable save is kept: the file's name with ".unusable" added.
std::filesystem::path unusable_path(const std::filesystem::path& file);

}  // namespace fernhollow::saves

// Saved games: the file's bytes round-trip, cut or changed bytes are
// refused as unusable, and writing replaces a file whole or not at all.

#include "saves/saved_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "temporary_folder.h"

namespace fernhollow::test {
namespace {

using saves::saved_game;
using saves::unusable_save;

// The second line has two tags and the first has none, so both an empty and a filled tag list go
// through the encoder. The state holds a zero and a 0xff byte, which would be damaged if it were
// handled as zero-terminated text.
saved_game sample() {
    return saved_game{{{"You reach a crossroads.\n", {}}, {"Two roads lead on.\n", {"place: crossroads", "mood"}}},
                      {0x46, 0x48, 0x53, 0x53, 0x00, 0xff}};
}

// Turns a decode into text that can be compared: the message of the unusable_save, or "decoded"
// when nothing was thrown. Another exception type is not caught here and fails the calling test.
std::string refusal(const std::vector<std::uint8_t>& bytes) {
    try {
        saves::decode_saved_game(bytes);
    } catch (const unusable_save& failure) {
        return failure.what();
    }
    return "decoded";
}

TEST(SavedGameTest, BytesRoundTripAndStartWithTheirHeader) {
    // The expected size adds up to 122 bytes: 16 + 4 + 32 + 56 + 8 + 6. Each text and tag has a
    // four-byte length before it, so the tag "mood" takes 4 + 4.
    const std::vector<std::uint8_t> bytes = saves::encode_saved_game(sample());
    // Header, line count, two lines (text; tag count; tags), state length and state.
    const std::size_t expected = 16 + 4 + (4 + 24 + 4) + (4 + 19 + 4 + (4 + 17) + (4 + 4)) + 8 + 6;
    ASSERT_EQ(bytes.size(), expected);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FHSG");
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(saves::decode_saved_game(bytes), sample());
    EXPECT_EQ(saves::decode_saved_game(saves::encode_saved_game(saved_game{})), saved_game{});
}

TEST(SavedGameTest, CutOrChangedBytesAreUnusable) {
    const std::vector<std::uint8_t> bytes = saves::encode_saved_game(sample());
    // Stops one short of the whole file, which would decode. A cut of 16 bytes is the first with a
    // full header, so the message changes there.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string why = refusal(cut);
        // Past the header the hash no longer matches what is left.
        EXPECT_EQ(why, length < 16 ? "the save file is truncated" : "the save file is corrupt") << length;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> changed = bytes;
        // XOR with a nonzero value alters whichever byte it meets, so no round of the loop tests
        // an unchanged file. The message depends on the byte hit, hence the check is just that
        // decoding was refused.
        changed[at] ^= 0x21;
        EXPECT_NE(refusal(changed), "decoded") << "byte " << at;
    }
    // Byte 4 is the format version. The message must name the version found, so a save from a
    // newer player is not reported as merely corrupt.
    std::vector<std::uint8_t> newer = bytes;
    newer[4] = 7;
    EXPECT_EQ(refusal(newer), "the save file has format version 7; this player reads version 1");
    // These five bytes are shorter than a header, yet the answer is not "truncated" as it is for a
    // five-byte cut of a real save: a wrong start is recognised before the length is judged.
    EXPECT_EQ(refusal({'P', 'K', 3, 4, 0}), "the file is not a saved game");
}

TEST(SavedGameTest, WritingReplacesTheFileAndLeavesNoTemporaryFile) {
    const temporary_folder folder("saved-game");
    const std::filesystem::path file = folder.path() / "reading.sav";
    // A save that does not exist is an empty result, not an exception.
    EXPECT_EQ(saves::read_saved_game(file), std::nullopt);
    saves::write_saved_game(file, saved_game{});
    saves::write_saved_game(file, sample());
    EXPECT_EQ(saves::read_saved_game(file), sample());
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(folder.path())) files.push_back(item.path());
    // The folder must list exactly one entry, so a temporary file left by either write would fail
    // the comparison.
    EXPECT_EQ(files, std::vector<std::filesystem::path>{file});
}

TEST(SavedGameTest, AFailedWriteNamesTheFileAndLeavesTheOldSave) {
    const temporary_folder folder("saved-game");
    const std::filesystem::path file = folder.path() / "reading.sav";
    saves::write_saved_game(file, sample());
    // The temporary file cannot be made where a folder of its name stands.
    std::filesystem::create_directory(folder.path() / "reading.sav.tmp");
    try {
        saves::write_saved_game(file, saved_game{});
        ADD_FAILURE() << "the write should fail";
    } catch (const std::runtime_error& failure) {
        // rfind with start position 0 can match only at the beginning, so this is a starts-with
        // test. The reason after the last colon is left open.
        EXPECT_EQ(std::string(failure.what()).rfind("Cannot write the save file " + file.string() + ".tmp: ", 0), 0u)
            << failure.what();
    }
    EXPECT_EQ(saves::read_saved_game(file), sample());
    // A missing parent folder is not created on the way; the write throws.
    EXPECT_THROW(saves::write_saved_game(folder.path() / "missing" / "reading.sav", sample()), std::runtime_error);
}

}  // namespace
}  // namespace fernhollow::test

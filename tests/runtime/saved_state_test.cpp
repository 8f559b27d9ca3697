// Saved states of a runner with its globals: every path of a story that uses
// variables, visit and turn counts, random numbers, shuffles, threads,
// tunnels, functions, lists and tags, cut at every choice point and loaded
// into a fresh store and runner, continues exactly as the uninterrupted play;
// and bytes that are not a saved state of the story are refused, whatever
// is wrong with them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "market_story.h"
#include "runtime/globals_interface.h"
#include "runtime/impl/saved_state.h"
#include "runtime/impl/story_impl.h"
#include "runtime/runner_interface.h"

namespace ink::test {
namespace {

using fernhollow::test::market_source;
using runtime::globals;
using runtime::runner;
using runtime::internal::story_impl;

constexpr std::uint32_t seed = 7;
constexpr std::size_t max_depth = 30;

std::unique_ptr<story_impl> compiled(const char* source) {
    compiler::compile_result result = compiler::compile_source(source, "saved_state.ink");
    if (!result.ok()) throw std::runtime_error("test story does not compile: " + result.diagnostics.at(0).to_string());
    return std::make_unique<story_impl>(std::move(result.story));
}

// What a reader sees up to the next choice point: the lines with their tags,
// then the choices offered with their tags (or the end, or the error).
std::string passage(runtime::runner_interface& reader) {
    std::string out;
    try {
        while (reader.can_continue()) {
            out += reader.getline();
            for (std::uint32_t i = 0; i < reader.num_tags(); ++i) out += std::string("  #") + reader.get_tag(i) + "\n";
        }
    } catch (const std::runtime_error& failure) {
        return out + "error: " + failure.what() + "\n";
    }
    for (const runtime::snap_choice& choice : reader) {
        out += "* " + std::string(choice.text);
        for (std::uint32_t i = 0; const char* tag = reader.get_choice_tag(choice, i); ++i)
            out += std::string(" #") + tag;
        out += "\n";
    }
    out += "knot " + std::to_string(reader.get_current_knot()) + "\n";
    return out;
}

// The variables, as the host reads them.
std::string variables(const runtime::globals_interface& store) {
    std::string out;
    const std::optional<runtime::interface_value> gold = store.get_variable("gold");
    const std::optional<runtime::interface_value> mood = store.get_variable("mood");
    if (!gold || !mood) return "variables missing\n";
    return "gold=" + std::to_string(gold->get_int32()) + " mood=" + mood->get_string() + "\n";
}

// Plays `path` (choice indices) from where the runner is, a passage and the
// variables after each choice, then on, taking the first choice, to the end
// or the depth limit; `alternatives` (when given) collects, for each choice
// point passed beyond `path`, the prefixes that take its other choices.
std::string play(runtime::runner_interface& reader, const runtime::globals_interface& store,
                 const std::vector<std::uint32_t>& path, std::vector<std::vector<std::uint32_t>>* alternatives,
                 std::vector<std::uint32_t> taken = {}) {
    std::string out = passage(reader);
    for (std::size_t step = taken.size(); step < max_depth && reader.num_choices() != 0; ++step) {
        std::uint32_t index = 0;
        if (step < path.size()) {
            index = path[step];
        } else if (alternatives != nullptr) {
            for (std::uint32_t other = 1; other < reader.num_choices(); ++other) {
                std::vector<std::uint32_t> prefix = taken;
                prefix.push_back(other);
                alternatives->push_back(prefix);
            }
        }
        taken.push_back(index);
        reader.choose(index);
        out += "> " + std::to_string(index) + "\n" + variables(store);
        out += passage(reader);
    }
    return out;
}

struct fresh_play {
    globals store;
    runner reader;
};

fresh_play start(story_impl& story) {
    fresh_play play{story.make_globals(), {}};
    play.reader = story.make_runner(play.store);
    play.reader->set_rng_seed(seed);
    return play;
}

// Every path the explorer plays: the first choices throughout, then each
// alternative passed on the way as the prefix of a later run.
std::vector<std::vector<std::uint32_t>> every_path(story_impl& story) {
    std::vector<std::vector<std::uint32_t>> paths;
    std::vector<std::vector<std::uint32_t>> pending{{}};
    while (!pending.empty()) {
        std::vector<std::uint32_t> prefix = pending.back();
        pending.pop_back();
        fresh_play run = start(story);
        std::vector<std::vector<std::uint32_t>> found;
        play(*run.reader, *run.store, prefix, &found);
        paths.push_back(prefix);
        pending.insert(pending.end(), found.begin(), found.end());
    }
    return paths;
}

// The play of `path` cut after `cut` choices: played up to there (into
// `before`), saved, and loaded into a new store and runner. `at_cut` gets what
// the original shows there (variables, choices); the result is what the loaded
// ones show there, then their play on.
std::string play_through_saved_state(story_impl& story, const std::vector<std::uint32_t>& path, std::size_t cut,
                                     std::string& before, std::string& at_cut) {
    fresh_play run = start(story);
    before = passage(*run.reader);
    std::vector<std::uint32_t> taken;
    while (taken.size() < cut) {
        const std::uint32_t index = taken.size() < path.size() ? path[taken.size()] : 0;
        taken.push_back(index);
        run.reader->choose(index);
        before += "> " + std::to_string(index) + "\n" + variables(*run.store);
        before += passage(*run.reader);
    }
    at_cut = variables(*run.store);
    at_cut += passage(*run.reader);
    const std::vector<std::uint8_t> bytes = run.reader->create_snapshot()->bytes();
    run = {};  // nothing of the first play may survive into the second
    runtime::loaded_snapshot loaded = story.load_snapshot(bytes);
    // Saving the loaded state again gives the same bytes.
    EXPECT_EQ(loaded.reader->create_snapshot()->bytes(), bytes);
    std::string resumed = variables(*loaded.store);
    return resumed + play(*loaded.reader, *loaded.store, path, nullptr, taken);
}

TEST(SavedStateTest, EveryPathContinuesFromEveryChoicePointAsThePlayWithoutCut) {
    std::unique_ptr<story_impl> story = compiled(market_source);
    const std::vector<std::vector<std::uint32_t>> paths = every_path(*story);
    ASSERT_GT(paths.size(), 10u);
    std::size_t cuts = 0;
    for (const std::vector<std::uint32_t>& path : paths) {
        fresh_play whole = start(*story);
        const std::string uninterrupted = play(*whole.reader, *whole.store, path, nullptr);
        const auto choices_made = static_cast<std::size_t>(std::count(uninterrupted.begin(), uninterrupted.end(), '>'));
        for (std::size_t cut = 0; cut <= choices_made; ++cut, ++cuts) {
            SCOPED_TRACE("path of " + std::to_string(path.size()) + " choices, cut after " + std::to_string(cut));
            std::string before, at_cut;
            const std::string resumed = play_through_saved_state(*story, path, cut, before, at_cut);
            ASSERT_EQ(uninterrupted.substr(0, before.size()), before);
            ASSERT_EQ(resumed.substr(0, at_cut.size()), at_cut);
            EXPECT_EQ(resumed.substr(at_cut.size()), uninterrupted.substr(before.size()));
        }
    }
    EXPECT_GT(cuts, 2 * paths.size());
}

// Before the first line the runner stands at the story's first instruction
// (or where move_to put it): a position like any other.
TEST(SavedStateTest, AStateTakenBeforeTheFirstLinePlaysTheWholeStory) {
    std::unique_ptr<story_impl> story = compiled(market_source);
    for (const char* knot : {"", "square"}) {
        SCOPED_TRACE(knot);
        fresh_play whole = start(*story);
        if (*knot != '\0') {
            ASSERT_TRUE(whole.reader->move_to(knot));
        }
        const std::vector<std::uint8_t> bytes = whole.reader->create_snapshot()->bytes();
        const std::string expected = play(*whole.reader, *whole.store, {1}, nullptr);
        runtime::loaded_snapshot loaded = story->load_snapshot(bytes);
        EXPECT_EQ(play(*loaded.reader, *loaded.store, {1}, nullptr), expected);
    }
}

// A state taken from inside host code would catch the story in the middle
// of a step.
TEST(SavedStateTest, IsRefusedWhileTheStoryCallsHostCode) {
    std::unique_ptr<story_impl> story = compiled(R"(EXTERNAL peek()
VAR seen = 0
Before {peek()}.
~ seen = 1
After.
)");
    fresh_play run = start(*story);
    std::string from_function, from_observer;
    runtime::runner_interface& reader = *run.reader;
    const auto attempt = [&reader](std::string& message) {
        try {
            reader.create_snapshot();
            message = "taken";
        } catch (const std::runtime_error& failure) {
            message = failure.what();
        }
    };
    reader.bind(
        "peek",
        [&] {
            attempt(from_function);
            return 1;
        },
        runtime::lookahead::unsafe);
    run.store->observe("seen", [&](const runtime::interface_value&) { attempt(from_observer); });
    EXPECT_EQ(reader.getall(), "Before 1.\nAfter.\n");
    EXPECT_EQ(from_function, "A saved state cannot be taken while the story calls host code");
    EXPECT_EQ(from_observer, "A saved state cannot be taken while the story calls host code");
    EXPECT_NO_THROW(reader.create_snapshot());
}

// ---- refusals ----

constexpr const char* small_source = R"(VAR seen = 1
Hello. # greeting
* [Left] -> END
* [Right] -> END
)";

std::vector<std::uint8_t> small_state(story_impl& story) {
    fresh_play run = start(story);
    passage(*run.reader);
    return run.reader->create_snapshot()->bytes();
}

std::string refusal(story_impl& story, const std::vector<std::uint8_t>& bytes) {
    try {
        story.load_snapshot(bytes);
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    return "loaded";
}

void put_word(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t word, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

// A payload made valid again after a change, so that the records' own checks
// are what must refuse it.
std::vector<std::uint8_t> resealed(std::vector<std::uint8_t> bytes) {
    const std::span<const std::uint8_t> payload(bytes.data() + 32, bytes.size() - 32);
    put_word(bytes, 24, runtime::internal::content_hash(payload), 8);
    return bytes;
}

TEST(SavedStateTest, AStateOfAnotherStoryIsRefused) {
    std::unique_ptr<story_impl> small = compiled(small_source);
    std::unique_ptr<story_impl> market = compiled(market_source);
    EXPECT_EQ(refusal(*market, small_state(*small)), "Saved state belongs to another story");
}

TEST(SavedStateTest, EveryTruncationIsRefusedAsTruncated) {
    std::unique_ptr<story_impl> story = compiled(small_source);
    const std::vector<std::uint8_t> bytes = small_state(*story);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(refusal(*story, cut), "Saved state is truncated") << "cut to " << length << " bytes";
    }
}

struct header_change {
    const char* field;
    std::size_t at;
    std::size_t size;
    std::uint64_t word;
    const char* message;
};

class SavedStateHeaderTest : public testing::TestWithParam<header_change> {};

TEST_P(SavedStateHeaderTest, IsRefusedWithItsMessage) {
    std::unique_ptr<story_impl> story = compiled(small_source);
    std::vector<std::uint8_t> bytes = small_state(*story);
    put_word(bytes, GetParam().at, GetParam().word, GetParam().size);
    EXPECT_EQ(refusal(*story, bytes), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SavedStateHeaderTest,
    testing::Values(header_change{"magic", 0, 4, 0x4b4e554au, "Not a saved state of this player"},
                    header_change{"version", 4, 4, 2, "Saved state has format version 2; this player reads version 1"},
                    header_change{"story", 8, 8, 12345, "Saved state belongs to another story"},
                    header_change{"longer", 16, 8, 1u << 20, "Saved state is truncated"},
                    header_change{"shorter", 16, 8, 3, "Saved state is corrupt: bytes after its end"},
                    header_change{"checksum", 24, 8, 99, "Saved state is corrupt: its checksum does not match"}),
    [](const testing::TestParamInfo<header_change>& info) { return std::string(info.param.field); });

TEST(SavedStateTest, EveryFlippedByteIsRefused) {
    std::unique_ptr<story_impl> story = compiled(small_source);
    const std::vector<std::uint8_t> bytes = small_state(*story);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> flipped = bytes;
        flipped[at] ^= 0x5a;
        EXPECT_NE(refusal(*story, flipped), "loaded") << "byte " << at;
    }
}

// Behind a valid checksum a changed record either loads into a state the
// runner can play (or fail to play, with a runtime error) or is refused as
// corrupt; never more. Run under the sanitizers, this finds reads outside
// the bytes. Besides single bytes changed three ways, every eight-byte word
// is set to all ones, the restorable arrays' marker of an unchanged entry,
// which read as a value once made a thread's done position point anywhere.
TEST(SavedStateTest, AChangedRecordBehindAValidChecksumIsRefusedOrPlayable) {
    std::unique_ptr<story_impl> story = compiled(market_source);
    fresh_play run = start(*story);
    passage(*run.reader);
    run.reader->choose(1);
    passage(*run.reader);
    const std::vector<std::uint8_t> bytes = run.reader->create_snapshot()->bytes();
    std::size_t refused = 0;
    const auto refused_or_played = [&](const std::vector<std::uint8_t>& changed) {
        try {
            runtime::loaded_snapshot loaded = story->load_snapshot(resealed(changed));
            try {
                for (int turn = 0; turn < 3; ++turn) {
                    passage(*loaded.reader);
                    if (loaded.reader->num_choices() == 0) break;
                    loaded.reader->choose(0);
                }
            } catch (const std::runtime_error&) {}
        } catch (const std::runtime_error& failure) {
            EXPECT_EQ(std::string(failure.what()).rfind("Saved state is corrupt: ", 0), 0u) << failure.what();
            ++refused;
        }
    };
    for (std::size_t at = 32; at < bytes.size(); ++at) {
        for (std::uint8_t change : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xff}}) {
            std::vector<std::uint8_t> changed = bytes;
            changed[at] ^= change;
            refused_or_played(changed);
        }
    }
    // The marker at every word of the states along the last choices' path,
    // where threads hold done positions.
    fresh_play last = start(*story);
    for (int turn = 0; turn < 4; ++turn) {
        passage(*last.reader);
        const std::vector<std::uint8_t> state = last.reader->create_snapshot()->bytes();
        for (std::size_t at = 32; at + 8 <= state.size(); ++at) {
            std::vector<std::uint8_t> changed = state;
            put_word(changed, at, ~std::uint64_t{0}, 8);
            refused_or_played(changed);
        }
        if (last.reader->num_choices() == 0) break;
        last.reader->choose(last.reader->num_choices() - 1);
    }
    EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace ink::test

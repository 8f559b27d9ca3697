/*
 * Tests the counted handles that a story gives out and the calls that load and query a story. The
 * handle tests use a fake_story, which owns a handle_block, and tracked objects that count their
 * destruction, so lifetimes show without loading anything. The other tests build stories with
 * story_writer, load them from memory or disk and ask for strings, counted containers, visit
 * counts, globals and runners. Handles share the block with their story: once the story is gone
 * they read as null, while the object lasts until its final holder lets go.
 */
#include "runtime/impl/story_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "runtime/globals_interface.h"
#include "runtime/impl/globals_impl.h"
#include "runtime/runner_interface.h"
#include "runtime/story.h"
#include "runtime/story_handle.h"
#include "support/story_fixture.h"

namespace ink::runtime {
namespace {

using ink::story_format::label;
using ink::story_format::story_writer;
using internal::Command;
using internal::CommandFlag;
using internal::name_hash;

// An object that reports its own destruction.
struct tracked {
    explicit tracked(int& destroyed) : destroyed(destroyed) {}
    // Being virtual, it also counts a derived_tracked that is deleted through a tracked pointer.
    // The counter is held by reference and must outlive the object.
    virtual ~tracked() { ++destroyed; }
    int& destroyed;
};
struct derived_tracked : tracked {
    using tracked::tracked;
};

// A story's block as a story makes it: one count, its own.
struct fake_story {
    handle_block* block = new handle_block{1, true};
    // The block is marked invalid before the story gives up its share, so remaining handles see
    // that the story is gone. If there are other holders the block is left to them, otherwise it
    // is deleted here. The null pointer keeps the destructor from doing this twice.
    void destroy() {
        block->valid = false;
        if (block->count > 1) {
            --block->count;
        } else {
            delete block;
        }
        block = nullptr;
    }
    ~fake_story() {
        if (block) destroy();
    }
};

TEST(story_handle, the_last_holder_destroys_the_object) {
    int destroyed = 0;
    fake_story story;
    {
        // The story holds one share itself, so the first handle brings the count to 2 and the copy
        // to 3.
        story_handle<tracked> first(story.block, std::make_unique<tracked>(destroyed));
        EXPECT_EQ(story.block->count, 2);
        story_handle<tracked> second = first;
        EXPECT_EQ(story.block->count, 3);
        EXPECT_EQ(second.get(), first.get());
        first = story_handle<tracked>{};
        EXPECT_EQ(destroyed, 0);
        EXPECT_FALSE(first);
        EXPECT_TRUE(second);
    }
    // The object went when second left the scope, and the count is back to the story's own share.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(story.block->count, 1);
}

TEST(story_handle, a_gone_story_turns_handles_null) {
    int destroyed = 0;
    auto story = std::make_unique<fake_story>();
    story_handle<tracked> handle(story->block, std::make_unique<tracked>(destroyed));
    // destroy finds a count of 2, marks the block invalid and lowers the count to 1, which leaves
    // the block to handle.
    story.reset();
    EXPECT_EQ(handle.get(), nullptr);
    story_handle<tracked> copy = handle;
    EXPECT_FALSE(copy);
    EXPECT_EQ(destroyed, 0);  // still held by `handle`
    handle = story_handle<tracked>{};
    EXPECT_EQ(destroyed, 1);
}

TEST(story_handle, made_on_a_gone_story_is_empty_and_frees_the_object) {
    int destroyed = 0;
    // This block is on the stack, so a handle must not delete it. The count staying at 1 shows
    // that no share was kept.
    handle_block gone{1, false};
    story_handle<tracked> handle(&gone, std::make_unique<tracked>(destroyed));
    EXPECT_FALSE(handle);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(gone.count, 1);
}

TEST(story_handle, converts_and_casts_sharing_counts) {
    int destroyed = 0;
    fake_story story;
    story_handle<derived_tracked> concrete(story.block, std::make_unique<derived_tracked>(destroyed));
    story_handle<tracked> general = concrete;
    story_handle<derived_tracked> back = general.cast<derived_tracked>();
    EXPECT_EQ(back.get(), concrete.get());
    // The story, concrete, general and back hold one share each.
    EXPECT_EQ(story.block->count, 4);
    concrete = {};
    general = {};
    // back came from a cast and keeps the object alive by itself.
    EXPECT_EQ(destroyed, 0);
    back = {};
    EXPECT_EQ(destroyed, 1);
}

story_writer tiny_story() {
    story_writer w;
    // The first string added gets offset 0, which the loading tests read back with string_at(0).
    w.emit(Command::STR, w.add_string("Hello"));
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    return w;
}

TEST(story, load_file_reads_a_story_from_disk) {
    ink::test::temporary_file on_disk(tiny_story().bytes());
    std::unique_ptr<story> loaded = story::load_file(on_disk.path().c_str());
    // The cast gives access to string_at on the implementation, and the assertion ends the test
    // before a null pointer could be used.
    auto* impl = dynamic_cast<internal::story_impl*>(loaded.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_STREQ(impl->string_at(0), "Hello");
    EXPECT_THROW(story::load_file("/nonexistent/Fernhollow.bin"), std::runtime_error);
}

TEST(story, load_bytes_checks_a_story_in_memory) {
    std::unique_ptr<story> loaded = story::load_bytes(tiny_story().bytes());
    auto* impl = dynamic_cast<internal::story_impl*>(loaded.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_STREQ(impl->string_at(0), "Hello");
    try {
        // The mark is a valid 1, but three bytes cannot fill the ten of the header. ADD_FAILURE is
        // needed because a load that succeeded would skip the check in the handler.
        story::load_bytes({1, 0, 0});
        ADD_FAILURE() << "a three-byte file loaded";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "Story file truncated: header runs past the end of the file");
    }
}

// A knot with stitches beside containers the explorer must not report: one
// without a name, one that counts nothing, the hidden global declarations.
// One stitch's start also carries an earlier name, and a name marks a place
// inside a stitch that starts no container.
struct places_story {
    story_writer w;
    std::uint32_t gate = 0;
    places_story() {
        const std::uint8_t visits = static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
        w.begin_container("Fall",
                          visits | CommandFlag::CONTAINER_MARKER_ONLY_FIRST | CommandFlag::CONTAINER_MARKER_IS_KNOT);
        // The id is kept so that a test can count visits to this container without running the
        // story.
        gate = w.begin_container("Fall.gate", visits);
        w.emit(Command::NEWLINE);
        // The label stands behind the NEWLINE, so this name has an address at which no container
        // starts.
        w.add_name("Fall.gate.inside", w.here_label());
        w.emit(Command::END);
        w.end_container();
        w.begin_container("", visits);
        w.end_container();
        w.begin_container("Fall.quiet");
        w.end_container();
        // Taken right before begin_container, so both names get the address of the same start
        // marker.
        const label second_start = w.here_label();
        w.add_name("Fall.first_name", second_start);
        w.begin_container("Fall.second_name", visits);
        w.end_container();
        w.begin_container("Fall.turns", CommandFlag::CONTAINER_MARKER_TRACK_TURNS);
        w.end_container();
        w.end_container();
        w.begin_container("global decl", visits);
        w.emit(Command::END);
        w.end_container();
    }
};

TEST(story, counted_containers_are_the_named_knots_and_stitches_in_address_order) {
    places_story fixture;
    std::unique_ptr<story> loaded = story::load_bytes(fixture.w.bytes());
    const std::vector<counted_container> counted = loaded->counted_containers();
    // Fall.turns is listed although it tracks turns and not visits. The start with two names
    // appears once, under the name added first. Fall.quiet has a name but tracks nothing and is
    // left out.
    const std::vector<std::pair<std::uint32_t, bool>> expected = {
        {name_hash("Fall"), true},
        {name_hash("Fall.gate"), false},
        {name_hash("Fall.first_name"), false},
        {name_hash("Fall.turns"), false},
    };
    ASSERT_EQ(counted.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(counted[i].name_hash, expected[i].first) << i;
        EXPECT_EQ(counted[i].knot, expected[i].second) << i;
    }
}

TEST(story, visit_counts_by_name_follow_the_container_of_that_name) {
    places_story fixture;
    std::unique_ptr<story> loaded = story::load_bytes(fixture.w.bytes());
    globals store = loaded->make_globals();
    // A value of 0 means the container exists and has no visits so far, while nullopt below means
    // that no container goes by that name.
    EXPECT_EQ(store->visit_count_of("Fall.gate"), std::optional<std::int32_t>(0));
    static_cast<internal::globals_impl&>(*store).visit(fixture.gate, true);
    static_cast<internal::globals_impl&>(*store).visit(fixture.gate, true);
    EXPECT_EQ(store->visit_count_of("Fall.gate"), std::optional<std::int32_t>(2));
    EXPECT_EQ(store->visit_count_of(name_hash("Fall.gate")), std::optional<std::int32_t>(2));
    // Visits recorded for the stitch add nothing to the knot around it.
    EXPECT_EQ(store->visit_count_of("Fall"), std::optional<std::int32_t>(0));
    EXPECT_EQ(store->visit_count_of("Fall.gate.inside"), std::nullopt);  // names no container
    EXPECT_EQ(store->visit_count_of("Winter"), std::nullopt);
}

TEST(story, handles_outlive_the_story_as_null) {
    auto story = ink::test::load_story(tiny_story());
    globals store = story->make_globals();
    ASSERT_TRUE(store);
    runner player = story->make_runner(store);
    ASSERT_TRUE(player);
    runner with_own_globals = story->make_runner();  // an empty store is filled first
    EXPECT_TRUE(with_own_globals);
    // The story ends while its handles are still in scope. They turn null, and a copy made
    // afterwards is empty as well.
    story.reset();
    EXPECT_EQ(store.get(), nullptr);
    EXPECT_EQ(player.get(), nullptr);
    runner copy = player;
    EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace ink::runtime

#include "runtime/impl/story_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "runtime/globals_interface.h"
#include "runtime/runner_interface.h"
#include "runtime/story.h"
#include "runtime/story_handle.h"
#include "support/story_fixture.h"

namespace ink::runtime {
namespace {

using ink::story_format::story_writer;
using internal::Command;

// An object that reports its own destruction.
struct tracked {
    explicit tracked(int& destroyed) : destroyed(destroyed) {}
    virtual ~tracked() { ++destroyed; }
    int& destroyed;
};
struct derived_tracked : tracked {
    using tracked::tracked;
};

// A story's block as a story makes it: one count, its own.
struct fake_story {
    handle_block* block = new handle_block{1, true};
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
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(story.block->count, 1);
}

TEST(story_handle, a_gone_story_turns_handles_null) {
    int destroyed = 0;
    auto story = std::make_unique<fake_story>();
    story_handle<tracked> handle(story->block, std::make_unique<tracked>(destroyed));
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
    EXPECT_EQ(story.block->count, 4);
    concrete = {};
    general = {};
    EXPECT_EQ(destroyed, 0);
    back = {};
    EXPECT_EQ(destroyed, 1);
}

story_writer tiny_story() {
    story_writer w;
    w.emit(Command::STR, w.add_string("Hello"));
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    return w;
}

TEST(story, load_file_reads_a_story_from_disk) {
    ink::test::temporary_file on_disk(tiny_story().bytes());
    std::unique_ptr<story> loaded = story::load_file(on_disk.path().c_str());
    auto* impl = dynamic_cast<internal::story_impl*>(loaded.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_STREQ(impl->string_at(0), "Hello");
    EXPECT_THROW(story::load_file("/nonexistent/Fernhollow.bin"), std::runtime_error);
}

TEST(story, handles_outlive_the_story_as_null) {
    auto story = ink::test::load_story(tiny_story());
    globals store = story->make_globals();
    ASSERT_TRUE(store);
    runner player = story->make_runner(store);
    ASSERT_TRUE(player);
    runner with_own_globals = story->make_runner();  // an empty store is filled first
    EXPECT_TRUE(with_own_globals);
    story.reset();
    EXPECT_EQ(store.get(), nullptr);
    EXPECT_EQ(player.get(), nullptr);
    runner copy = player;
    EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace ink::runtime

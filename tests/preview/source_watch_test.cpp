// SourceWatch on real files in a folder of the test's own: what counts as a
// change, and that a change made while the preview compiles is not lost.
#include "preview/source_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using fernhollow::test::temporary_folder;

struct Watched : testing::Test {
    temporary_folder folder{"source-watch"};
    fs::path main = folder.write("main.ink", "Hello.\n");
    fs::path part = folder.write("part.ink", "== knot ==\nThere.\n");
    preview::SourceWatch watch;

    void SetUp() override { watch.watch({main, part}); }
};

TEST_F(Watched, NothingChangedUntilAFileIs) {
    EXPECT_FALSE(watch.changed());
    folder.write("part.ink", "== knot ==\nOver there.\n");
    EXPECT_TRUE(watch.changed());
    watch.mark_seen();
    EXPECT_FALSE(watch.changed());
}

TEST_F(Watched, ANewTimeAloneIsAChange) {
    // Same size, same bytes: only the time says it was saved again.
    fs::last_write_time(main, fs::last_write_time(main) + std::chrono::seconds(2));
    EXPECT_TRUE(watch.changed());
}

TEST_F(Watched, AFileThatGoesOrComesIsAChange) {
    fs::remove(part);
    EXPECT_TRUE(watch.changed());
    watch.mark_seen();
    EXPECT_FALSE(watch.changed()) << "a missing file stays missing";
    folder.write("part.ink", "== knot ==\n");
    EXPECT_TRUE(watch.changed());
}

TEST_F(Watched, AFileStillWatchedKeepsItsStampAcrossANewList) {
    // Saved after the preview marked the files seen but before it watched
    // what the compile read: the next look must still see it.
    watch.mark_seen();
    folder.write("main.ink", "Hello again.\n");
    const fs::path added = folder.write("added.ink", "== more ==\n");
    watch.watch({main, part, added});
    EXPECT_TRUE(watch.changed());

    // A file no longer read is no longer watched.
    watch.watch({part});
    EXPECT_FALSE(watch.changed());
    folder.write("main.ink", "Goodbye.\n");
    EXPECT_FALSE(watch.changed());
}

}  // namespace

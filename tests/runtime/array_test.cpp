// Growable arrays and the fixed-size arrays with pending changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/impl/array.h"
#include "runtime/impl/restorable_array.h"
#include "runtime/impl/value.h"
#include "support/failure.h"

namespace {

using namespace ink::runtime::internal;

// Copies the elements in use, not the spare capacity, so the tests can compare whole arrays at
// once.
template <typename Array>
std::vector<int> contents(const Array& array) {
    return {array.begin(), array.end()};
}

TEST(GrowthTest, CapacitySequences) {
    struct growth_case {
        std::uint32_t capacity;
        std::uint32_t minimum;
        std::uint32_t grown;
    };
    // Half is added in whole numbers: 15 + 7 = 22. For a capacity of 1 that would give 1 again, so
    // the lower limit of 5 is what lets a tiny array grow.
    const growth_case cases[] = {
        {10, 0, 15}, {15, 0, 22}, {22, 0, 33}, {20, 0, 30},  {30, 0, 45},
        {1, 0, 5},   {0, 0, 5},   {3, 0, 5},   {20, 40, 40},  // a minimum above the capacity is taken exactly
        {20, 4, 30},                                          // one at or below it still grows by half
        {2, 3, 5},                                            // never fewer than 5 slots
    };
    for (const auto& c : cases)
        EXPECT_EQ(grown_capacity(c.capacity, c.minimum), c.grown) << c.capacity << " min " << c.minimum;
}

TEST(ManagedArrayTest, PushBackGrowsWhenFullKeepingElements) {
    managed_array<int, 10> array;
    std::vector<std::uint32_t> capacities;
    // The 34th push finds all 33 slots taken and grows to 33 + 16 = 49. Each capacity is recorded
    // once, when it first appears.
    for (int i = 0; i < 34; ++i) {
        array.push_back(i);
        if (capacities.empty() || capacities.back() != array.capacity()) capacities.push_back(array.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{10, 15, 22, 33, 49}));
    for (int i = 0; i < 34; ++i) EXPECT_EQ(array[i], i);

    managed_array<int, 1> tiny;
    tiny.push_back(1);
    tiny.push_back(2);
    EXPECT_EQ(tiny.capacity(), 5u);
    EXPECT_EQ(contents(tiny), (std::vector<int>{1, 2}));
}

TEST(ManagedArrayTest, ExtendResizeAndClear) {
    managed_array<int, 20> array;
    // With an argument, extend takes the new capacity exactly: 40, where growth by half would give
    // 30.
    array.extend(40);
    EXPECT_EQ(array.capacity(), 40u);

    array.resize(3);
    array[0] = 1, array[1] = 2, array[2] = 3;
    // Shrinking moves the size and leaves the slots alone, so growing back within the capacity
    // shows 2 and 3 again. Code that reuses slots must not expect them to be zero.
    array.resize(1);
    array.resize(3);  // slots keep what they held
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3}));
    // 70 is above the capacity of 40 and is taken exactly, where growth by half would stop at 60.
    array.resize(70);
    EXPECT_EQ(array.capacity(), 70u);
    EXPECT_EQ(array[2], 3);
    array.clear();
    EXPECT_EQ(array.size(), 0u);
}

TEST(ManagedArrayTest, InsertAndRemove) {
    managed_array<int, 2> array;
    // insert opens a slot, moves later elements up and returns the slot to be assigned. The array
    // goes from 3 to 1 3, then 1 2 3, then 1 2 3 4.
    array.insert(0) = 3;
    array.insert(0) = 1;
    array.insert(1) = 2;
    array.insert(3) = 4;  // at size: appends, growing from 2 to 5
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(array.capacity(), 5u);
    EXPECT_EQ(failure_of([&] { array.insert(5); }),
              "Array must be dense, cannot insert value at position larger then array.size.");

    // The range is half open: (2, 2) is empty and changes nothing, while (1, 3) takes out indexes
    // 1 and 2 and moves the 4 down to index 1.
    array.remove(2, 2);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3, 4}));
    array.remove(1, 3);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 4}));
    // Two elements are left, so an end of 3 lies past them. Both refused calls must leave the
    // contents as they were.
    EXPECT_EQ(failure_of([&] { array.remove(1, 3); }), "can not delete behind end of array.");
    EXPECT_EQ(failure_of([&] { array.remove(2, 1); }), "can not remove negative range.");
    EXPECT_EQ(contents(array), (std::vector<int>{1, 4}));
}

TEST(ManagedArrayTest, CopyIsDeep) {
    managed_array<int, 3> array;
    array.push_back(7);
    managed_array<int, 3> copy = array;
    copy[0] = 8;
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(copy.size(), 1u);
}

bool on_cache_line(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address) % 64 == 0;
}

// Every way an array gets new storage keeps it on a cache line, for the
// elements of the runtime's stacks (20 bytes) and for small ones.
TEST(ManagedArrayTest, StorageStartsOnACacheLineWhateverReplacesIt) {
    managed_array<value, 20> values;
    EXPECT_TRUE(on_cache_line(values.data()));
    // The 21st push exceeds the 20 slots and moves everything to storage for 30. Element 20, read
    // below, is the one that caused the move.
    for (std::int32_t n = 0; n < 21; ++n) values.push_back(value{n});  // grows once
    EXPECT_EQ(values.capacity(), 30u);
    EXPECT_TRUE(on_cache_line(values.data()));
    EXPECT_EQ(values[20].get_int32(), 20);
    values.resize(100);
    EXPECT_TRUE(on_cache_line(values.data()));
    managed_array<value, 20> copy = values;
    EXPECT_TRUE(on_cache_line(copy.data()));
    managed_array<value, 20> assigned;
    // The source holds 100 elements and the target has 20 slots, so assignment has to replace the
    // target's storage, not just fill it.
    assigned = values;
    EXPECT_TRUE(on_cache_line(assigned.data()));
    EXPECT_EQ(assigned[20].get_int32(), 20);

    // One-byte elements need no alignment of their own, so a pass here shows that the array asks
    // for the cache line itself.
    managed_array<char, 3> bytes;
    EXPECT_TRUE(on_cache_line(bytes.data()));
    bytes.extend();
    EXPECT_TRUE(on_cache_line(bytes.data()));

    // Starts without storage, so resize makes the first allocation. The committed values come
    // first in it, and their first address is the one checked.
    allocated_restorable_array<std::uint64_t> halves(0, ~std::uint64_t{0});
    halves.resize(7);
    EXPECT_TRUE(on_cache_line(&halves.committed(0)));
}

// Fresh slots are zero, as the visit counts and positions expect of a new
// array, including the slots growth adds.
TEST(ManagedArrayTest, FreshSlotsAreValueInitialised) {
    managed_array<int, 3> array;
    array.resize(3);
    EXPECT_EQ(contents(array), (std::vector<int>{0, 0, 0}));
    array[0] = 5;
    // Slots 1 and 2 were zeroed when the array was built, and slots 3 to 39 by the growth. Both
    // groups are covered by the loop.
    array.resize(40);
    EXPECT_EQ(array[0], 5);
    for (std::uint32_t i = 1; i < 40; ++i) EXPECT_EQ(array[i], 0) << i;
}

// Elements that own memory (observer callbacks) are moved over on growth,
// copied deep, and destroyed with the storage; under the sanitizer build a
// lost or doubly freed string fails the test.
TEST(ManagedArrayTest, ElementsOwningMemorySurviveGrowthAndCopy) {
    const std::string long_text(100, 'q');  // too long for the string's own buffer
    managed_array<std::string, 2> array;
    // The number at the end makes each string different, so an element moved to the wrong slot
    // would show.
    for (int i = 0; i < 6; ++i) array.push_back(long_text + std::to_string(i));
    EXPECT_EQ(array.capacity(), 7u);  // 2 -> 5 -> 7
    managed_array<std::string, 2> copy = array;
    copy[5] = "changed";
    EXPECT_EQ(array[5], long_text + "5");
    EXPECT_EQ(array[0], long_text + "0");
    EXPECT_EQ(copy[0], long_text + "0");
}

// An element that counts its live instances and whose default constructor
// fails once `constructions_left` runs out.
struct counted {
    static inline int alive = 0;
    static inline int constructions_left = 0;
    counted() {
        // Compares before decrementing: with 3 left, three constructions succeed and the fourth
        // throws. The throw comes before alive is raised, as no destructor runs for an object
        // whose constructor failed.
        if (constructions_left-- == 0) throw std::runtime_error("no more");
        ++alive;
    }
    // Copies count as live instances but do not use up constructions_left.
    counted(const counted&) { ++alive; }
    counted& operator=(const counted&) = default;
    ~counted() { --alive; }
};

// When an element's constructor throws while the storage is filled, the
// elements already built are destroyed and the storage is given back.
TEST(ManagedArrayTest, FailingElementConstructionLeavesNothingBehind) {
    // Three of the five slots are built and the fourth throws, so a count of 0 means those three
    // were destroyed again.
    counted::constructions_left = 3;
    EXPECT_EQ(failure_of([] { managed_array<counted, 5> array; }), "no more");
    EXPECT_EQ(counted::alive, 0);

    // Exactly enough for the first storage; the counter then stands at 0, and the next default
    // construction throws.
    counted::constructions_left = 5;
    {
        managed_array<counted, 5> array;
        EXPECT_EQ(counted::alive, 5);
        EXPECT_EQ(failure_of([&] { array.extend(); }), "no more");  // the 7 new slots fail at the first
        EXPECT_EQ(counted::alive, 5);                               // the old storage is untouched
        EXPECT_EQ(array.capacity(), 5u);
    }
    EXPECT_EQ(counted::alive, 0);
}

TEST(ManagedRestorableArrayTest, SavePointGuardsInsertRemoveAndRestoreCutsBack) {
    managed_restorable_array<int, 2> array;
    for (int i : {1, 2, 3}) array.push_back(i);
    // Puts the mark at size 3. Indexes 0 to 2 are now protected from insert and remove, while
    // index 3 and above can still change.
    array.save();
    EXPECT_EQ(failure_of([&] { array.insert(2); }), "Cannot insert data before last save point.");
    EXPECT_EQ(failure_of([&] { array.remove(2, 3); }), "Cannot delete data before last save point.");
    array.insert(3) = 4;
    array.push_back(5);
    // Starting at 3 passes the save point check, so the failure comes from the end, 9, lying past
    // the five elements.
    EXPECT_EQ(failure_of([&] { array.remove(3, 9); }), "can not delete behind end of array.");
    array.restore();
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(array.saved_size(), 0u);

    array.save();
    array.push_back(4);
    array.forget();
    // forget kept the 4 and dropped the mark, so the front of the array may be changed again.
    array.remove(0, 1);  // no save point any more
    EXPECT_EQ(contents(array), (std::vector<int>{2, 3, 4}));

    array.restore();  // without a save point the array is cut to 0
    EXPECT_EQ(array.size(), 0u);
}

TEST(ManagedRestorableArrayTest, SecondSaveMovesTheMark) {
    managed_restorable_array<int, 4> array;
    array.push_back(1);
    array.save();
    array.push_back(2);
    // The mark moves from size 1 to size 2, so restore drops the 3 and keeps the 2.
    array.save();
    array.push_back(3);
    array.restore();
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2}));
}

TEST(RestorableArrayTest, PendingChangesAreRestoredOrForgotten) {
    // The arguments are the starting value of each entry, 0, and the null value, -1, which marks
    // an entry with no pending change.
    fixed_restorable_array<int, 6> array(0, -1);
    array.set(1, 4);
    array.save();
    // While saved, set writes to the pending half. get prefers a pending value and otherwise reads
    // the committed one, so entry 0 reads 7 while its committed value is still 0.
    array.set(0, 7);
    EXPECT_EQ(array.get(0), 7);
    EXPECT_EQ(array.committed(0), 0);
    EXPECT_EQ(array.get(1), 4);  // unchanged entries read through
    array.restore();
    EXPECT_EQ(array.get(0), 0);
    EXPECT_FALSE(array.is_saved());

    array.save();
    array.set(0, 7);
    // Moves the 7 into the committed half and puts the null value back in the pending one, leaving
    // the array ready for the next save.
    array.forget();
    EXPECT_EQ(array.committed(0), 7);
    EXPECT_EQ(array.pending(0), -1);
    EXPECT_EQ(array.get(1), 4);
}

TEST(RestorableArrayTest, Failures) {
    fixed_restorable_array<int, 6> array(0, -1);
    const char* null_message = "Can not add a value considered a 'null' to a restorable_array";
    // The null value is refused with or without a save point. Stored as a pending value, it would
    // read as no change at all.
    EXPECT_EQ(failure_of([&] { array.set(0, -1); }), null_message);
    array.save();
    EXPECT_EQ(failure_of([&] { array.set(0, -1); }), null_message);
    EXPECT_EQ(failure_of([&] { array.set(array.size(), 1); }), "Index out of range!");
    EXPECT_EQ(failure_of([&] { array.get(array.size()); }), "Index out of range!");
}

TEST(RestorableArrayTest, AllocatedArrayResizeKeepsBothHalves) {
    const std::uint64_t none = 0, null = ~std::uint64_t{0};
    allocated_restorable_array<std::uint64_t> array(none, null);
    EXPECT_FALSE(array.has_storage());
    // Before the first resize the size is 0, so even index 0 is out of range.
    EXPECT_EQ(failure_of([&] { array.set(0, 5); }), "Index out of range!");

    array.resize(10);
    array.set(2, 20);
    array.save();
    array.set(3, 30);
    // Resized with a save point open: the committed 20 at index 2 and the pending 30 at index 3
    // must both keep their index in the larger storage, and new entries must start with no pending
    // change.
    array.resize(15);
    EXPECT_EQ(array.size(), 15u);
    EXPECT_EQ(array.get(2), 20u);
    EXPECT_EQ(array.get(3), 30u);
    EXPECT_EQ(array.get(14), none);
    EXPECT_EQ(array.pending(14), null);
    // Drops the 30, set after the save, and keeps the 20, set before it.
    array.restore();
    EXPECT_EQ(array.get(3), none);
    EXPECT_EQ(array.get(2), 20u);
}

}  // namespace

namespace {

TEST(RestorableArrayTest, DonePositionRecordHoldsOffsetsAndRoundTrips) {
    const std::uint8_t story[64] = {};
    const address_codec addresses{story, story + sizeof story};
    // All address bits set serves as the null value, because nullptr is an ordinary entry here and
    // could not also mean no change.
    const auto unchanged = reinterpret_cast<const std::uint8_t*>(~std::uintptr_t{0});
    allocated_restorable_array<const std::uint8_t*> done(nullptr, unchanged);
    done.resize(3);
    done.set(0, story + 10);
    done.save();
    done.set(2, story + 20);

    // Called with a null buffer, snap answers the number of bytes needed; the second call fills a
    // buffer of that size.
    std::vector<unsigned char> record(done.snap(nullptr, addresses));
    // Each of the three entries takes 16 bytes, a committed and a pending value of 8 each. With
    // the 13 bytes in front, the record has 61, and the first committed value starts at byte 13.
    ASSERT_EQ(record.size(), 1u + 4u + 8u + 3u * 16u);
    done.snap(record.data(), addresses);
    std::uint64_t first_committed;
    std::memcpy(&first_committed, record.data() + 13, sizeof first_committed);
    EXPECT_EQ(first_committed, 10u);  // an offset, not an address

    allocated_restorable_array<const std::uint8_t*> loaded(nullptr, unchanged);
    // The target starts without storage and takes its size from the record. The save point comes
    // back too, so the restore below can still undo entry 2.
    EXPECT_EQ(loaded.snap_load(record.data(), record.data() + record.size(), addresses), record.size());
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_TRUE(loaded.is_saved());
    EXPECT_EQ(loaded.get(0), story + 10);
    EXPECT_EQ(loaded.get(1), nullptr);
    EXPECT_EQ(loaded.get(2), story + 20);
    loaded.restore();
    EXPECT_EQ(loaded.get(2), nullptr);
}

TEST(RestorableArrayTest, RecordFailures) {
    fixed_restorable_array<int, 6> six(0, -1);
    std::vector<unsigned char> record(six.snap(nullptr, number_codec<int>{}));
    six.snap(record.data(), number_codec<int>{});
    const unsigned char* end = record.data() + record.size();

    // A record of six entries does not fit in four, while the array of eight further down accepts
    // it.
    fixed_restorable_array<int, 4> four(0, -1);
    EXPECT_EQ(failure_of([&] { four.snap_load(record.data(), end, number_codec<int>{}); }),
              "New config does not allow for necessary size used by this snapshot!");
    fixed_restorable_array<int, 6> other_null(0, -2);
    EXPECT_EQ(failure_of([&] { other_null.snap_load(record.data(), end, number_codec<int>{}); }),
              "null value is different to snapshot!");
    EXPECT_EQ(failure_of([&] { six.snap_load(record.data(), end - 1, number_codec<int>{}); }),
              "Snapshot record is truncated");

    fixed_restorable_array<int, 8> eight(0, -1);
    eight.save();
    // A pending change at index 7, beyond the six entries of the record. Loading must clear it and
    // close the save point, so that nothing of the old state shows through.
    eight.set(7, 5);
    eight.snap_load(record.data(), end, number_codec<int>{});  // six elements, not saved
    EXPECT_EQ(eight.pending(7), -1);
    EXPECT_FALSE(eight.is_saved());
}

}  // namespace

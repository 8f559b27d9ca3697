// The evaluation stack and the call stack: frames, threads, temporaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/impl/list_table.h"
#include "runtime/impl/stack.h"
#include "runtime/impl/string_table.h"
#include "support/failure.h"

namespace {

using namespace ink::runtime::internal;

using namespace std::string_view_literals;
constexpr std::uint32_t x = name_hash("x"sv), y = name_hash("y"sv), a = name_hash("a"sv), b = name_hash("b"sv);
constexpr std::uint32_t no_thread = ~std::uint32_t{0};

value number(std::int32_t n) {
    return value{n};
}

// The temporary's number, or -1 when it is not visible.
std::int32_t visible(const value* found) {
    return found ? found->get_int32() : -1;
}

// ---- evaluation stack ----

TEST(EvalStackTest, PopAndTopStepOverNonePeekDoesNot) {
    eval_stack<20> stack;
    stack.push(number(1));
    stack.push(number(2));
    stack.push(value{});
    EXPECT_EQ(stack.peek().type(), value_type::none);
    EXPECT_EQ(stack.top().get_int32(), 2);
    EXPECT_EQ(stack.pop().get_int32(), 2);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_FALSE(stack.empty());
}

TEST(EvalStackTest, ForgetLeavesEmptiedSlotsThatPopsStepOver) {
    eval_stack<20> stack;
    for (std::int32_t n : {1, 2, 3}) stack.push(number(n));
    stack.save();
    stack.pop();
    stack.pop();
    stack.push(number(9));
    stack.forget();
    EXPECT_EQ(stack.pop().get_int32(), 9);
    EXPECT_EQ(stack.peek().type(), value_type::none);  // an emptied slot
    EXPECT_EQ(stack.top().get_int32(), 1);
    EXPECT_EQ(stack.pop().get_int32(), 1);
    EXPECT_TRUE(stack.empty());
}

TEST(EvalStackTest, EmptyStackFailuresAndGrowth) {
    eval_stack<20> stack;
    EXPECT_EQ(failure_of([&] { stack.pop(); }), "Can not pop. No elements to pop!");
    EXPECT_EQ(failure_of([&] { stack.top(); }), "Can not top. No elememnts to show!");
    EXPECT_EQ(failure_of([&] { stack.peek(); }), "Can not top. No elememnts to show!");
    for (std::int32_t n = 0; n < 21; ++n) stack.push(number(n));
    EXPECT_EQ(stack.capacity(), 30u);
    EXPECT_EQ(stack.top().get_int32(), 20);
}

// The step loop's pushes and pops keep the same slots on the same cache
// lines in every run only while both stacks' storage starts on a line, also
// after it has grown.
TEST(EvalStackTest, BothStacksKeepTheirSlotsOnCacheLinesThroughGrowth) {
    auto on_cache_line = [](const void* address) { return reinterpret_cast<std::uintptr_t>(address) % 64 == 0; };
    eval_stack<4> values;
    stack<4> entries;
    for (std::int32_t n = 0; n < 5; ++n) {
        values.push(number(n));
        entries.set(name_hash(std::to_string(n)), number(n));
        EXPECT_TRUE(on_cache_line(&values.slot(0))) << n;
        EXPECT_TRUE(on_cache_line(&entries.slot(0))) << n;
    }
    EXPECT_EQ(values.capacity(), 6u);  // grew once, from 4
    EXPECT_EQ(entries.capacity(), 6u);
    EXPECT_EQ(values.slot(0).get_int32(), 0);
    EXPECT_EQ(visible(entries.find(name_hash("0"))), 0);
}

// ---- temporaries and frames ----

TEST(CallStackTest, TemporariesAreVisibleOnlyInTheirFrame) {
    stack<20> s;
    s.set(x, number(1));
    s.push_frame(value_type::function_frame, 40, evaluation_mode::on);
    EXPECT_EQ(s.find(x), nullptr);                    // the caller's temporary
    EXPECT_EQ(visible(s.find_in_caller(~0u, x)), 1);  // one frame further out
    s.set(x, number(2));
    s.set(y, number(3));
    s.set(x, number(4));  // unsaved: overwrites
    EXPECT_EQ(visible(s.find(x)), 4);
    EXPECT_EQ(visible(s.find_in_caller(0, x)), 4);
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s.has_frame(), frame_type::function);

    frame popped = s.pop_frame();
    EXPECT_EQ(popped.type, frame_type::function);
    EXPECT_EQ(popped.return_offset, 40u);
    EXPECT_EQ(popped.mode, evaluation_mode::on);
    EXPECT_EQ(s.find(y), nullptr);  // gone with its frame
    EXPECT_EQ(visible(s.find(x)), 1);
    EXPECT_EQ(visible(s.find_in_caller(~0u, x)), 1);  // no caller: the current frame
    EXPECT_EQ(s.has_frame(), std::nullopt);
}

// Returning finds the innermost frame the same way whether only plain
// temporaries lie above it, the stack is saved, or a forget left a removed
// entry above it.
TEST(CallStackTest, PoppingAFrameIsTheSameUnderASavePointAndOverRemovedEntries) {
    enum class setup { plain, saved, removed_entry };
    for (setup kind : {setup::plain, setup::saved, setup::removed_entry}) {
        const int which = static_cast<int>(kind);
        stack<20> s;
        s.push_frame(value_type::function_frame, 10, evaluation_mode::off);
        s.set(x, number(1));
        s.push_frame(value_type::tunnel_frame, 52, evaluation_mode::on);
        s.set(y, number(2));
        if (kind == setup::saved) s.save();  // the pop goes below the save point
        if (kind == setup::removed_entry) {
            s.set(a, number(3));
            s.save();
            s.pop();  // a, into the hole
            s.set(b, number(4));
            s.forget();  // a's slot is removed, under b
        }
        EXPECT_EQ(s.has_frame(), frame_type::tunnel) << which;
        const frame popped = s.pop_frame();
        EXPECT_EQ(popped.type, frame_type::tunnel) << which;
        EXPECT_EQ(popped.return_offset, 52u) << which;
        EXPECT_EQ(popped.mode, evaluation_mode::on) << which;
        EXPECT_EQ(s.has_frame(), frame_type::function) << which;
        EXPECT_EQ(visible(s.find(x)), 1) << which;
        EXPECT_EQ(s.find(y), nullptr) << which;
        EXPECT_EQ(s.size(), 2u) << which;
        if (kind == setup::saved) {
            s.restore();
            EXPECT_EQ(s.has_frame(), frame_type::tunnel);
            EXPECT_EQ(visible(s.find(y)), 2);
        }
    }
}

TEST(CallStackTest, SetWhileSavedPushesAndRestoreBringsTheOldValueBack) {
    stack<20> s;
    s.set(x, number(1));
    s.save();
    s.set(x, number(2));
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(visible(s.find(x)), 2);
    s.restore();
    EXPECT_EQ(visible(s.find(x)), 1);
    EXPECT_EQ(s.size(), 1u);
}

TEST(CallStackTest, SetAgainWhileSavedOverwritesWhatTheSaveDoesNotNeed) {
    // A loop in the look-ahead sets its counter many times: the stack must
    // not grow with it, and the value from before the save must survive.
    stack<20> s;
    s.set(x, number(1));
    s.set(y, number(7));
    s.save();
    for (std::int32_t n = 2; n <= 100; ++n) s.set(x, number(n));
    EXPECT_EQ(s.size(), 3u);  // one entry pushed over the saved x
    EXPECT_EQ(visible(s.find(x)), 100);
    EXPECT_TRUE(s.overwritable(s.find(x)));
    EXPECT_FALSE(s.overwritable(s.find(y)));  // set before the save
    s.restore();
    EXPECT_EQ(visible(s.find(x)), 1);
    EXPECT_EQ(visible(s.find(y)), 7);
    EXPECT_EQ(s.size(), 2u);
    EXPECT_TRUE(s.overwritable(s.find(y)));  // no save in effect
}

TEST(CallStackTest, SearchesStepOverRemovedEntriesAndOverwriteBelowThem) {
    stack<20> s;
    s.set(x, number(1));
    s.set(y, number(2));
    s.save();
    s.pop();              // y, into the hole
    s.set(a, number(3));  // pushed above the save point
    s.forget();           // y's slot is now a removed entry
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(visible(s.find(x)), 1);  // found below the removed entry
    EXPECT_EQ(s.find(y), nullptr);
    EXPECT_EQ(s.find(entry::removed_name), nullptr);  // a removed entry is never a match
    s.set(x, number(4));                              // unsaved: overwrites in place
    EXPECT_EQ(visible(s.find(x)), 4);
    EXPECT_EQ(s.size(), 3u);

    // Above a frame the search goes on by the frame rules.
    s.push_frame(value_type::function_frame, 0, evaluation_mode::off);
    s.set(b, number(5));
    EXPECT_EQ(visible(s.find(b)), 5);
    EXPECT_EQ(s.find(x), nullptr);
    EXPECT_EQ(s.find(entry::frame_name), &s.slot(s.top_live() - 1).data);  // a frame entry is a stop
}

TEST(CallStackTest, ThreadCounterFollowsSaveAndRestore) {
    stack<20> s;
    EXPECT_EQ(s.fork_thread(), 0u);
    s.save();
    EXPECT_EQ(s.fork_thread(), 1u);
    s.restore();
    EXPECT_EQ(s.thread_counter(), 1u);
    EXPECT_EQ(s.fork_thread(), 1u);
    s.clear();  // the runner's reset leaves the counter alone
    EXPECT_EQ(s.thread_counter(), 2u);
}

// ---- threads ----

// Starts a thread the way the runner does: a thread frame, then its marker.
std::uint32_t start_thread(basic_stack& s, std::uint32_t return_offset) {
    s.push_frame(value_type::thread_frame, return_offset, evaluation_mode::off);
    return s.fork_thread();
}

// Ends the current thread: its end marker, then the return to its frame.
frame finish_thread(basic_stack& s, std::uint32_t id) {
    s.complete_thread(id);
    return s.pop_frame();
}

TEST(CallStackTest, ThreadDoesNotSeeTheTemporariesOfItsStarter) {
    stack<20> s;
    s.push_frame(value_type::tunnel_frame, 10, evaluation_mode::off);
    s.set(a, number(1));
    start_thread(s, 200);
    EXPECT_EQ(s.find(a), nullptr);
    EXPECT_EQ(s.has_frame(), frame_type::thread);  // an unfinished thread's marker is looked past
}

TEST(CallStackTest, FinishedThreadStaysBehindAJumpMarker) {
    stack<20> s;
    s.push_frame(value_type::function_frame, 10, evaluation_mode::off);
    s.set(a, number(1));
    std::uint32_t id = start_thread(s, 200);
    s.set(b, number(2));

    frame returned = finish_thread(s, id);
    EXPECT_EQ(returned.type, frame_type::thread);
    EXPECT_EQ(returned.return_offset, 200u);
    // function, a, thread frame, start, b, end, jump marker over the last four
    EXPECT_EQ(s.size(), 7u);
    const entry& marker = s.slot(s.top_live());
    EXPECT_EQ(marker.data.type(), value_type::jump_marker);
    EXPECT_EQ(marker.data.get_frame_words().second, 4u);

    EXPECT_EQ(s.has_frame(), frame_type::function);  // steps over all four
    EXPECT_EQ(s.find(b), nullptr);
    EXPECT_EQ(visible(s.find(a)), 1);  // the starter's temporaries are seen again

    frame outer = s.pop_frame();  // jumps from the marker to the function frame
    EXPECT_EQ(outer.type, frame_type::function);
    EXPECT_EQ(outer.return_offset, 10u);
}

// A thread started in a tunnel that a second tunnel, with a thread of its
// own, follows: returning from the inner tunnel leaves a marker over the
// inner thread, and returning from the outer one must step over that marker
// and the outer thread to reach the outer tunnel's frame.
TEST(CallStackTest, ReturningStepsOverTheMarkerOfAnEarlierReturn) {
    stack<20> s;
    s.push_frame(value_type::tunnel_frame, 10, evaluation_mode::off);
    finish_thread(s, start_thread(s, 100));
    s.push_frame(value_type::tunnel_frame, 20, evaluation_mode::off);
    finish_thread(s, start_thread(s, 200));
    EXPECT_EQ(s.has_frame(), frame_type::tunnel);

    const frame inner = s.pop_frame();
    EXPECT_EQ(inner.type, frame_type::tunnel);
    EXPECT_EQ(inner.return_offset, 20u);
    EXPECT_EQ(s.has_frame(), frame_type::tunnel);

    const frame outer = s.pop_frame();
    EXPECT_EQ(outer.type, frame_type::tunnel);
    EXPECT_EQ(outer.return_offset, 10u);
    EXPECT_EQ(s.has_frame(), std::nullopt);
}

// The count of frame entries, which the runner's depth limit reads, follows
// every way a frame comes and goes.
TEST(CallStackTest, FrameCountFollowsPushesReturnsAndChoices) {
    stack<4> s;
    s.push_frame(value_type::tunnel_frame, 10, evaluation_mode::off);
    s.push_frame(value_type::function_frame, 20, evaluation_mode::off);
    EXPECT_EQ(s.frames(), 2u);
    s.pop_frame();
    EXPECT_EQ(s.frames(), 1u);

    finish_thread(s, start_thread(s, 100));  // a finished thread's frame stays until a choice
    EXPECT_EQ(s.frames(), 2u);

    s.save();
    start_thread(s, 200);
    s.push_frame(value_type::function_frame, 30, evaluation_mode::off);
    EXPECT_EQ(s.frames(), 4u);
    s.restore();
    EXPECT_EQ(s.frames(), 2u);

    // Taking the choice of a thread that entered a tunnel: the thread frames
    // go, the tunnels stay.
    const std::uint32_t chosen = start_thread(s, 300);
    s.push_frame(value_type::tunnel_frame, 310, evaluation_mode::off);
    finish_thread(s, chosen);
    EXPECT_EQ(s.frames(), 4u);
    s.collapse_to_thread(chosen);
    EXPECT_EQ(s.frames(), 2u);
    s.drop_removed_entries();
    EXPECT_EQ(s.frames(), 2u);

    // A record holds no count: the loaded stack counts its frames.
    finish_thread(s, start_thread(s, 400));
    string_table strings(10);
    const value_codec values{strings, ""};
    std::vector<unsigned char> record(s.snap(nullptr, values));
    s.snap(record.data(), values);
    stack<4> loaded;
    loaded.snap_load(record.data(), record.data() + record.size(), values);
    EXPECT_EQ(loaded.frames(), 3u);

    s.clear();
    EXPECT_EQ(s.frames(), 0u);
}

TEST(CallStackTest, CollapseKeepsOnlyTheChosenThread) {
    stack<20> s;
    s.push_frame(value_type::tunnel_frame, 10, evaluation_mode::off);
    s.set(a, number(1));
    std::uint32_t first = start_thread(s, 100);
    s.set(x, number(2));
    finish_thread(s, first);
    std::uint32_t second = start_thread(s, 200);
    s.set(y, number(3));
    finish_thread(s, second);

    s.collapse_to_thread(second);
    EXPECT_EQ(s.thread_counter(), 0u);
    EXPECT_EQ(visible(s.find(y)), 3);
    EXPECT_EQ(visible(s.find(a)), 1);
    EXPECT_EQ(s.find(x), nullptr);
    std::string kept;
    for (auto slot = s.top_live(); slot != s.npos; slot = s.live_below(slot)) {
        const entry& e = s.slot(slot);
        kept += e.is_marker() ? "frame " : e.name == y ? "y " : e.name == a ? "a " : "? ";
    }
    EXPECT_EQ(kept, "y a frame ");
    EXPECT_EQ(s.has_frame(), frame_type::tunnel);
}

TEST(CallStackTest, CollapseWithoutThreadRemovesEveryThread) {
    stack<20> s;
    s.set(a, number(1));
    std::uint32_t id = start_thread(s, 100);
    s.set(x, number(2));
    finish_thread(s, id);
    s.collapse_to_thread(no_thread);
    EXPECT_EQ(s.find(x), nullptr);
    EXPECT_EQ(visible(s.find(a)), 1);
    EXPECT_EQ(s.has_frame(), std::nullopt);
}

TEST(CallStackTest, ReturningAcrossAThreadUnderASavePointIsUndoneByRestore) {
    stack<20> s;
    s.push_frame(value_type::function_frame, 10, evaluation_mode::off);
    start_thread(s, 200);
    s.save();
    frame returned = s.pop_frame();  // from the thread's marker: rewrites its skip count
    EXPECT_EQ(returned.type, frame_type::thread);
    EXPECT_EQ(s.has_frame(), frame_type::function);
    s.restore();
    EXPECT_EQ(s.has_frame(), frame_type::thread);  // the marker's count is back to 0
}

// ---- reference parameters ----

TEST(CallStackTest, ReferenceWriteBackStoresTheCalleesValueInTheCaller) {
    stack<20> calls, references;
    calls.set(x, number(5));
    calls.push_frame(value_type::function_frame, 30, evaluation_mode::off);
    references.push_frame(value_type::function_frame, 30, evaluation_mode::off);
    // The callee's parameter r refers to the caller's x.
    const std::uint32_t r = name_hash("r");
    calls.set(r, number(5));
    references.set(r, value{value_pointer{x, -1}});
    calls.set(r, number(7));

    references.fetch_references(calls);
    calls.pop_frame();
    references.store_references(calls);
    references.pop_frame();

    EXPECT_EQ(visible(calls.find(x)), 7);
    EXPECT_EQ(references.top_live(), references.npos);
}

// ---- failures ----

TEST(CallStackTest, Failures) {
    struct failure_case {
        const char* what;
        std::function<void(basic_stack&)> run;
        const char* message;
    };
    const failure_case cases[] = {
        {"pop_frame on an empty stack", [](basic_stack& s) { s.pop_frame(); },
         "Can not pop frame from empty callstack."},
        {"pop_frame over temporaries only",
         [](basic_stack& s) {
             s.set(x, number(1));
             s.pop_frame();
         },
         "Attempting to pop_frame when no frames exist! Stack reset."},
        {"find_in_caller with another ci", [](basic_stack& s) { s.find_in_caller(2, x); },
         "only support ci == -1, for now!"},
        {"collapse to a thread that never ended",
         [](basic_stack& s) {
             s.fork_thread();
             s.collapse_to_thread(0);
         },
         "Ran out of stack while searching for end of thread marker. Did you call complete_thread?"},
        {"frame search ending on a value",
         [](basic_stack& s) {
             s.push(entry{0, number(3)});
             s.has_frame();
         },
         "Unknown frame type detected"},
        {"global reference on the reference stack",
         [](basic_stack& s) {
             s.set(y, value{value_pointer{x, 0}});
             s.fetch_references(s);
         },
         "Global refs should not exists on ref stack!"},
        {"reference with another ci",
         [](basic_stack& s) {
             s.set(y, value{value_pointer{x, 3}});
             s.fetch_references(s);
         },
         "only support ci = -1 for now!"},
        {"save twice",
         [](basic_stack& s) {
             s.save();
             s.save();
         },
         "Collection is already saved. You should never call save twice. Ignoring."},
        {"restore without save", [](basic_stack& s) { s.restore(); },
         "Collection can't be restored because it's not saved. Ignoring."},
        {"forget without save", [](basic_stack& s) { s.forget(); },
         "Can't forget save point because there is none. Ignoring."},
    };
    for (const auto& c : cases) {
        stack<20> s;
        EXPECT_EQ(failure_of([&] { c.run(s); }), c.message) << c.what;
    }
}

// ---- collection ----

TEST(CallStackTest, MarkingKeepsStringsAStackStillHoldsEvenForARestore) {
    string_table strings(100);
    list_table lists;
    char* held = strings.create(2);
    char* kept_for_restore = strings.create(2);
    char* dropped = strings.create(2);
    held[0] = kept_for_restore[0] = dropped[0] = 'a';
    held[1] = kept_for_restore[1] = dropped[1] = '\0';

    stack<20> s;
    eval_stack<20> values;
    s.set(x, value{held, string_origin::allocated});
    values.push(value{kept_for_restore, string_origin::allocated});
    values.save();
    values.pop();

    strings.clear_marks();
    s.mark(strings, lists);
    values.mark(strings, lists);
    strings.collect();
    EXPECT_EQ(strings.size(), 2u);
    (void)dropped;
}

// ---- snapshot record ----

TEST(CallStackTest, RecordRoundTripKeepsStringsThreadsAndTheSavePoint) {
    static const char story_strings[] = "\0hello";
    string_table strings(100);
    const value_codec values{strings, story_strings};
    char* made = strings.duplicate("made");

    stack<20> s;
    s.set(x, value{story_strings + 1, string_origin::story});
    start_thread(s, 50);
    s.save();
    s.set(y, value{made, string_origin::allocated});
    s.set(a, number(9));
    s.pop();

    std::vector<unsigned char> record(s.snap(nullptr, values));
    // two counters, three positions, four slots of 24 bytes (a, popped above the save, is not kept)
    ASSERT_EQ(record.size(), 8u + 12u + 4u * 24u);
    s.snap(record.data(), values);

    stack<2> loaded;  // grows to hold the record
    EXPECT_EQ(loaded.snap_load(record.data(), record.data() + record.size(), values), record.size());
    EXPECT_EQ(loaded.thread_counter(), 1u);
    EXPECT_EQ(loaded.find(a), nullptr);
    ASSERT_NE(loaded.find(y), nullptr);
    EXPECT_EQ(loaded.find(y)->get_string(), made);
    loaded.restore();
    EXPECT_EQ(loaded.find(y), nullptr);
    EXPECT_EQ(loaded.has_frame(), frame_type::thread);
    EXPECT_EQ(loaded.fork_thread(), 1u);
    loaded.collapse_to_thread(no_thread);
    EXPECT_STREQ(loaded.find(x)->get_string(), "hello");
}

TEST(EvalStackTest, RecordRoundTrip) {
    string_table strings(100);
    const value_codec values{strings, ""};
    eval_stack<20> stack;
    stack.push(number(1));
    stack.push(value{2.5f});
    std::vector<unsigned char> record(stack.snap(nullptr, values));
    EXPECT_EQ(record.size(), 12u + 2u * 20u);
    stack.snap(record.data(), values);
    eval_stack<20> loaded;
    loaded.snap_load(record.data(), record.data() + record.size(), values);
    EXPECT_EQ(loaded.pop().get_float(), 2.5f);
    EXPECT_EQ(loaded.pop().get_int32(), 1);
}

}  // namespace

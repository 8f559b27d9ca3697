// The two restorable stacks: save, restore, forget and their holes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/impl/restorable.h"
#include "runtime/impl/restorable_stack.h"
#include "support/failure.h"

namespace ink::runtime::internal {
// In these tests the character 0 is the null element.
template <>
struct null_element<char> {
    static char make() { return '\0'; }
    static bool is(char element) { return element == '\0'; }
};
}  // namespace ink::runtime::internal

namespace {

using namespace ink::runtime::internal;
constexpr std::uint32_t unset = ~std::uint32_t{0};

// A fixed-capacity restorable over its own buffer.
struct char_restorable : restorable<char> {
    char_restorable() : restorable<char>(buffer, sizeof buffer) {}
    char buffer[8] = {};
};

struct char_stack : managed_restorable_stack<char, 10> {
    char_stack() : managed_restorable_stack<char, 10>('\0') {}
};

// The logical stack from the bottom, nulls left out.
std::string contents(const char_restorable& stack) {
    std::string top_down;
    for (auto slot = stack.top_slot(); slot != char_restorable::npos; slot = stack.slot_below(slot))
        if (stack.slot(slot) != '\0') top_down += stack.slot(slot);
    return {top_down.rbegin(), top_down.rend()};
}

std::string contents(const char_stack& stack) {
    return {stack.begin(), stack.end()};
}

struct step {
    char operation;        // S save, R restore, F forget, + push, - pop
    char element;          // pushed, or expected from a pop
    const char* contents;  // logical stack from the bottom afterwards
    std::uint32_t pos, saved_pos, jump_pos, size;
};

template <typename Stack>
void run(Stack& stack, const std::vector<step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const step& s = steps[i];
        switch (s.operation) {
            case 'S':
                stack.save();
                break;
            case 'R':
                stack.restore();
                break;
            case 'F':
                stack.forget();
                break;
            case '+':
                stack.push(s.element);
                break;
            case '-':
                EXPECT_EQ(stack.pop(), s.element) << "step " << i;
                break;
        }
        EXPECT_EQ(contents(stack), s.contents) << "step " << i;
        EXPECT_EQ(stack.pos(), s.pos) << "step " << i;
        EXPECT_EQ(stack.saved_pos(), s.saved_pos) << "step " << i;
        EXPECT_EQ(stack.jump_pos(), s.jump_pos) << "step " << i;
        EXPECT_EQ(stack.size(), s.size) << "step " << i;
    }
}

// a, b, c; save; pop c and b; push x into the hole's top.
const std::vector<step> worked_example = {
    {'+', 'a', "a", 1, unset, unset, 1}, {'+', 'b', "ab", 2, unset, unset, 2}, {'+', 'c', "abc", 3, unset, unset, 3},
    {'S', 0, "abc", 3, 3, 3, 3},         {'-', 'c', "ab", 2, 3, 3, 2},         {'-', 'b', "a", 1, 3, 3, 1},
    {'+', 'x', "ax", 4, 3, 1, 2},
};

const std::vector<step> pop_all_then_restore = {
    {'-', 'x', "a", 3, 3, 1, 1},
    {'-', 'a', "", 0, 3, 1, 0},
    {'R', 0, "abc", 3, unset, unset, 3},
};

TEST(RestorableStackTest, WorkedExampleRestores) {
    char_stack simple;
    run(simple, worked_example);
    run(simple, pop_all_then_restore);
    char_restorable nulling;
    run(nulling, worked_example);
    run(nulling, pop_all_then_restore);
}

TEST(RestorableStackTest, WorkedExampleForgets) {
    // The simple stack moves x down onto the hole.
    char_stack simple;
    run(simple, worked_example);
    run(simple, {
                    {'F', 0, "ax", 2, unset, unset, 2},
                    {'-', 'x', "a", 1, unset, unset, 1},
                    {'+', 'y', "ay", 2, unset, unset, 2},
                });

    // The other leaves x in slot 3 and nulls the hole; pops step over it.
    char_restorable nulling;
    run(nulling, worked_example);
    run(nulling, {
                     {'F', 0, "ax", 4, unset, unset, 4},
                     {'-', 'x', "a", 3, unset, unset, 3},
                     {'-', 'a', "", 0, unset, unset, 0},
                 });
    EXPECT_EQ(nulling.slot(1), '\0');
    EXPECT_EQ(nulling.slot(2), '\0');
}

TEST(RestorableStackTest, PopsAfterForgetStepOverNulls) {
    char_restorable stack;
    run(stack, worked_example);
    stack.forget();
    stack.pop();  // x
    stack.push('y');
    EXPECT_EQ(contents(stack), "ay");
    EXPECT_EQ(stack.pop(), 'y');
    EXPECT_EQ(stack.top(), 'a');
    EXPECT_EQ(stack.pop(), 'a');

    char_restorable only_nulls;
    only_nulls.push('\0');
    only_nulls.push('\0');
    EXPECT_EQ(failure_of([&] { only_nulls.pop(); }), "Can not pop. No elements to pop!");
    EXPECT_EQ(failure_of([&] { only_nulls.top(); }), "Can not top. No elememnts to show!");
    EXPECT_EQ(only_nulls.size(), 2u);
}

TEST(RestorableStackTest, NullsPushedAboveTheHoleNeverUncoverIt) {
    char_restorable stack;
    for (char c : {'a', 'b', 'c'}) stack.push(c);
    stack.save();
    stack.pop();
    stack.pop();
    stack.push('\0');  // lands above the hole [1, 3)
    EXPECT_EQ(stack.top(), 'a');
    EXPECT_EQ(stack.pop(), 'a');
    stack.restore();
    EXPECT_EQ(contents(stack), "abc");
}

TEST(RestorableStackTest, SimpleStackFailures) {
    char_stack stack;
    EXPECT_EQ(failure_of([&] { stack.push('\0'); }), "Can not push a 'null' value onto the stack.");
    EXPECT_EQ(failure_of([&] { stack.pop(); }), "Nothing left to pop!");
    EXPECT_EQ(failure_of([&] { stack.top(); }), "Stack is empty! No top()");
    EXPECT_EQ(failure_of([&] { stack.forget(); }), "Can not forget when the stack has never been saved!");
    EXPECT_EQ(failure_of([&] { stack.restore(); }), "Can not restore() when there is no save!");
    stack.push('a');
    stack.save();
    EXPECT_EQ(failure_of([&] { stack.save(); }), "Can not save stack twice! restore() or forget() first");
    stack.pop();
    stack.push('b');  // hole [0, 1)
    stack.pop();
    EXPECT_EQ(failure_of([&] { stack.pop(); }), "Nothing left to pop!");
    EXPECT_EQ(failure_of([&] { stack.top(); }), "Stack is empty! No top()");
    EXPECT_TRUE(stack.empty());
    stack.restore();
    EXPECT_EQ(stack.top(), 'a');
}

TEST(RestorableStackTest, RestorableFailures) {
    char_restorable stack;
    EXPECT_EQ(failure_of([&] { stack.pop(); }), "Can not pop. No elements to pop!");
    EXPECT_EQ(failure_of([&] { stack.top(); }), "Can not top. No elememnts to show!");
    EXPECT_EQ(failure_of([&] { stack.restore(); }), "Collection can't be restored because it's not saved. Ignoring.");
    EXPECT_EQ(failure_of([&] { stack.forget(); }), "Can't forget save point because there is none. Ignoring.");
    stack.save();
    EXPECT_EQ(failure_of([&] { stack.save(); }),
              "Collection is already saved. You should never call save twice. Ignoring.");
    stack.forget();
    for (int i = 0; i < 8; ++i) stack.push('a');
    EXPECT_EQ(failure_of([&] { stack.push('b'); }), "Restorable run out of memory!");
    EXPECT_EQ(stack.size(), 8u);
}

TEST(RestorableStackTest, IterationFromTheBottomSkipsTheHole) {
    char_stack stack;
    for (char c : {'a', 'b', 'c'}) stack.push(c);
    stack.save();
    for (int i = 0; i < 3; ++i) stack.pop();
    stack.push('x');  // jump_pos 0: iteration starts at the saved position
    stack.push('y');
    EXPECT_EQ(contents(stack), "xy");
    stack.clear();
    EXPECT_FALSE(stack.is_saved());
    EXPECT_EQ(contents(stack), "");
}

TEST(RestorableStackTest, VisitingForCollectionCoversTheHole) {
    char_restorable stack;
    run(stack, worked_example);
    std::string visited;
    stack.for_each_stored([&](char c) { visited += c ? c : '.'; });
    EXPECT_EQ(visited, "abcx");
    stack.pop();
    stack.pop();
    visited.clear();
    stack.for_each_stored([&](char c) { visited += c ? c : '.'; });
    EXPECT_EQ(visited, "abc");  // below the save, everything a restore needs
}

TEST(RestorableStackTest, ManagedStackGrowsWhileSaved) {
    char_stack stack;
    for (int i = 0; i < 10; ++i) stack.push('a' + i);
    stack.save();
    stack.pop();
    for (int i = 0; i < 6; ++i) stack.push('A' + i);
    EXPECT_EQ(stack.capacity(), 22u);
    EXPECT_EQ(contents(stack), "abcdefghiABCDEF");
    stack.restore();
    EXPECT_EQ(contents(stack), "abcdefghij");
}

}  // namespace

namespace {

struct char_codec {
    std::size_t size() const { return 1; }
    void write(record_writer& out, char c) const { out.put(c); }
    char read(record_reader& in) const { return in.get<char>(); }
};

template <typename Stack>
std::vector<unsigned char> record_of(const Stack& stack) {
    std::vector<unsigned char> record(stack.snap(nullptr, char_codec{}));
    EXPECT_EQ(stack.snap(record.data(), char_codec{}), record.size());
    return record;
}

TEST(RestorableStackTest, RecordsRoundTripWithTheHole) {
    char_stack simple;
    char_restorable nulling;
    run(simple, worked_example);
    run(nulling, worked_example);

    std::vector<unsigned char> simple_record = record_of(simple);
    // null, pos 4, saved 3, jump 1, then slots a b c x
    EXPECT_EQ(simple_record.size(), 1u + 12u + 4u);
    char_stack simple_copy;
    EXPECT_EQ(simple_copy.snap_load(simple_record.data(), simple_record.data() + simple_record.size(), char_codec{}),
              simple_record.size());
    run(simple_copy, {{'R', 0, "abc", 3, unset, unset, 3}});

    std::vector<unsigned char> nulling_record = record_of(nulling);
    EXPECT_EQ(nulling_record.size(), 12u + 4u);
    char_restorable nulling_copy;
    nulling_copy.snap_load(nulling_record.data(), nulling_record.data() + nulling_record.size(), char_codec{});
    EXPECT_EQ(contents(nulling_copy), "ax");
    nulling_copy.restore();
    EXPECT_EQ(contents(nulling_copy), "abc");
}

TEST(RestorableStackTest, RecordFailures) {
    char_stack stack;
    stack.push('a');
    std::vector<unsigned char> record = record_of(stack);
    const unsigned char* end = record.data() + record.size();

    struct other_null_stack : managed_restorable_stack<char, 10> {
        other_null_stack() : managed_restorable_stack<char, 10>('-') {}
    } other;
    EXPECT_EQ(failure_of([&] { other.snap_load(record.data(), end, char_codec{}); }),
              "different null value compared to snapshot!");
    EXPECT_EQ(failure_of([&] { stack.snap_load(record.data(), end - 1, char_codec{}); }),
              "Snapshot record is truncated");

    // A hole above the save point could not be walked.
    std::vector<unsigned char> bad(13, 0);
    const std::uint32_t positions[] = {1, 1, 2};  // pos, saved_pos, jump_pos
    std::memcpy(bad.data() + 1, positions, sizeof positions);
    EXPECT_EQ(failure_of([&] { stack.snap_load(bad.data(), bad.data() + bad.size(), char_codec{}); }),
              "Snapshot record holds inconsistent stack positions");
    // Nor a top inside the hole: walking up from it would never reach the top.
    std::vector<unsigned char> in_hole(1 + 12 + 3, 0);
    const std::uint32_t hole_positions[] = {2, 3, 1};  // pos, saved_pos, jump_pos
    std::memcpy(in_hole.data() + 1, hole_positions, sizeof hole_positions);
    EXPECT_EQ(failure_of([&] { stack.snap_load(in_hole.data(), in_hole.data() + in_hole.size(), char_codec{}); }),
              "Snapshot record holds inconsistent stack positions");

    // A fixed-capacity restorable cannot take more than it holds.
    std::vector<unsigned char> big(12 + 9, 'z');
    const std::uint32_t nine[] = {9, unset, unset};  // pos, jump_pos, saved_pos
    std::memcpy(big.data(), nine, sizeof nine);
    char_restorable small;
    EXPECT_EQ(failure_of([&] { small.snap_load(big.data(), big.data() + big.size(), char_codec{}); }),
              "Restorable run out of memory!");
}

}  // namespace

namespace {

// Both stacks against a plain model that copies itself to save, over random
// sequences of pushes, pops, saves, restores and forgets.
template <typename Stack>
void check_against_model(unsigned seed) {
    std::mt19937 random(seed);
    auto stack = std::make_unique<Stack>();
    std::string model;
    std::optional<std::string> saved;
    for (int step = 0; step < 300; ++step) {
        switch (random() % 8) {
            case 0:
                if (!saved) {
                    stack->save();
                    saved = model;
                }
                break;
            case 1:
                if (saved) {
                    stack->restore();
                    model = *saved;
                    saved.reset();
                }
                break;
            case 2:
                if (saved) {
                    stack->forget();
                    saved.reset();
                }
                break;
            case 3:
            case 4:
                if (!model.empty()) {
                    ASSERT_EQ(stack->pop(), model.back()) << "seed " << seed << " step " << step;
                    model.pop_back();
                }
                break;
            default: {
                char c = static_cast<char>('a' + random() % 26);
                stack->push(c);
                model += c;
                break;
            }
        }
        ASSERT_EQ(contents(*stack), model) << "seed " << seed << " step " << step;
        if (!model.empty()) {
            ASSERT_EQ(stack->top(), model.back());
        }
    }
}

// A restorable of one growing stack, so the model test is not bounded by a
// fixed buffer.
struct growing_restorable : char_restorable {
    growing_restorable() { attach(storage.data(), storage.capacity()); }
    void overflow(char*& buffer, std::uint32_t& capacity) override {
        storage.extend();
        buffer = storage.data();
        capacity = storage.capacity();
    }
    managed_array<char, 4> storage;
};

std::string contents(const growing_restorable& stack) {
    return contents(static_cast<const char_restorable&>(stack));
}

TEST(RestorableStackTest, BothStacksBehaveLikeACopyingModel) {
    for (unsigned seed = 0; seed < 200; ++seed) {
        check_against_model<char_stack>(seed);
        check_against_model<growing_restorable>(seed);
    }
}

}  // namespace

namespace {

// The interpreter's shortcuts work on the top of the stack through a window
// (the plain run) or on the stack itself (a step): both must allow exactly
// the same pops and pushes, whatever the save point.
TEST(RestorableStackTest, DirectTopFollowsTheWindowsRules) {
    struct state {
        const char* operations;  // applied in order: S save, + push, - pop
        int holds;               // values a shortcut may take from the top; -1: no window
        bool room;               // whether a shortcut may push
    };
    const state states[] = {
        {"", 0, true},            // empty, unsaved
        {"+++", 3, true},         // unsaved: everything may be taken
        {"++++++++", 8, false},   // full
        {"+++S", 0, true},        // saved: nothing below the save point
        {"+++S++", 2, true},      // only what came after the save
        {"+++S-", -1, false},     // popped below the save point: no window
        {"+++S-+", 1, true},      // pushed again above the hole
        {"+++S+++++", 5, false},  // full above the save point
    };
    for (const state& s : states) {
        char_restorable stack;
        for (const char* op = s.operations; *op != '\0'; ++op) {
            if (*op == 'S') stack.save();
            if (*op == '+') stack.push('x');
            if (*op == '-') stack.pop();
        }
        restorable<char>::window window{};
        const bool opened = stack.open_window(window);
        for (std::uint32_t count = 0; count <= 8; ++count) {
            EXPECT_EQ(stack.holds_unsaved(count), static_cast<int>(count) <= s.holds)
                << s.operations << " count " << count;
            EXPECT_EQ(stack.holds_unsaved(count), opened && window.top - window.floor >= count)
                << s.operations << " count " << count;
        }
        EXPECT_EQ(stack.has_unsaved_room(), s.room) << s.operations;
        EXPECT_EQ(stack.has_unsaved_room(), opened && window.top != window.limit) << s.operations;
        if (s.holds > 0) {
            EXPECT_EQ(&stack.from_top(1), window.top - 1) << s.operations;
        }
    }
}

}  // namespace

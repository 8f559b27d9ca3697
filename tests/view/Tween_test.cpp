/*
 * Exercises keyframe tweens that are built by chaining from, to and during, then moved either by
 * step, in milliseconds, or by seek, to a progress between 0 and 1. Both ways of moving update the
 * progress, the current segment and the value, which the tests read back. Steps accumulate, so
 * table-driven tests build a new tween for each case. Integer tweens round their value and float
 * tweens do not, so the two kinds are checked separately.
 */
#include "view/Tween.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The story view's reveal: the character count rises from 0 to `end`.
Tween<std::int32_t> reveal(std::int32_t end, std::int32_t milliseconds) {
    return Tween<std::int32_t>::from(0).to(end).during(milliseconds);
}

// The story view's choice fade: a hold at 0, then a 200 ms ramp to 1.
Tween<float> choice(std::int32_t index) {
    // Each during sets the length of the segment that ends at the latest keyframe. Index 2 gives a
    // hold from 0 to 300 ms and a ramp from 300 to 500 ms.
    return Tween<float>::from(0.0f).to(0.0f).during(index * 150).to(1.0f).during(200);
}

struct StepCase {
    const char* name;
    std::vector<std::int32_t> steps;
    float progress;
    std::uint16_t segment;
    std::int32_t value;
};

TEST(TweenReveal, StepsLandWhereSinglePrecisionPutsThem) {
    const StepCase cases[] = {
        {"half way: roundf(18.5) goes away from zero", {600}, 0.5f, 0, 19},
        {"a millisecond before the end", {1199}, 1199.0f / 1200.0f, 0, 37},
        {"one millisecond", {1}, 1.0f / 1200.0f, 0, 0},
        {"sixty steps of 10 land at 599 ms", std::vector<std::int32_t>(60, 10), 0.49999985f, 0, 18},
        {"exactly the end", {1200}, 1.0f, 0, 37},
        {"stepping a finished tween", {1200, 17, 17}, 1.0f, 0, 37},
        {"overshooting", {5000}, 1.0f, 0, 37},
    };
    for (const StepCase& c : cases) {
        auto tween = reveal(37, 1200);
        // Small steps gather rounding error. Sixty steps of 10 reach 0.49999985, and 37 times that
        // is just under 18.5, so the value is 18; a single step of 600 reaches exactly 0.5 and
        // gives 19.
        for (const std::int32_t step : c.steps) tween.step(step);
        SCOPED_TRACE(c.name);
        // Compared exactly, not within a tolerance, so a change in the order or precision of the
        // arithmetic shows up here.
        EXPECT_EQ(tween.progress(), c.progress);
        EXPECT_EQ(tween.current_point(), c.segment);
        EXPECT_EQ(tween.value(), c.value);
    }
}

TEST(TweenChoice, HoldThenRamp) {
    struct Case {
        std::int32_t index;
        std::int32_t step;
        float progress;
        std::uint16_t segment;
        float value;
    };
    const Case cases[] = {
        {2, 250, 0.5f, 0, 0.0f},  // still in the 300 ms hold
        {2, 400, 0.8f, 1, 0.5f},  // 100 ms into the ramp
        {2, 500, 1.0f, 1, 1.0f},   {2, 9000, 1.0f, 1, 1.0f},
        {0, 1, 0.005f, 1, 0.005f},  // no hold: the ramp starts at once
        {0, 100, 0.5f, 1, 0.5f},
    };
    for (const Case& c : cases) {
        auto tween = choice(c.index);
        tween.step(c.step);
        SCOPED_TRACE(std::to_string(c.index) + " after " + std::to_string(c.step) + " ms");
        EXPECT_EQ(tween.total(), static_cast<std::uint32_t>(c.index * 150 + 200));
        EXPECT_FLOAT_EQ(tween.progress(), c.progress);
        // This is the index of the segment, not of the nearest keyframe: three keyframes make two
        // segments, so a finished tween stays at 1. At 400 of 500 ms the ramp is (400 - 300) / 200
        // = 0.5 done.
        EXPECT_EQ(tween.current_point(), c.segment);
        EXPECT_FLOAT_EQ(tween.value(), c.value);
    }
}

// At 0 ms the position is not yet past the end of the empty hold, so segment 0 is the current one.
// One millisecond later it is segment 1, as the table above has it.
TEST(TweenChoice, ZeroLengthHoldIsTheSegmentAtTheStart) {
    auto tween = choice(0);
    EXPECT_EQ(tween.seek(0.0f, TweenNotify::no), 0.0f);
    EXPECT_EQ(tween.current_point(), 0);
}

// A keyframe's stacked time is the sum of the durations up to and including its own: 300, then 300
// + 200 = 500. The last keyframe starts no segment, so it adds 0 and its stacked time equals the
// total.
TEST(TweenKeyframes, DuringRestacksEveryKeyframe) {
    const auto tween = choice(2);
    ASSERT_EQ(tween.points().size(), 3u);
    EXPECT_EQ(tween.points()[0].duration, 300u);
    EXPECT_EQ(tween.points()[0].stacked, 300u);
    EXPECT_EQ(tween.points()[1].stacked, 500u);
    EXPECT_EQ(tween.points()[2].duration, 0u);
    EXPECT_EQ(tween.points()[2].stacked, 500u);
    EXPECT_EQ(tween.total(), 500u);
}

TEST(TweenKeyframes, DurationsKeepAllThirtyTwoBits) {
    // A passage of 2000 bytes is revealed over 66667 ms; sixteen bits would
    // keep 1131 ms of it and show the text almost at once.
    auto tween = reveal(2001, 66667);
    EXPECT_EQ(tween.total(), 66667u);
    tween.step(33333);
    // 33333 / 66667 of 2001 is about 1000.49, so near a half that single precision could tip it;
    // hence the tolerance of 1.
    EXPECT_NEAR(tween.value(), 1000, 1);
    EXPECT_EQ(Tween<std::int32_t>::from(0).to(1).during(70000).total(), 70000u);
}

// A duration belongs to the stretch between two keyframes, and from alone makes just one. The
// message is compared as well as the type, so rewording it breaks this test.
TEST(TweenKeyframes, DuringNeedsTwoKeyframes) {
    auto tween = Tween<float>::from(1.0f);
    try {
        tween.during(100);
        FAIL() << "during on one keyframe";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid vector subscript");
    }
}

TEST(TweenKeyframes, FromStandsAtItsValue) {
    const auto tween = Tween<std::int32_t>::from(7);
    EXPECT_EQ(tween.value(), 7);
    EXPECT_EQ(tween.progress(), 0.0f);
    EXPECT_EQ(tween.total(), 0u);
}

TEST(TweenZeroTotal, StepOfZeroRestartsAndAnyOtherStepEnds) {
    auto tween = Tween<std::int32_t>::from(3).to(9).during(0);
    // 17 / 0 is infinity in floating point, which is clamped to a progress of 1.
    tween.step(17);
    EXPECT_EQ(tween.progress(), 1.0f);
    EXPECT_EQ(tween.value(), 9);
    tween.step(0);  // 0 / 0 is not a number, which seeks to the start
    EXPECT_EQ(tween.progress(), 0.0f);
    EXPECT_EQ(tween.value(), 9);  // the only segment has no duration: complete
}

TEST(TweenSeek, ClampsIntoTheUnitRange) {
    const struct {
        float requested;
        float progress;
        std::int32_t value;
    } cases[] = {
        {1.5f, 1.0f, 37},
        {-0.25f, 0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
        {std::numeric_limits<float>::infinity(), 1.0f, 37},
        {0.25f, 0.25f, 9},  // 300 ms: roundf(9.25)
    };
    for (const auto& c : cases) {
        auto tween = reveal(37, 1200);
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(tween.seek(c.requested, TweenNotify::no), c.value);
        EXPECT_EQ(tween.progress(), c.progress);
    }
}

TEST(TweenEasing, LinearRoundsHalvesAwayFromZero) {
    // 18.5 goes to 19 and -18.5 to -19. Rounding halves to even would give 18 and -18, and 10 for
    // the 10.5 below.
    EXPECT_EQ(linear(0.5f, 0, 37), 19);
    EXPECT_EQ(linear(0.5f, 0, -37), -19);
    EXPECT_EQ(linear(0.5f, 10, 11), 11);  // 10.5
    EXPECT_EQ(linear(0.25f, 4, 0), 3);
    EXPECT_EQ(linear(0.0f, 5, 5), 5);
    EXPECT_FLOAT_EQ(linear(0.25f, 2.0f, 4.0f), 2.5f);
    EXPECT_FLOAT_EQ(linear(1.0f, -1.0f, 1.0f), 1.0f);
}

TEST(TweenNotifications, StepAndSeekCallbacksRunAndLeaveWhenTheyAsk) {
    auto tween = reveal(10, 100);
    std::vector<std::int32_t> seen_by_step;
    int seeks = 0;
    int one_shot_calls = 0;
    tween.on_step([&](Tween<std::int32_t>&, std::int32_t value) {
        seen_by_step.push_back(value);
        return false;
    });
    // A callback's answer says whether it is finished: false keeps it registered and true removes
    // it. This one answers true on its second call, so the third step no longer reaches it.
    tween.on_step([&](Tween<std::int32_t>&, std::int32_t) { return ++one_shot_calls == 2; });
    tween.on_seek([&](Tween<std::int32_t>& self, std::int32_t value) {
        // The tween has already moved when its callbacks run, so reading it from inside one gives
        // the new value.
        EXPECT_EQ(self.value(), value);
        ++seeks;
        return false;
    });
    tween.step(50);
    tween.step(20);
    tween.step(10);
    tween.seek(0.0f, TweenNotify::no);  // steps and quiet seeks do not call seek callbacks
    EXPECT_EQ(seeks, 0);
    tween.seek(1.0f, TweenNotify::yes);
    EXPECT_EQ(seeks, 1);
    // The steps reach 50, 70 and 80 of 100 ms, hence 5, 7 and 8. Neither seek added an entry, so
    // seeking does not run step callbacks.
    EXPECT_EQ(seen_by_step, (std::vector<std::int32_t>{5, 7, 8}));
    EXPECT_EQ(one_shot_calls, 2);  // removed after answering true on the second step
}

}  // namespace

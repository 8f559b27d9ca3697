#pragma once
// Keyframe animation of one number, stepped in whole milliseconds.
//
// A tween is a list of keyframes; segment k runs from keyframe k to keyframe
// k + 1 over keyframe k's duration and is shaped by keyframe k's easing. The
// last keyframe's duration is 0. Each keyframe also stores `stacked`, the end
// time of its segment counted from the tween's start (the running sum of the
// durations up to and including its own), so the last two keyframes' stacked
// times equal `total`.
//
// The tween's position is `progress`, the elapsed fraction of `total` in
// [0, 1], kept in single precision: many small steps may therefore land a
// millisecond short of one step of the same length. Every seek and step
// rewrites `value`. A tween never stops by itself; completion is `progress`
// reaching 1, and further steps rewrite the same end value.
//
// Durations are 32-bit milliseconds, so a long passage (its reveal lasts a
// thirtieth of a second per character) keeps its full duration.
//
// Callbacks receive the tween and its value and answer true to be removed
// from their list after the pass; they must not register further callbacks.
// Nothing here allocates during a seek or a step.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

// Straight-line easing: `t` is the fraction of the segment, 0 to 1.
// The difference is taken in 32-bit wrap-around arithmetic; the result is
// rounded half away from zero.
inline std::int32_t linear(float t, std::int32_t from, std::int32_t to) {
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
    return static_cast<std::int32_t>(std::roundf(static_cast<float>(difference) * t + static_cast<float>(from)));
}

inline float linear(float t, float from, float to) {
    return (to - from) * t + from;
}

template <typename T>
struct TweenPoint {
    T value{};                             // the keyframe's value
    std::uint32_t duration = 0;            // ms from this keyframe to the next; 0 for the last
    std::function<T(float, T, T)> easing;  // shapes the segment starting here
    std::uint32_t stacked = 0;             // ms from the tween's start to this segment's end
};

// Whether a seek tells its seek callbacks.
enum class TweenNotify { no, yes };

template <typename T>
class Tween {
public:
    using Callback = std::function<bool(Tween&, T)>;

    // A tween standing at `start`, with no segments yet.
    static Tween from(T start) {
        Tween tween;
        tween.points_.push_back(keyframe(start));
        tween.value_ = start;
        return tween;
    }

    // Appends a keyframe; its segment gets a duration from `during`.
    Tween& to(T target) {
        points_.push_back(keyframe(target));
        return *this;
    }

    // Sets the duration (ms) of the segment that ends at the last keyframe.
    Tween& during(std::int32_t milliseconds) {
        if (points_.size() < 2) throw std::out_of_range(subscript_error);
        points_[points_.size() - 2].duration = static_cast<std::uint32_t>(milliseconds);
        restack();
        return *this;
    }

    // Jumps to `progress` (clamped to [0, 1]; NaN becomes 0); returns the value.
    T seek(float to_progress, TweenNotify notify) {
        if (to_progress > 1.0f) to_progress = 1.0f;
        if (!(to_progress > 0.0f)) to_progress = 0.0f;
        progress_ = to_progress;
        current_point_ = static_cast<std::uint16_t>(point_at(to_progress));
        value_ = interpolate(to_progress, current_point_);
        if (notify == TweenNotify::yes) dispatch(seek_callbacks_);
        return value_;
    }

    // Advances by `milliseconds`. On a tween of total 0 any positive step ends
    // it (the quotient is infinite) and a step of 0 puts it at its start (NaN).
    void step(std::int32_t milliseconds) {
        const float fraction = static_cast<float>(milliseconds) / static_cast<float>(total_);
        seek(progress_ + fraction * static_cast<float>(direction_), TweenNotify::no);
        dispatch(step_callbacks_);
    }

    void on_step(Callback callback) { step_callbacks_.push_back(std::move(callback)); }
    void on_seek(Callback callback) { seek_callbacks_.push_back(std::move(callback)); }

    float progress() const { return progress_; }
    T value() const { return value_; }
    std::uint32_t total() const { return total_; }
    std::uint16_t current_point() const { return current_point_; }
    const std::vector<TweenPoint<T>>& points() const { return points_; }

private:
    // What a missing keyframe reports, as a vector subscript out of range.
    static constexpr const char* subscript_error = "invalid vector subscript";

    static TweenPoint<T> keyframe(T value) {
        TweenPoint<T> point;
        point.value = value;
        point.easing = [](float t, T from, T to) { return linear(t, from, to); };
        return point;
    }

    const TweenPoint<T>& point(std::size_t index) const {
        if (index >= points_.size()) throw std::out_of_range(subscript_error);
        return points_[index];
    }

    void restack() {
        std::uint32_t running = 0;
        for (auto& keyframe : points_) {
            running += keyframe.duration;
            keyframe.stacked = running;
        }
        total_ = running;
    }

    // The first keyframe whose segment ends at or after the time of `at`.
    std::size_t point_at(float at) const {
        const auto time = whole_milliseconds(at * static_cast<float>(total_));
        std::size_t index = 0;
        while (time > point(index).stacked) ++index;
        return index;
    }

    T interpolate(float at, std::size_t index) const {
        const TweenPoint<T>& segment = point(index);
        const float duration = static_cast<float>(segment.duration);
        const auto elapsed =
            whole_milliseconds(duration - (static_cast<float>(segment.stacked) - static_cast<float>(total_) * at));
        float fraction = 1.0f;  // a segment of no duration is complete
        if (segment.duration != 0) fraction = std::min(static_cast<float>(elapsed) / duration, 1.0f);
        return segment.easing(fraction, segment.value, point(index + 1).value);
    }

    // Truncates toward zero and wraps into 32 unsigned bits.
    static std::uint32_t whole_milliseconds(float milliseconds) {
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(milliseconds));
    }

    void dispatch(std::vector<Callback>& callbacks) {
        std::erase_if(callbacks, [this](Callback& callback) { return callback(*this, value_); });
    }

    std::uint32_t total_ = 0;          // ms, the sum of the keyframe durations
    std::uint16_t current_point_ = 0;  // segment the last seek or step landed in
    float progress_ = 0.0f;            // elapsed fraction of total_, 0 to 1
    std::vector<TweenPoint<T>> points_;
    T value_{};
    std::vector<Callback> step_callbacks_;
    std::vector<Callback> seek_callbacks_;
    std::int8_t direction_ = 1;  // sign applied to every step
};

// One frame's work on the tweens: a step of 17 ms (a 60 Hz frame rounded to
// whole milliseconds).
#include "view/Tween.h"

#include <cstdint>

#include <benchmark/benchmark.h>

namespace {

template <typename T>
void step_until_done(benchmark::State& state, Tween<T> tween) {
    for (auto _ : state) {
        tween.step(17);
        benchmark::DoNotOptimize(tween.value());
        if (tween.progress() >= 1.0f) tween.seek(0.0f, TweenNotify::no);  // once per run of the tween
    }
}

void BM_RevealStep(benchmark::State& state) {
    // 300 characters at 30 per second.
    step_until_done(state, Tween<std::int32_t>::from(0).to(301).during(10000));
}
BENCHMARK(BM_RevealStep);

void BM_ChoiceStep(benchmark::State& state) {
    // The third choice: a hold of 300 ms, then a 200 ms ramp.
    step_until_done(state, Tween<float>::from(0.0f).to(0.0f).during(300).to(1.0f).during(200));
}
BENCHMARK(BM_ChoiceStep);

}  // namespace

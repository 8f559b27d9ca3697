// Typesetting cost with the player's real font metrics and dictionary.
//
// The player typesets a whole passage inside one frame, so a paragraph of
// ordinary length must cost a small fraction of a millisecond (600 words:
// under 200 us, also where the paragraph has to be broken a second time).
// A typesetter remembers the break points of the words it has seen: the
// plain cases measure a typesetter that has set the text before, as the
// player's has after a few passages; the "fresh" case a new typesetter, which
// finds every word's break points for the first time. The break
// search compares every candidate with every active node: its cost grows
// with the paragraph's length times the number of active nodes, which grows
// with the line width (more breaks stay reachable from each node).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "raylib.h"
#include "tools/font_glyphs.h"
#include "typeset/HyphenDictionary.h"
#include "typeset/LineBreaker.h"
#include "typeset/Typesetter.h"

namespace {

const typeset::Typesetter& player_typesetter() {
    static const auto glyphs = std::make_shared<const fernhollow::tools::font_glyphs>(FERNHOLLOW_FONT_FILE);
    static const typeset::Typesetter typesetter(std::shared_ptr<const Font>(glyphs, &glyphs->font()),
                                                typeset::load_hyphen_dictionary(FERNHOLLOW_HYPHEN_DICTIONARY));
    return typesetter;
}

const std::string prose =
    "The lantern swung from the lowest bough of the oak, and its light fell in uneven "
    "circles on the moss. Nobody in Fernhollow remembered who had hung it there, though "
    "everyone agreed it had always been lit by nightfall. Marta counted the coins twice "
    "before she believed them: forty-two silver pieces, three of them stamped with a "
    "crown she did not recognise. Extraordinary circumstances demand unconventional "
    "preparations; nevertheless, the apothecary's apprentice hesitated, weighing "
    "responsibility against curiosity. Up the hill, past the mill, through the gate and "
    "over the stile, you will come to the house with the green door. ";

// The first `count` words of the prose, repeated as often as needed.
std::string words(std::int64_t count) {
    std::istringstream source(prose);
    std::string text;
    std::string word;
    for (std::int64_t i = 0; i < count; ++i) {
        if (!(source >> word)) {
            source = std::istringstream(prose);
            source >> word;
        }
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

void BM_Typeset(benchmark::State& state) {
    const auto& typesetter = player_typesetter();
    const std::string text = words(state.range(0));
    std::size_t lines = 0;
    for (auto _ : state) {
        auto layout = typesetter.typeset(text, 400.0f, 14.0f);
        lines = layout.lines.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Typeset)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(60)
    ->Arg(600)
    ->RangeMultiplier(2)
    ->Range(16, 2048)
    ->Complexity();

void BM_TypesetWithoutDictionary(benchmark::State& state) {
    const auto& hyphenating = player_typesetter();
    const typeset::Typesetter typesetter(hyphenating.font(), {});
    const std::string text = words(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(typesetter.typeset(text, 400.0f, 14.0f));
}
BENCHMARK(BM_TypesetWithoutDictionary)->Unit(benchmark::kMicrosecond)->Arg(60)->Arg(600);

void BM_TypesetFreshTypesetter(benchmark::State& state) {
    const auto& player = player_typesetter();
    const std::string text = words(state.range(0));
    for (auto _ : state) {
        const typeset::Typesetter typesetter(player.font(), player.dictionary());
        benchmark::DoNotOptimize(typesetter.typeset(text, 400.0f, 14.0f));
    }
}
BENCHMARK(BM_TypesetFreshTypesetter)->Unit(benchmark::kMicrosecond)->Arg(60)->Arg(600);

// Paragraphs of 600 words that the search within the glue's limits cannot
// finish, so that each is broken a second time, whole.
const std::string compounds =
    "The well-known, state-of-the-art, water-powered mill was run by the miller's mother-in-law, a "
    "sharp-tongued, kind-hearted, seventy-three-year-old woman whose twenty-first-century neighbours would "
    "have called her a self-employed, hands-on, no-nonsense entrepreneur; in Fernhollow they called her Gran. ";

std::string repeated(const std::string& source, std::int64_t count) {
    std::istringstream words_in(source);
    std::string text;
    std::string word;
    for (std::int64_t i = 0; i < count; ++i) {
        if (!(words_in >> word)) {
            words_in = std::istringstream(source);
            words_in >> word;
        }
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

struct WorstCase {
    const char* name;
    std::string text;
    float width;
};

const std::vector<WorstCase>& worst_cases() {
    static const std::vector<WorstCase> cases = [] {
        std::string early_wide_word = words(600);
        early_wide_word.insert(early_wide_word.find(' ', 40), " " + std::string(60, 'w'));
        return std::vector<WorstCase>{
            {"prose at width 200", words(600), 200.0f},
            {"compounds at width 400", repeated(compounds, 600), 400.0f},
            {"prose with a word wider than the line", early_wide_word, 400.0f},
        };
    }();
    return cases;
}

void BM_TypesetWorstCase(benchmark::State& state) {
    const auto& typesetter = player_typesetter();
    const WorstCase& worst = worst_cases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(worst.name);
    std::size_t lines = 0;
    for (auto _ : state) {
        auto layout = typesetter.typeset(worst.text, worst.width, 14.0f);
        lines = layout.lines.size();
        benchmark::DoNotOptimize(layout);
    }
    // Whether the search within the glue's limits alone would have finished.
    const auto layout = typesetter.typeset(worst.text, worst.width, 14.0f);
    std::vector<typeset::RunningTotal> totals;
    for (std::size_t i = 0; i < layout.fragments.size(); ++i) {
        const bool starts_word = i == 0 || !layout.fragments[i - 1].hyphenated;
        typeset::RunningTotal total{layout.fragments[i].width, 0};
        if (i > 0)
            total = {totals.back().width + layout.fragments[i].width, totals.back().word_index + (starts_word ? 1 : 0)};
        totals.push_back(total);
    }
    typeset::LineBreaker breaker(
        layout.fragments, totals,
        typeset::LineMetrics::for_font_size(worst.width, 14.0f, typesetter.hyphen_width(14.0f)));
    breaker.process_word(0, static_cast<std::int32_t>(layout.fragments.size()) - 1);
    state.counters["broken again"] = breaker.rest_fits() ? 0.0 : 1.0;
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TypesetWorstCase)->Unit(benchmark::kMicrosecond)->DenseRange(0, 2);

// The break search alone over the fragments of 600 words, at several line
// widths; counts the active nodes each candidate is compared with.
void BM_BreakSearch(benchmark::State& state) {
    const float width = static_cast<float>(state.range(0));
    const auto layout = player_typesetter().typeset(words(600), width, 14.0f);
    std::vector<typeset::RunningTotal> totals;
    std::vector<std::pair<std::int32_t, std::int32_t>> word_ranges;
    for (std::size_t i = 0; i < layout.fragments.size(); ++i) {
        const bool starts_word = i == 0 || !layout.fragments[i - 1].hyphenated;
        typeset::RunningTotal total{layout.fragments[i].width, 0};
        if (i > 0)
            total = {totals.back().width + layout.fragments[i].width, totals.back().word_index + (starts_word ? 1 : 0)};
        totals.push_back(total);
        if (starts_word) word_ranges.emplace_back(static_cast<std::int32_t>(i), static_cast<std::int32_t>(i));
        word_ranges.back().second = static_cast<std::int32_t>(i);
    }
    const float hyphen_width = player_typesetter().hyphen_width(14.0f);
    const auto metrics = typeset::LineMetrics::for_font_size(width, 14.0f, hyphen_width);
    double active_sum = 0.0;
    for (auto _ : state) {
        typeset::LineBreaker breaker(layout.fragments, totals, metrics);
        active_sum = 0.0;
        for (const auto& [first, last] : word_ranges) {
            active_sum += static_cast<double>(breaker.active_count());
            breaker.process_word(first, last);
        }
        benchmark::DoNotOptimize(breaker.finish());
    }
    state.counters["active nodes per word"] = active_sum / static_cast<double>(word_ranges.size());
    state.counters["fragments"] = static_cast<double>(layout.fragments.size());
}
BENCHMARK(BM_BreakSearch)->Unit(benchmark::kMicrosecond)->Arg(200)->Arg(400)->Arg(800)->Arg(1600);

}  // namespace

// Typesetting cost with the player's real font metrics and dictionary.
//
// The player typesets a whole passage inside one frame, so a paragraph of
// ordinary length must cost a small fraction of a millisecond. The break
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
#include "typeset/HyphenDictionary.h"
#include "typeset/LineBreaker.h"
#include "typeset/Typesetter.h"

namespace {

constexpr int base_size = 32; // the player's font size for glyph generation

// Glyph data for the codepoints 32..126 from the TrueType file (no window
// needed), released with the font.
struct LoadedFont {
    Font font{};
    LoadedFont() {
        std::ifstream file(FERNHOLLOW_FONT_FILE, std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
        font.baseSize = base_size;
        font.glyphs = LoadFontData(bytes.data(), static_cast<int>(bytes.size()), base_size, nullptr,
                                   95, FONT_DEFAULT, &font.glyphCount);
    }
    LoadedFont(const LoadedFont&) = delete;
    LoadedFont& operator=(const LoadedFont&) = delete;
    ~LoadedFont() { UnloadFontData(font.glyphs, font.glyphCount); }
};

const typeset::Typesetter& player_typesetter() {
    static const auto font = std::make_shared<LoadedFont>();
    static const typeset::Typesetter typesetter(std::shared_ptr<const Font>(font, &font->font),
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
BENCHMARK(BM_Typeset)->Unit(benchmark::kMicrosecond)->Arg(60)->Arg(600)->RangeMultiplier(2)->Range(16, 2048)
    ->Complexity();

void BM_TypesetWithoutDictionary(benchmark::State& state) {
    const auto& hyphenating = player_typesetter();
    const typeset::Typesetter typesetter(hyphenating.font(), {});
    const std::string text = words(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(typesetter.typeset(text, 400.0f, 14.0f));
}
BENCHMARK(BM_TypesetWithoutDictionary)->Unit(benchmark::kMicrosecond)->Arg(60)->Arg(600);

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
        if (i > 0) total = {totals.back().width + layout.fragments[i].width,
                            totals.back().word_index + (starts_word ? 1 : 0)};
        totals.push_back(total);
        if (starts_word) word_ranges.emplace_back(static_cast<std::int32_t>(i), static_cast<std::int32_t>(i));
        word_ranges.back().second = static_cast<std::int32_t>(i);
    }
    const Font& font = *player_typesetter().font();
    const float hyphen_width =
        font.glyphCount > 0 ? static_cast<float>(font.glyphs[GetGlyphIndex(font, '-')].advanceX) * 14.0f / base_size : 0.0f;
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

} // namespace

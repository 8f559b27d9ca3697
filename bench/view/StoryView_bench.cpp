// StoryView::advance on a passage of about ten lines with three choices:
// every line pulled from the runner and typeset with the real font and
// dictionary, the reveal counted, the choices typeset with their tweens.
//
// The passage comes from the staged Fernhollow story when the build has made
// one: the passage with three choices whose line count is nearest ten among
// the first passages reached by choosing. Otherwise it is a writer-made
// passage of ten lines of prose with three choices.
#include "view/StoryView.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "runtime/story.h"
#include "support/view_story.h"
#include "tools/font_glyphs.h"

namespace {

// The real font's advances; no window is needed to measure with it.
std::shared_ptr<const Font> real_font() {
    static const auto glyphs = std::make_shared<const fernhollow::tools::font_glyphs>(FERNHOLLOW_FONT_FILE);
    return std::shared_ptr<const Font>(glyphs, &glyphs->font());
}

std::unique_ptr<ink::runtime::story> writer_story() {
    const std::vector<std::string> lines = view_test::ten_line_passage();
    const std::vector<view_test::Passage> passages{{lines,
                                                    {{"Climb the outside stair to the lit window", 0},
                                                     {"Knock at the mill door", 0},
                                                     {"Go back up the lane", 0}}}};
    return std::make_unique<ink::runtime::internal::story_impl>(view_test::story_bytes(passages));
}

// Choices leading from the start to a passage, and that passage's shape.
struct Route {
    std::vector<std::uint32_t> choices;
    std::size_t lines = 0;
    std::uint32_t offered = 0;
};

// Plays the story from the start along `choices`; the shape of the passage reached.
Route play(ink::runtime::story& story, const std::vector<std::uint32_t>& choices) {
    StoryView view(story, real_font(), FERNHOLLOW_HYPHEN_DICTIONARY, 400.0f, 14.0f);
    for (std::uint32_t choice : choices) {
        view.runner().choose(choice);
        view.advance();
    }
    std::size_t lines = 0;  // as drawn in the 400-wide column
    for (const Paragraph& paragraph : view.paragraphs()) {
        if (!paragraph.layout.fragments.empty()) lines += paragraph.layout.drawn_line_count();
    }
    // At an ending the one choice is the view's "Begin again", not the story's.
    const std::size_t offered = view.ended() ? 0 : view.choices().size();
    return Route{choices, lines, static_cast<std::uint32_t>(offered)};
}

// Breadth first over the story's first passages: the one reached by a
// choice that has three choices and is nearest ten drawn lines long.
Route find_route(ink::runtime::story& story) {
    std::vector<Route> queue{play(story, {})};
    Route best;
    for (std::size_t next = 0; next < queue.size() && next < 60; ++next) {
        const Route route = queue[next];
        const auto distance = [](const Route& r) { return r.lines > 10 ? r.lines - 10 : 10 - r.lines; };
        const bool candidate = route.offered == 3 && !route.choices.empty();
        if (candidate && (best.offered != 3 || distance(route) < distance(best))) best = route;
        for (std::uint32_t choice = 0; choice < route.offered; ++choice) {
            std::vector<std::uint32_t> longer = route.choices;
            longer.push_back(choice);
            queue.push_back(play(story, longer));
        }
    }
    return best;
}

void BM_AdvanceOnATenLinePassage(benchmark::State& state) {
    const std::filesystem::path staged = FERNHOLLOW_STORY_FILE;
    const bool real = std::filesystem::exists(staged);
    std::unique_ptr<ink::runtime::story> story = real ? ink::runtime::story::load_file(staged.c_str()) : writer_story();
    // The writer's passage is the first one and leads back to itself.
    const Route route = real ? find_route(*story) : Route{{0}, 10, 3};
    if (route.choices.empty() || route.offered != 3) {
        state.SkipWithError("no passage with three choices");
        return;
    }
    std::unique_ptr<StoryView> view;
    for (auto _ : state) {
        state.PauseTiming();
        view = std::make_unique<StoryView>(*story, real_font(), FERNHOLLOW_HYPHEN_DICTIONARY, 400.0f, 14.0f);
        for (std::size_t i = 0; i + 1 < route.choices.size(); ++i) {
            view->runner().choose(route.choices[i]);
            view->advance();
        }
        view->runner().choose(route.choices.back());
        state.ResumeTiming();
        view->advance();
        benchmark::DoNotOptimize(view->choices().size());
    }
    state.counters["lines"] = static_cast<double>(route.lines);
    state.counters["paragraphs"] = static_cast<double>(view ? view->paragraphs().size() : 0);
    state.counters["choices"] = static_cast<double>(view ? view->choices().size() : 0);
    state.SetLabel(real ? "staged Fernhollow story" : "writer-made passage");
}
// Each iteration first replays the route untimed: a fixed count keeps the run short.
BENCHMARK(BM_AdvanceOnATenLinePassage)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

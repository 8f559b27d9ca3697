// The player on a real window (run it under Xvfb, e.g. through
// tests/e2e/with_xvfb.sh): the CPU time of one frame with a full passage and
// its choices on screen, the time from start-up to the first frame shown,
// and the peak memory of a play through the story (run that one alone, with
// --benchmark_filter=PlayThrough: the figure is the whole process's peak).
//
// It runs from a staged tree: the build's stage when it holds the story,
// otherwise a copy of it under the temporary folder with a writer-made story
// of one ten-line passage and three choices (one leading to an ending).
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "app/frame.h"
#include "app/player.h"
#include "support/view_story.h"

namespace {

namespace fs = std::filesystem;

void write_stand_in_story(const fs::path& assets) {
    const std::vector<std::string> lines = view_test::ten_line_passage();
    const std::vector<view_test::Passage> passages{
        {lines, {{"Climb the outside stair to the lit window", 0}, {"Knock at the mill door", 0}, {"Go home", 1}}},
        {{"You walk home the long way round."}, {}}};
    const std::vector<std::uint8_t> bytes = view_test::story_bytes(passages);
    fs::create_directories(assets / "ink");
    std::ofstream out(assets / "ink/Fernhollow.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A stand-in staged tree, removed when the program ends.
struct TemporaryStage {
    fs::path path;
    ~TemporaryStage() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Moves into a staged tree with a story, once; answers which story it plays.
const char* enter_stage() {
    static TemporaryStage temporary;
    static const char* story = [] {
        const fs::path stage = FERNHOLLOW_STAGE_DIR;
        if (fs::exists(stage / "assets/ink/Fernhollow.bin")) {
            fs::current_path(stage);
            return "staged Fernhollow story";
        }
        const fs::path copy = fs::temp_directory_path() / ("fernhollow_bench_" + std::to_string(getpid()));
        temporary.path = copy;
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy(stage / "assets", copy / "assets", fs::copy_options::recursive);
        write_stand_in_story(copy / "assets");
        fs::current_path(copy);
        return "writer-made stand-in story";
    }();
    return story;
}

// The real canvas, but the frame's end leaves the camera without showing
// the frame: the buffer swap (and the frame pacing) stay outside the timing.
class UnshownCanvas final : public app::FrameCanvas {
public:
    explicit UnshownCanvas(app::RaylibCanvas& canvas) : canvas_(canvas) {}
    void begin(const app::CameraSpace& space, Color background) override { canvas_.begin(space, background); }
    void rectangle(Rectangle area, Color colour) override { canvas_.rectangle(area, colour); }
    void begin_text(int shown) override { canvas_.begin_text(shown); }
    void end_text() override { canvas_.end_text(); }
    Vector2 paragraph(const Paragraph& paragraph, Vector2 position, Color colour) override {
        return canvas_.paragraph(paragraph, position, colour);
    }
    void end() override { EndMode2D(); }
    void cursor(int shape) override { canvas_.cursor(shape); }

private:
    app::RaylibCanvas& canvas_;
};

// Shows the whole passage and brings every choice fully in.
void settle(StoryView& view) {
    view.reveal().seek(1.0f, TweenNotify::yes);
    view.update(1.0f);
}

void BM_FrameWithPassageAndChoices(benchmark::State& state) {
    state.SetLabel(enter_stage());
    std::ostringstream quiet;
    app::Player player(quiet, quiet);
    settle(player.view());
    UnshownCanvas canvas(player.canvas());
    // The mouse low in the panel: every choice is hit-tested, none is hovered.
    const app::FrameInput input{1.0f / 60.0f, Vector2{1000.0f, 590.0f}, false};
    for (auto _ : state) {
        player.frame(canvas, input);
        state.PauseTiming();
        EndDrawing();
        state.ResumeTiming();
    }
    state.counters["paragraphs"] = static_cast<double>(player.view().paragraphs().size());
    state.counters["choices"] = static_cast<double>(player.view().choices().size());
}
BENCHMARK(BM_FrameWithPassageAndChoices)->Unit(benchmark::kMicrosecond);

void BM_StartUpToFirstFrame(benchmark::State& state) {
    state.SetLabel(enter_stage());
    std::ostringstream quiet;
    for (auto _ : state) {
        auto player = std::make_unique<app::Player>(quiet, quiet);
        player->frame();
        state.PauseTiming();
        player.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A memory figure of the whole process from /proc/self/status ("VmHWM:",
// the peak resident size; "RssAnon:", "RssFile:"), megabytes.
double status_megabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) * 1024.0 / 1.0e6;
    }
    return 0.0;
}

// Plays from the start, always taking the last choice offered (the
// stand-in story's way to its ending), a few frames per passage.
void BM_PlayThroughPeakMemory(benchmark::State& state) {
    state.SetLabel(enter_stage());
    std::ostringstream quiet;
    for (auto _ : state) {
        app::Player player(quiet, quiet);
        int passages = 1;
        for (; passages < 500; ++passages) {
            for (int frame = 0; frame < 3; ++frame) player.frame();
            settle(player.view());
            player.frame();
            if (player.view().ended()) break;  // its one choice is "Begin again"
            const std::size_t offered = player.view().choices().size();
            player.view().runner().choose(static_cast<std::uint32_t>(offered - 1));
            player.view().advance();
        }
        // Read at the ending, with the player still alive. Resident memory
        // splits into the process's own (anonymous) pages and mapped files,
        // most of them the graphics driver's libraries; the heap is what
        // malloc holds.
        state.counters["passages"] = passages;
        state.counters["peak_MB"] = status_megabytes("VmHWM:");
        state.counters["anon_MB"] = status_megabytes("RssAnon:");
        state.counters["file_MB"] = status_megabytes("RssFile:");
        state.counters["heap_MB"] = static_cast<double>(mallinfo2().uordblks) / 1.0e6;
    }
}
BENCHMARK(BM_PlayThroughPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

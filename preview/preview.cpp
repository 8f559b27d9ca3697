#include "preview/preview.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "app/frame.h"
#include "app/sample_paragraph.h"
#include "compiler/compilation.h"
#include "preview/closing_canvas.h"
#include "preview/replay.h"
#include "raylib.h"
#include "runtime/failure_report.h"
#include "typeset/HyphenDictionary.h"

namespace preview {
namespace {

std::uint32_t seed_from_clock() {
    return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

Preview::Preview(PreviewOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)),
      err_(err),
      presentation_(out, err),
      typesetter_(presentation_.font(), typeset::load_hyphen_dictionary(app::kDictionaryFile, err)),
      sample_(app::make_sample_paragraph(typesetter_, app::kLineWidth, app::kFontSize)),
      seed_(seed_from_clock()) {
    watch_.watch({options_.story});
    reload(Reveal::animated);
}

void Preview::start_reading(ink::runtime::runner_interface& runner) const {
    runner.set_rng_seed(seed_);
    if (options_.knot && !runner.move_to(options_.knot->c_str())) {
        throw std::runtime_error("the story has no knot named \"" + *options_.knot + "\"");
    }
}

void Preview::reload(Reveal reveal) {
    keep_the_authors_choices();
    view_.reset();  // before the story it reads
    story_.reset();

    watch_.mark_seen();
    ink::compiler::compilation compiled = ink::compiler::compile_for_play(options_.story, err_);
    // The main file is watched even when it could not be read, so that it is
    // compiled as soon as it is there.
    if (compiled.files.empty()) compiled.files.push_back(options_.story);
    watch_.watch(compiled.files);
    if (!compiled.result.ok()) {
        error_ = ErrorPanel::from_diagnostics(typesetter_, compiled.result.diagnostics);
        return;
    }
    positions_ = std::move(compiled.positions);
    try {
        story_ = ink::runtime::story::load_bytes(std::move(compiled.result.story));
    } catch (const std::exception& failure) {
        show_runtime_error(failure);
        return;
    }
    play(reveal);
}

void Preview::play(Reveal reveal) {
    try {
        view_ = std::make_unique<StoryView>(*story_, typesetter_, app::kLineWidth, app::kFontSize,
                                            [this](ink::runtime::runner_interface& runner) { start_reading(runner); });
        replay(*view_, path_);
    } catch (const std::exception& failure) {
        // The author's whole reading is kept: the fix plays on through it.
        view_.reset();
        show_runtime_error(failure);
        return;
    }
    replayed_ = view_->choices_taken();
    if (reveal == Reveal::at_once) view_->reveal().seek(1.0f, TweenNotify::yes);
    error_ = ErrorPanel{};
}

// A replay that stopped short (a choice missing from an edit, or from a
// file read while it was being saved) leaves the author's path as it was,
// so that the next compile that has the choice again plays on through it.
// Once the author chooses or rewinds, their new reading is the path.
void Preview::keep_the_authors_choices() {
    if (view_ && view_->choices_taken() != replayed_) path_ = view_->choices_taken();
}

void Preview::show_runtime_error(const std::exception& failure) {
    keep_the_authors_choices();
    view_.reset();
    const std::string report = ink::runtime::failure_report(failure, positions_ ? &*positions_ : nullptr);
    err_ << report << std::endl;
    // The panel says where an error without a line comes from itself.
    constexpr std::string_view plain = "error: ";
    const std::string message = report.starts_with(plain) ? report.substr(plain.size()) : report;
    error_ = ErrorPanel::from_runtime_error(typesetter_, options_.story.string(), message);
}

void Preview::frame() {
    if (--frames_until_poll_ <= 0) {
        frames_until_poll_ = kFramesBetweenPolls;
        if (watch_.changed()) reload(Reveal::at_once);
    }
    const app::CameraSpace& space = presentation_.space();
    if (!view_) {
        error_.draw(presentation_.canvas(), space);
        return;
    }
    ClosingCanvas canvas(presentation_.canvas());
    try {
        app::run_frame(canvas, space, *view_, sample_, app::read_frame_input(space));
    } catch (const std::exception& failure) {
        canvas.close();
        show_runtime_error(failure);
    }
}

void Preview::run() {
    while (!WindowShouldClose()) frame();
}

int run_preview(PreviewOptions options) {
    Preview preview(std::move(options), std::cout, std::cerr);
    preview.run();
    return 0;
}

}  // namespace preview

#include "typeset/LineBreaker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace typeset {
namespace {

constexpr float badness_scale = 100.0f;          // badness of a line at full stretch or shrink
constexpr float line_demerits = 10.0f;           // added to the badness of every line
constexpr float hyphen_penalty = 100000.0f;      // squared: 1e10 for a line ending in a hyphen
constexpr float split_word_demerits = 300000.0f; // a line starting with the rest of a split word

float demerits(float ratio, bool ends_in_hyphen, const LinebreakNode& from) {
    const float magnitude = std::fabs(ratio);
    const float badness = magnitude * magnitude * magnitude * badness_scale;
    const float penalty = ends_in_hyphen ? hyphen_penalty : 0.0f;
    float total = penalty * penalty + (badness + line_demerits) * (badness + line_demerits);
    if (from.hyphenated) total += split_word_demerits;
    return total + from.demerits;
}

// Drops a chain of nodes one link at a time: letting the last reference go
// would free the chain recursively, one stack frame per line.
void release_chain(std::shared_ptr<LinebreakNode> node) {
    while (node && node.use_count() == 1) node = std::move(node->previous);
}

} // namespace

LineMetrics LineMetrics::for_font_size(float line_width, float font_size, float hyphen_width) {
    return LineMetrics{line_width, font_size / 3.0f, font_size / 6.0f, font_size / 9.0f, hyphen_width};
}

LineBreaker::LineBreaker(const std::vector<Fragment>& fragments,
                         const std::vector<RunningTotal>& totals, LineMetrics metrics)
    : fragments_(fragments), totals_(totals), metrics_(metrics) {
    last_node_ = std::make_shared<LinebreakNode>();
    active_.push_back(last_node_);
}

LineBreaker::~LineBreaker() {
    for (auto& node : active_) release_chain(std::move(node));
    release_chain(std::move(last_node_));
}

void LineBreaker::process_word(std::int32_t first, std::int32_t last) {
    for (std::int32_t fragment = first; fragment <= last; ++fragment) consider(fragment);
}

// Evaluates the break after `fragment` against every active node, dropping
// those from which the line is too tight, and records the best feasible one.
void LineBreaker::consider(std::int32_t fragment) {
    float best = std::numeric_limits<float>::max();
    std::shared_ptr<LinebreakNode> best_node;
    auto kept = active_.begin();
    for (auto node = active_.begin(); node != active_.end(); ++node) {
        const float ratio = adjustment_ratio(measure(**node, fragment));
        if (ratio < -1.0f) continue; // too tight even at full shrink, and only gets worse
        if (!(ratio > 1.0f)) {
            const float candidate = demerits(ratio, fragments_[fragment].hyphenated, **node);
            if (candidate < best) { // strict: ties keep the earlier node; NaN never wins
                best = candidate;
                best_node = *node;
            }
        }
        if (kept != node) *kept = std::move(*node);
        ++kept;
    }
    active_.erase(kept, active_.end());
    if (!best_node) return;
    last_node_ = std::make_shared<LinebreakNode>(
        LinebreakNode{fragment, best, fragments_[fragment].hyphenated, std::move(best_node)});
    active_.push_back(last_node_);
}

LineBreaker::Candidate LineBreaker::measure(const LinebreakNode& from, std::int32_t to) const {
    const RunningTotal before = total_before(from);
    Candidate line{totals_[to].width - before.width, totals_[to].word_index - before.word_index};
    // The space at which the previous line ended belongs to neither line.
    if (from.position >= 0 && !from.hyphenated) line.glues -= 1;
    if (fragments_[to].hyphenated) line.boxes += metrics_.hyphen_width;
    return line;
}

// How far the line's glue must stretch (positive) or shrink (negative), as a
// fraction of what it can. Without glue the IEEE quotient (an infinity or NaN)
// makes the line infeasible.
float LineBreaker::adjustment_ratio(const Candidate& line) const {
    const float glues = static_cast<float>(line.glues);
    const float natural = glues * metrics_.space + line.boxes;
    const float difference = metrics_.line_width - natural;
    if (difference <= 0.0f) return difference / (glues * metrics_.shrink);
    return difference / (glues * metrics_.stretch);
}

RunningTotal LineBreaker::total_before(const LinebreakNode& node) const {
    if (node.position < 0) return {};
    return totals_[static_cast<std::size_t>(node.position)];
}

std::vector<LayoutLine> LineBreaker::finish() const {
    std::vector<LayoutLine> lines;
    for (const LinebreakNode* node = last_node_.get(); node->previous; node = node->previous.get()) {
        const Candidate line = measure(*node->previous, node->position);
        lines.push_back(LayoutLine{node->position, line.glues, line.boxes});
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

} // namespace typeset

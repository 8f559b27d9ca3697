/*
 * Searches for the line breaks of one paragraph while its words arrive, then turns the result into
 * line records. Each new fragment end is measured against the active nodes, and the cheapest
 * feasible one becomes the parent of a new node. Reading the result walks the parent links back
 * from the newest node. Words must be fed in text order, after their fragments and running totals
 * are appended.
 */
#include "typeset/LineBreaker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "typeset/FallbackBreaker.h"

namespace typeset {
namespace {

// Drops a chain of nodes one link at a time: letting the last reference go
// would free the chain recursively, one stack frame per line.
void release_chain(std::shared_ptr<LinebreakNode> node) {
    while (node && node.use_count() == 1) node = std::move(node->previous);
}

}  // namespace

// At font size 18 a gap is 6 wide and may range from 4 to 9.
LineMetrics LineMetrics::for_font_size(float line_width, float font_size, float hyphen_width) {
    return LineMetrics{line_width, font_size / 3.0f, font_size / 6.0f, font_size / 9.0f, hyphen_width};
}

CandidateLine CandidateLine::measure(const std::vector<Fragment>& fragments, const std::vector<RunningTotal>& totals,
                                     const LineMetrics& metrics, std::int32_t from, std::int32_t to) {
    const RunningTotal before = from < 0 ? RunningTotal{} : totals[static_cast<std::size_t>(from)];
    const RunningTotal& after = totals[static_cast<std::size_t>(to)];
    // With whole words 0, 1 and 2, a line from 0 to 2 has an index difference of 2, and the
    // correction below leaves the one gap between words 1 and 2. After a hyphenated `from` the
    // difference is already right, since the line starts inside that word.
    CandidateLine line{after.width - before.width, after.word_index - before.word_index};
    // The space at which the previous line ended belongs to neither line.
    if (from >= 0 && !fragments[static_cast<std::size_t>(from)].hyphenated) line.glues -= 1;
    if (fragments[static_cast<std::size_t>(to)].adds_hyphen()) line.boxes += metrics.hyphen_width;
    return line;
}

float CandidateLine::natural_width(const LineMetrics& metrics) const {
    return static_cast<float>(glues) * metrics.space + boxes;
}

float CandidateLine::adjustment_ratio(const LineMetrics& metrics) const {
    const float count = static_cast<float>(glues);
    const float difference = metrics.line_width - natural_width(metrics);
    if (difference <= 0.0f) return difference / (count * metrics.shrink);
    return difference / (count * metrics.stretch);
}

LineBreaker::LineBreaker(const std::vector<Fragment>& fragments, const std::vector<RunningTotal>& totals,
                         LineMetrics metrics)
    : fragments_(fragments),
      totals_(totals),
      metrics_(metrics) {
    last_node_ = std::make_shared<LinebreakNode>();
    active_.push_back(last_node_);
}

LineBreaker::~LineBreaker() {
    for (auto& node : active_) release_chain(std::move(node));
    // When the active list has run empty, this is the breaker's only reference to the chain.
    release_chain(std::move(last_node_));
}

void LineBreaker::process_word(std::int32_t first, std::int32_t last) {
    for (std::int32_t fragment = first; fragment <= last; ++fragment) consider(fragment);
}

// Evaluates the break after `fragment` against every active node, dropping
// those from which the line is too tight, and records the best feasible one.
void LineBreaker::consider(std::int32_t fragment) {
    const bool ends_in_hyphen = fragments_[static_cast<std::size_t>(fragment)].hyphenated;
    float best = std::numeric_limits<float>::max();
    std::shared_ptr<LinebreakNode> best_node;
    auto kept = active_.begin();
    for (auto node = active_.begin(); node != active_.end(); ++node) {
        const LinebreakNode& from = **node;
        const float ratio =
            CandidateLine::measure(fragments_, totals_, metrics_, from.position, fragment).adjustment_ratio(metrics_);
        if (ratio < -1.0f) continue;  // too tight even at full shrink, and only gets worse
        // A ratio above 1 is too loose for now, but the node stays active, as later fragments
        // lengthen the line.
        if (!(ratio > 1.0f)) {
            const float candidate = line_demerits(ratio, ends_in_hyphen, from.hyphenated) + from.demerits;
            if (candidate < best) {  // strict: ties keep the earlier node; NaN never wins
                best = candidate;
                best_node = *node;
            }
        }
        // Survivors slide forward in order; `best_node` took its copy before this move empties the
        // slot.
        if (kept != node) *kept = std::move(*node);
        ++kept;
    }
    // Once this empties the list, later fragments find no parent and no node is created again.
    active_.erase(kept, active_.end());
    if (!best_node) return;
    last_node_ = std::make_shared<LinebreakNode>(LinebreakNode{fragment, best, ends_in_hyphen, std::move(best_node)});
    active_.push_back(last_node_);
}

// The start node has no parent, so it ends the walk and yields no line of its own.
std::vector<LayoutLine> LineBreaker::feasible_lines() const {
    std::vector<LayoutLine> lines;
    for (const LinebreakNode* node = last_node_.get(); node->previous; node = node->previous.get()) {
        const CandidateLine line =
            CandidateLine::measure(fragments_, totals_, metrics_, node->previous->position, node->position);
        lines.push_back(LayoutLine{node->position, line.glues, line.boxes});
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// Without fragments `last` is -1, equal to the start node's position, so an empty paragraph fits.
bool LineBreaker::rest_fits() const {
    const auto last = static_cast<std::int32_t>(fragments_.size()) - 1;
    if (last_node_->position >= last) return true;
    const CandidateLine rest = CandidateLine::measure(fragments_, totals_, metrics_, last_node_->position, last);
    return rest.natural_width(metrics_) <= metrics_.line_width;
}

std::vector<LayoutLine> LineBreaker::finish() const {
    if (rest_fits()) return feasible_lines();
    return FallbackBreaker(fragments_, totals_, metrics_).lines();
}

}  // namespace typeset

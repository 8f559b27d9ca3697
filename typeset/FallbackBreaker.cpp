#include "typeset/FallbackBreaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace typeset {
namespace {

constexpr double too_tight = -1.0;

} // namespace

FallbackBreaker::FallbackBreaker(const std::vector<Fragment>& fragments, const std::vector<RunningTotal>& totals,
                                 const LineMetrics& metrics)
    : fragments_(fragments), totals_(totals), metrics_(metrics) {
    nodes_.reserve(fragments.size() + 1);
    nodes_.push_back(Node{-1, -1, 0.0});
    active_.push_back(0);
    const auto count = static_cast<std::int32_t>(fragments.size());
    for (std::int32_t fragment = 0; fragment + 1 < count; ++fragment) consider(fragment);
    if (count > 0) consider_last(count - 1);
}

bool FallbackBreaker::starts_inside_word(const Node& from) const {
    return from.position >= 0 && fragments_[static_cast<std::size_t>(from.position)].hyphenated;
}

double FallbackBreaker::line_cost(const Node& from, std::int32_t to) const {
    const CandidateLine line = CandidateLine::measure(fragments_, totals_, metrics_, from.position, to);
    const float ratio = line.adjustment_ratio(metrics_);
    if (ratio < -1.0f) return too_tight;
    const bool ends_in_hyphen = fragments_[static_cast<std::size_t>(to)].hyphenated;
    if (ratio >= -1.0f && ratio <= 1.0f)
        return static_cast<double>(line_demerits(ratio, ends_in_hyphen, starts_inside_word(from)));
    // Loose (ratio above 1 or, without glue, infinite), or one word filling
    // the line exactly (NaN). Rated by the width even full stretch leaves
    // empty, as a fraction of the line.
    const double stretch = static_cast<double>(line.glues) * static_cast<double>(metrics_.stretch);
    const double unfilled = std::max(
        0.0, static_cast<double>(metrics_.line_width) - static_cast<double>(line.natural_width(metrics_)) - stretch);
    const double emptiness = metrics_.line_width > 0.0f ? std::min(1.0, unfilled / metrics_.line_width) : 1.0;
    return loose_line_demerits * (1.0 + emptiness) +
           static_cast<double>(line_demerits(0.0f, ends_in_hyphen, starts_inside_word(from)));
}

void FallbackBreaker::consider(std::int32_t fragment) {
    double best = std::numeric_limits<double>::infinity();
    std::int32_t best_node = -1;
    std::int32_t last_dropped = -1;
    auto kept = active_.begin();
    for (auto node = active_.begin(); node != active_.end(); ++node) {
        const Node& from = nodes_[static_cast<std::size_t>(*node)];
        const double cost = line_cost(from, fragment);
        if (cost < 0.0) { // too tight, and only gets tighter
            last_dropped = *node;
            continue;
        }
        if (cost + from.demerits < best) { // strict: ties keep the earlier node
            best = cost + from.demerits;
            best_node = *node;
        }
        *kept++ = *node;
    }
    active_.erase(kept, active_.end());
    if (best_node < 0) {
        // Every line to here is too tight, even the one from the latest break,
        // which holds this fragment alone: it cannot fit, so it overruns.
        best_node = last_dropped >= 0 ? last_dropped : active_.back(); // none dropped: no cost was a number
        best = nodes_[static_cast<std::size_t>(best_node)].demerits + overfull_line_demerits;
    }
    active_.push_back(static_cast<std::int32_t>(nodes_.size()));
    nodes_.push_back(Node{fragment, best_node, best});
}

// The last line is drawn at natural spacing, so it must fit that way; when
// not even the last fragment alone fits, it stands alone and overruns.
void FallbackBreaker::consider_last(std::int32_t fragment) {
    double best = std::numeric_limits<double>::infinity();
    std::int32_t best_node = -1;
    for (const std::int32_t node : active_) {
        const Node& from = nodes_[static_cast<std::size_t>(node)];
        const CandidateLine line = CandidateLine::measure(fragments_, totals_, metrics_, from.position, fragment);
        if (line.natural_width(metrics_) > metrics_.line_width) continue;
        // As a line without badness: its length plays no part.
        const double cost = static_cast<double>(line_demerits(0.0f, false, starts_inside_word(from))) + from.demerits;
        if (cost < best) {
            best = cost;
            best_node = node;
        }
    }
    if (best_node < 0) {
        best_node = active_.back();
        best = nodes_[static_cast<std::size_t>(best_node)].demerits + overfull_line_demerits;
    }
    nodes_.push_back(Node{fragment, best_node, best});
}

std::vector<LayoutLine> FallbackBreaker::lines() const {
    std::vector<LayoutLine> lines;
    if (nodes_.size() < 2) return lines;
    // The last node ends the paragraph; its line stays unrecorded.
    for (std::int32_t index = nodes_.back().previous; index > 0;) {
        const Node& node = nodes_[static_cast<std::size_t>(index)];
        const Node& previous = nodes_[static_cast<std::size_t>(node.previous)];
        const CandidateLine line = CandidateLine::measure(fragments_, totals_, metrics_, previous.position,
                                                          node.position);
        lines.push_back(LayoutLine{node.position, line.glues, line.boxes});
        index = node.previous;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

} // namespace typeset

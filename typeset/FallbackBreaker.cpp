#include "typeset/FallbackBreaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace typeset {

FallbackBreaker::FallbackBreaker(const std::vector<Fragment>& fragments, const std::vector<RunningTotal>& totals,
                                 const LineMetrics& metrics)
    : fragments_(fragments),
      totals_(totals),
      metrics_(metrics) {
    nodes_.reserve(fragments.size() + 1);
    nodes_.push_back(Node{-1, -1, 0.0});
    active_.push_back(Active{0.0, 0.0f, 0, 0, false});
    const auto count = static_cast<std::int32_t>(fragments.size());
    for (std::int32_t fragment = 0; fragment + 1 < count; ++fragment) consider(fragment);
    if (count > 0) consider_last(count - 1);
}

// As CandidateLine::measure, from the sums kept with the active node.
inline FallbackBreaker::Line FallbackBreaker::measure(const Active& from, std::int32_t to) const {
    const RunningTotal& after = totals_[static_cast<std::size_t>(to)];
    float boxes = after.width - from.width_before;
    if (fragments_[static_cast<std::size_t>(to)].adds_hyphen()) boxes += metrics_.hyphen_width;
    const std::int32_t glues = after.word_index - from.glues_before;
    return Line{static_cast<float>(glues) * metrics_.space + boxes, glues};
}

inline float FallbackBreaker::adjustment_ratio(const Line& line, const LineMetrics& metrics) {
    const float difference = metrics.line_width - line.natural;
    const float count = static_cast<float>(line.glues);
    if (difference <= 0.0f) return difference / (count * metrics.shrink);
    return difference / (count * metrics.stretch);
}

double FallbackBreaker::line_cost(const Line& line, float ratio, bool ends_in_hyphen, bool starts_inside_word) const {
    if (ratio >= -1.0f && ratio <= 1.0f)
        return static_cast<double>(line_demerits(ratio, ends_in_hyphen, starts_inside_word));
    // Loose (ratio above 1 or, without glue, infinite), or one word filling
    // the line exactly (NaN). Rated by the width even full stretch leaves
    // empty, as a fraction of the line.
    const double difference = static_cast<double>(metrics_.line_width) - static_cast<double>(line.natural);
    const double stretch = static_cast<double>(line.glues) * static_cast<double>(metrics_.stretch);
    const double unfilled = std::max(0.0, difference - stretch);
    const double emptiness = metrics_.line_width > 0.0f ? std::min(1.0, unfilled / metrics_.line_width) : 1.0;
    return loose_line_demerits * (1.0 + emptiness) +
           static_cast<double>(line_demerits(0.0f, ends_in_hyphen, starts_inside_word));
}

void FallbackBreaker::consider(std::int32_t fragment) {
    // No line costs less than the line penalty squared, no loose line less
    // than loose_line_demerits: a node whose chain already costs that much
    // more than the best found cannot win, and its line need not be rated.
    constexpr double cheapest_line = 100.0;
    const bool ends_in_hyphen = fragments_[static_cast<std::size_t>(fragment)].hyphenated;
    double best = std::numeric_limits<double>::infinity();
    std::int32_t best_node = -1;
    std::int32_t last_dropped = -1;
    auto kept = active_.begin();
    for (auto from = active_.begin(); from != active_.end(); ++from) {
        const Line line = measure(*from, fragment);
        const float ratio = adjustment_ratio(line, metrics_);
        if (ratio < -1.0f) {  // too tight even at full shrink, and only gets tighter
            last_dropped = from->node;
            continue;
        }
        const double least = ratio <= 1.0f ? cheapest_line : loose_line_demerits;  // NaN: loose
        if (from->demerits + least < best) {
            const double total = line_cost(line, ratio, ends_in_hyphen, from->starts_inside_word) + from->demerits;
            if (total < best) {  // strict: ties keep the earlier node
                best = total;
                best_node = from->node;
            }
        }
        *kept++ = *from;
    }
    active_.erase(kept, active_.end());
    if (best_node < 0) {
        // Every line to here is too tight, even the one from the latest break,
        // which holds this fragment alone: it cannot fit, so it overruns.
        best_node = last_dropped >= 0 ? last_dropped : active_.back().node;  // none dropped: no cost was a number
        best = nodes_[static_cast<std::size_t>(best_node)].demerits + overfull_line_demerits;
    }
    add_node(fragment, best_node, best);
}

void FallbackBreaker::add_node(std::int32_t fragment, std::int32_t previous, double demerits) {
    const auto index = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(Node{fragment, previous, demerits});
    const Fragment& ending = fragments_[static_cast<std::size_t>(fragment)];
    const RunningTotal& total = totals_[static_cast<std::size_t>(fragment)];
    // The space at which a line ends belongs to neither line.
    const std::int32_t glues = total.word_index + (ending.hyphenated ? 0 : 1);
    active_.push_back(Active{demerits, total.width, glues, index, ending.hyphenated});
}

// The last line is drawn at natural spacing, so it must fit that way; when
// not even the last fragment alone fits, it stands alone and overruns.
void FallbackBreaker::consider_last(std::int32_t fragment) {
    double best = std::numeric_limits<double>::infinity();
    std::int32_t best_node = -1;
    for (const Active& from : active_) {
        if (measure(from, fragment).natural > metrics_.line_width) continue;
        // As a line without badness: its length plays no part.
        const double cost = static_cast<double>(line_demerits(0.0f, false, from.starts_inside_word)) + from.demerits;
        if (cost < best) {
            best = cost;
            best_node = from.node;
        }
    }
    if (best_node < 0) {
        best_node = active_.back().node;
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
        const CandidateLine line =
            CandidateLine::measure(fragments_, totals_, metrics_, previous.position, node.position);
        lines.push_back(LayoutLine{node.position, line.glues, line.boxes});
        index = node.previous;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

}  // namespace typeset

#pragma once
// Total-fit line breaking over the fragments of one paragraph.
//
// Every fragment end is a candidate break. A LinebreakNode records a feasible
// break with the least total demerits of any chain of lines reaching it and
// the node of the preceding break on that chain; the chains form a tree rooted
// at the start node (position -1). The active list holds, in creation order,
// the nodes from which a line may still start: a node leaves it for good once
// a line from it would have to shrink more than its glue allows.
//
// Lines are measured from running totals, so a candidate line costs two
// subtractions whatever its length. All arithmetic is in 32-bit floats: ties
// and the loss of small differences next to the hyphen penalty depend on it.
// There are no fitness classes and no forced break at the paragraph's end; a
// short last line is normally infeasible and stays unrecorded.
//
// That search can fail: when no break lands within the glue's limits, every
// active node is lost, and the rest of the paragraph would be left as one
// last line far wider than the column. `finish` keeps the search's lines
// whenever the text after its last break fits the line at natural spacing,
// and otherwise breaks the whole paragraph again with the fallback search
// (FallbackBreaker), which always reaches the end.

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "typeset/ParagraphLayout.h"

namespace typeset {

struct LinebreakNode {
    std::int32_t position = -1;               // fragment the break follows; -1 at the paragraph start
    float demerits = 0.0f;                    // least total demerits of a chain ending here
    bool hyphenated = false;                  // the fragment at `position` ends inside a word
    std::shared_ptr<LinebreakNode> previous;  // preceding break on that chain; empty at the start
};

// Sums from the paragraph's first fragment up to and including one fragment.
struct RunningTotal {
    float width = 0.0f;           // fragment widths, pixels
    std::int32_t word_index = 0;  // words that begin before this fragment's word
};

// The glue model and measures of one call, pixels.
struct LineMetrics {
    float line_width = 0.0f;
    float space = 0.0f;         // natural width of one glue
    float stretch = 0.0f;       // how far one glue may grow
    float shrink = 0.0f;        // how far one glue may shrink
    float hyphen_width = 0.0f;  // added to a line that ends at a hyphenation point

    // Glue for text of `font_size`: space a third of it, stretch a sixth, shrink a ninth.
    static LineMetrics for_font_size(float line_width, float font_size, float hyphen_width);
};

// A candidate line, from the break after fragment `from` (-1: the paragraph
// start) to the end of fragment `to`.
struct CandidateLine {
    float boxes;         // fragment widths, plus the hyphen if the line adds one at its end
    std::int32_t glues;  // inter-word spaces inside the line

    static CandidateLine measure(const std::vector<Fragment>& fragments, const std::vector<RunningTotal>& totals,
                                 const LineMetrics& metrics, std::int32_t from, std::int32_t to);

    float natural_width(const LineMetrics& metrics) const;

    // How far the glue must stretch (positive) or shrink (negative), as a
    // fraction of what it can. Without glue the IEEE quotient (an infinity,
    // or NaN for an exact fit) makes the line infeasible.
    float adjustment_ratio(const LineMetrics& metrics) const;
};

// Demerits of one feasible line with adjustment ratio `ratio`, without those
// of the chain before it.
inline float line_demerits(float ratio, bool ends_in_hyphen, bool starts_inside_word) {
    constexpr float badness_scale = 100.0f;           // badness of a line at full stretch or shrink
    constexpr float line_penalty = 10.0f;             // added to the badness of every line
    constexpr float hyphen_penalty = 100000.0f;       // squared: 1e10 for a line ending in a hyphen
    constexpr float split_word_demerits = 300000.0f;  // a line starting with the rest of a split word
    const float magnitude = std::fabs(ratio);
    const float badness = magnitude * magnitude * magnitude * badness_scale;
    const float penalty = ends_in_hyphen ? hyphen_penalty : 0.0f;
    float total = penalty * penalty + (badness + line_penalty) * (badness + line_penalty);
    if (starts_inside_word) total += split_word_demerits;
    return total;
}

class LineBreaker {
public:
    // Reads the fragments and totals as they grow; both must outlive the breaker.
    LineBreaker(const std::vector<Fragment>& fragments, const std::vector<RunningTotal>& totals, LineMetrics metrics);
    LineBreaker(const LineBreaker&) = delete;
    LineBreaker& operator=(const LineBreaker&) = delete;
    ~LineBreaker();

    // Considers fragments first..last (one word, already appended) as breaks.
    void process_word(std::int32_t first, std::int32_t last);

    // The lines of the best chain ending at the most recent feasible break
    // when the text after it fits the line; otherwise the fallback's lines.
    std::vector<LayoutLine> finish() const;

    // The lines of the best chain ending at the most recent feasible break,
    // whether or not the rest fits.
    std::vector<LayoutLine> feasible_lines() const;

    // Whether the fragments after the most recent feasible break fit the line
    // at natural spacing (none at all do).
    bool rest_fits() const;

    // Nodes from which a line may still start.
    std::size_t active_count() const { return active_.size(); }

    // The most recently created node; the start node until a break is found.
    const LinebreakNode& last_node() const { return *last_node_; }

private:
    void consider(std::int32_t fragment);

    const std::vector<Fragment>& fragments_;
    const std::vector<RunningTotal>& totals_;
    LineMetrics metrics_;
    std::vector<std::shared_ptr<LinebreakNode>> active_;
    std::shared_ptr<LinebreakNode> last_node_;  // most recently created node
};

}  // namespace typeset

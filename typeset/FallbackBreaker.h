#pragma once
// Line breaking for paragraphs the total-fit search cannot finish.
//
// The total-fit search (LineBreaker) only ever sets lines whose glue stays
// within its limits. Where no such line exists, for instance a run of long
// words in a narrow column, it loses every break, and the rest of the
// paragraph would stand on one line far wider than the column. This search
// breaks the whole paragraph again and always reaches its end:
// - Lines within the glue's limits cost exactly what they cost there.
// - Loose lines, whose glue would have to stretch beyond its limit, and
//   lines of one word that leave room, are allowed at a cost far above any
//   hyphen (`loose_line_demerits` and up to as much again as the line is
//   empty), so they are used only where nothing better exists: fewest loose
//   lines first, then the fullest.
// - The last line ends at the paragraph's last fragment and must fit at
//   natural spacing, as it is drawn; it costs the same whatever its length,
//   and is left unrecorded as the total-fit search leaves its last line.
// - Lines that are too tight are dropped as there, with one exception: a
//   fragment that cannot stand on a line of its own (wider than the column)
//   still gets a break after it, from the most recent break, as an overfull
//   line. Overfull lines thus appear only where one fragment alone does not
//   fit, and hold that fragment alone.
// Demerits are summed in double precision: loose lines cost 1e12 and more,
// where a 32-bit float could no longer tell lines apart.

#include <cstdint>
#include <vector>

#include "typeset/LineBreaker.h"
#include "typeset/ParagraphLayout.h"

namespace typeset {

class FallbackBreaker {
public:
    static constexpr double loose_line_demerits = 1e12;
    static constexpr double overfull_line_demerits = 1e15;

    FallbackBreaker(const std::vector<Fragment>& fragments, const std::vector<RunningTotal>& totals,
                    const LineMetrics& metrics);

    // The lines before the last one, in paragraph order.
    std::vector<LayoutLine> lines() const;

private:
    struct Node {
        std::int32_t position;  // fragment the break follows; -1 at the paragraph start
        std::int32_t previous;  // index in nodes_ of the preceding break; -1 for the start
        double demerits;
    };

    // A node from which a line may still start, with what measuring a line
    // from it needs at hand (every candidate is measured against each).
    struct Active {
        double demerits;
        float width_before;         // total fragment width up to the break
        std::int32_t glues_before;  // glues up to the break, the one it stands at included
        std::int32_t node;          // index in nodes_
        bool starts_inside_word;    // the break is inside a word
    };

    struct Line {
        float natural;  // width at natural spacing
        std::int32_t glues;
    };

    // How far a line's glue must stretch or shrink, as CandidateLine answers.
    static float adjustment_ratio(const Line& line, const LineMetrics& metrics);

    void consider(std::int32_t fragment);
    void consider_last(std::int32_t fragment);
    Line measure(const Active& from, std::int32_t to) const;
    // The cost of a line whose ratio is not below -1.
    double line_cost(const Line& line, float ratio, bool ends_in_hyphen, bool starts_inside_word) const;
    void add_node(std::int32_t fragment, std::int32_t previous, double demerits);

    const std::vector<Fragment>& fragments_;
    const std::vector<RunningTotal>& totals_;
    const LineMetrics& metrics_;
    std::vector<Node> nodes_;     // in creation order; nodes_[0] is the start
    std::vector<Active> active_;  // in creation order
};

}  // namespace typeset

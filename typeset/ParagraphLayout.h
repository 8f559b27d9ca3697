#pragma once
// The typesetter's result for one paragraph.
//
// A paragraph is cut into fragments: whole words, or pieces of a word split
// at its hyphenation points. Fragment byte indices count from the first byte
// of the trimmed text (the text without leading and trailing spaces, tabs and
// line ends), so a consumer must trim the same way before cutting pieces out.
// Fragments are in text order and never overlap; between two words there is
// always exactly one glue, whatever the separator bytes were.
//
// `lines` lists the chosen line breaks in paragraph order. A line starts at
// the fragment after the previous record's `last_fragment` (fragment 0 for
// the first). Fragments after the last record belong to no record: they form
// one further line set at natural spacing. Widths are pixels at the font size
// the paragraph was typeset with.

#include <cstdint>
#include <vector>

namespace typeset {

struct Fragment {
    std::int32_t first = 0;  // byte index of the first byte, in the trimmed text
    std::int32_t last = 0;   // byte index of the last byte, inclusive
    float width = 0.0f;      // sum of the byte widths, pixels; no hyphen included
    bool hyphenated = false; // ends at a hyphenation point inside its word

    friend bool operator==(const Fragment&, const Fragment&) = default;
};

struct LayoutLine {
    std::int32_t last_fragment = 0; // index in `fragments` of the line's last fragment
    std::int32_t glue_count = 0;    // inter-word spaces inside the line
    float width = 0.0f;             // fragments without glue, plus the hyphen if the line ends in one

    friend bool operator==(const LayoutLine&, const LayoutLine&) = default;
};

struct ParagraphLayout {
    std::vector<Fragment> fragments;
    std::vector<LayoutLine> lines;
};

} // namespace typeset

#pragma once
// The typesetter's result for one paragraph, and how to draw it.
//
// A paragraph is cut into fragments: whole words, or pieces of a word split
// at its hyphenation points or after its own hyphens. Fragment byte indices
// count from the first byte of the trimmed text (the text without leading
// and trailing spaces, tabs and line ends), so a consumer must trim the same
// way before cutting pieces out. Fragments are in text order and never
// overlap; between two words there is always exactly one glue, whatever the
// separator bytes were.
//
// `lines` lists the recorded lines in paragraph order. A line starts at the
// fragment after the previous record's `last_fragment` (fragment 0 for the
// first). Fragments after the last record belong to no record: they are the
// paragraph's last line. Widths are pixels at the font size the paragraph
// was typeset with.
//
// Drawing a layout at line width W and font size S (the ones it was typeset
// with), so that no line is wider than W (except a line holding nothing but
// one fragment that is wider by itself):
// - Walk the fragments in order; each is drawn as its bytes, on the current
//   line, at the current offset x from the line's left edge (0 at a line's
//   start); then x grows by the fragment's `width`.
// - Glue: after a fragment that is not `hyphenated` and does not end a
//   record, x grows by one gap. A `hyphenated` fragment is joined to the next
//   piece of its word with no gap.
// - The gap of record k is (W - lines[k].width) / lines[k].glue_count when
//   `justified(k, W, S)` says so, else the natural gap S / 3. The fragments
//   after the last record (the last line) always take the natural gap.
//   Every record followed by more text is justified; so is a record that is
//   itself the paragraph's last line but only fits the column shrunk. Only
//   the real last line is set at natural gaps. A record without glue (one
//   word, or pieces of one word) has nothing to spread and starts at x = 0
//   like any line.
// - A record whose last fragment `adds_hyphen()` is drawn with a "-" after
//   that fragment (its width is already in the record's `width`). A fragment
//   with `own_hyphen` already ends in the word's "-": broken there it is
//   drawn as it is. Nowhere else is a hyphen added.
// - After a record's last fragment the next fragment starts the next line.
// `drawn_line_count()` is the number of lines all this covers.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace typeset {

struct Fragment {
    std::int32_t first = 0;   // byte index of the first byte, in the trimmed text
    std::int32_t last = 0;    // byte index of the last byte, inclusive
    float width = 0.0f;       // sum of its characters' widths, pixels; no added hyphen
    bool hyphenated = false;  // ends inside its word: the next fragment continues it
    bool own_hyphen = false;  // ends with the word's own "-" (then also `hyphenated`)

    // Whether a line broken after this fragment shows a hyphen that is not in the text.
    bool adds_hyphen() const { return hyphenated && !own_hyphen; }

    friend bool operator==(const Fragment&, const Fragment&) = default;
};

struct LayoutLine {
    std::int32_t last_fragment = 0;  // index in `fragments` of the line's last fragment
    std::int32_t glue_count = 0;     // inter-word spaces inside the line
    float width = 0.0f;              // fragments without glue, plus the added hyphen if it ends in one

    friend bool operator==(const LayoutLine&, const LayoutLine&) = default;
};

struct ParagraphLayout {
    std::vector<Fragment> fragments;
    std::vector<LayoutLine> lines;

    // Whether record `line` spreads its glue to the line width: when more
    // fragments follow it, or when it is the paragraph's last line and its
    // natural width (gaps of font size / 3) would not fit `line_width`.
    bool justified(std::size_t line, float line_width, float font_size) const {
        const LayoutLine& record = lines[line];
        if (static_cast<std::size_t>(record.last_fragment) + 1 < fragments.size()) return true;
        const float natural = static_cast<float>(record.glue_count) * (font_size / 3.0f) + record.width;
        return natural > line_width;
    }

    // Lines drawn: the records, and one more when fragments follow the last
    // record; one for a paragraph without fragments, as it still takes a line.
    std::size_t drawn_line_count() const {
        if (lines.empty()) return 1;
        const bool tail = static_cast<std::size_t>(lines.back().last_fragment) + 1 < fragments.size();
        return lines.size() + (tail ? 1 : 0);
    }
};

}  // namespace typeset

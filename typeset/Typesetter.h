#pragma once
// Cuts a paragraph into measured word fragments and chooses its line breaks.
//
// The typesetter holds shared references to the font it measures with and to
// the hyphenation dictionary; `typeset` only reads them, so one typesetter
// serves any number of independent calls. It reads the glyph advances once,
// when it is made, from the font's glyph table (no call into the window
// library), and remembers the break points of the words it has seen (see
// HyphenationCache), which copies of it share; a typesetter and its copies
// must therefore be used from one thread at a time. The font is shared as a plain
// raylib `Font` value: an owner that wraps the font hands it over with the
// aliasing constructor of std::shared_ptr (or as a derived object), keeping
// the wrapper alive for as long as the typesetter holds it. A null dictionary
// means no hyphenation points: words break only after their own hyphens.
//
// The paragraph model is boxes and glue: every run of separator bytes between
// two words is one glue of natural width size/3 that may stretch by size/6 and
// shrink by size/9, whatever the font's own space measures. Words may also
// break at the dictionary's hyphenation points and after their own hyphens,
// at a high cost.

#include <memory>
#include <string_view>

#include "raylib.h"
#include "typeset/HyphenDictionary.h"
#include "typeset/ParagraphLayout.h"

namespace typeset {

class GlyphAdvances;
class HyphenationCache;

class Typesetter {
public:
    Typesetter(std::shared_ptr<const Font> font, SharedHyphenDictionary dictionary);

    // `text` is any byte string; line width and font size are pixels. A text
    // of 2^31 bytes or more cannot be indexed and throws std::runtime_error.
    ParagraphLayout typeset(std::string_view text, float line_width, float font_size) const;

    // The width of "-" at `font_size`, as added where a line breaks inside a word.
    float hyphen_width(float font_size) const;

    const std::shared_ptr<const Font>& font() const { return font_; }
    const SharedHyphenDictionary& dictionary() const { return dictionary_; }

private:
    std::shared_ptr<const Font> font_;
    SharedHyphenDictionary dictionary_;
    std::shared_ptr<const GlyphAdvances> advances_;  // read from font_ once
    std::shared_ptr<HyphenationCache> hyphenation_;  // for dictionary_; grows as calls see new words
};

// The text without the spaces, tabs, line feeds and carriage returns at its
// ends; the text itself when it holds nothing else. Fragment indices count
// from the start of this view.
std::string_view trim_paragraph(std::string_view text);

}  // namespace typeset

#include "typeset/Typesetter.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "typeset/GlyphWidths.h"
#include "typeset/HyphenationCache.h"
#include "typeset/LineBreaker.h"
#include "typeset/Utf8.h"

namespace typeset {
namespace {

bool is_trimmed(char byte) {
    return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t';
}

// Horizontal tab, line feed, vertical tab, form feed, carriage return and
// space; no byte from 0x80 up separates words.
bool is_separator(char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

LineMetrics line_metrics(float line_width, float font_size, const GlyphWidths& widths) {
    return LineMetrics::for_font_size(line_width, font_size, widths.hyphen());
}

// A font whose loading failed has base size 0; it measures everything as 0
// rather than as an infinity that would poison every sum.
float font_scale(const Font* font, float font_size) {
    if (font == nullptr || font->baseSize <= 0) return 0.0f;
    return font_size / static_cast<float>(font->baseSize);
}

// The state of one typesetting call: scans the trimmed text, cuts each word
// into fragments and feeds them word by word to the line breaker.
class ParagraphBuilder {
public:
    ParagraphBuilder(std::string_view trimmed, const Font* font, const GlyphAdvances& advances,
                     HyphenationCache& hyphenation, float line_width, float font_size)
        : text_(trimmed),
          widths_(advances, font_scale(font, font_size)),
          hyphenation_(hyphenation),
          breaker_(layout_.fragments, totals_, line_metrics(line_width, font_size, widths_)) {}

    ParagraphLayout build() && {
        const std::size_t length = text_.size();
        std::size_t k = 0;
        while (k < length) {
            if (is_separator(text_[k])) {
                if (word_start_ >= 0) close_word(static_cast<std::int32_t>(k));
                ++k;
            } else {
                // A separator is one byte below 0x80, so no character spans one.
                k += add_character(k);
            }
        }
        if (word_start_ >= 0) close_word(static_cast<std::int32_t>(length));
        layout_.lines = breaker_.finish();
        return std::move(layout_);
    }

private:
    // The character at byte k joins the open word; returns its length in
    // bytes. Its width is counted at its last byte: words break only after a
    // character's last byte, so the prefix widths are read only there.
    std::size_t add_character(std::size_t k) {
        if (word_start_ < 0) word_start_ = static_cast<std::int32_t>(k);
        const DecodedCharacter character = decode_character(text_, k);
        const float before = prefix_widths_.empty() ? 0.0f : prefix_widths_.back();
        for (int i = 1; i < character.length; ++i) prefix_widths_.push_back(before);
        prefix_widths_.push_back(before + widths_.of_codepoint(character.codepoint));
        return static_cast<std::size_t>(character.length);
    }

    // The open word is bytes word_start_ .. end - 1.
    void close_word(std::int32_t end) {
        const auto first_fragment = static_cast<std::int32_t>(layout_.fragments.size());
        const std::string_view word =
            text_.substr(static_cast<std::size_t>(word_start_), static_cast<std::size_t>(end - word_start_));
        std::int32_t previous = -1;
        for (const std::int32_t point : hyphenation_.break_points(word)) {
            add_fragment(previous, point, true);
            previous = point;
        }
        add_fragment(previous, end - word_start_ - 1, false);
        breaker_.process_word(first_fragment, static_cast<std::int32_t>(layout_.fragments.size()) - 1);
        word_start_ = -1;
        prefix_widths_.clear();
    }

    // Bytes previous + 1 .. last of the open word (positions within the word).
    void add_fragment(std::int32_t previous, std::int32_t last, bool hyphenated) {
        const float before = previous < 0 ? 0.0f : prefix_widths_[static_cast<std::size_t>(previous)];
        const float width = prefix_widths_[static_cast<std::size_t>(last)] - before;
        const bool own_hyphen = hyphenated && text_[static_cast<std::size_t>(word_start_ + last)] == '-';
        layout_.fragments.push_back(
            Fragment{word_start_ + previous + 1, word_start_ + last, width, hyphenated, own_hyphen});
        RunningTotal total{width, 0};
        if (!totals_.empty()) {
            total.width = totals_.back().width + width;
            total.word_index = totals_.back().word_index + (previous < 0 ? 1 : 0);
        }
        totals_.push_back(total);
    }

    std::string_view text_;
    ParagraphLayout layout_;
    std::vector<RunningTotal> totals_;  // parallel to layout_.fragments
    std::vector<float> prefix_widths_;  // of the open word: width of its bytes 0..i, a character's
                                        // width counted at its last byte
    std::int32_t word_start_ = -1;      // first byte of the open word; -1 when none is open
    GlyphWidths widths_;
    HyphenationCache& hyphenation_;
    LineBreaker breaker_;
};

}  // namespace

std::string_view trim_paragraph(std::string_view text) {
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && is_trimmed(text[first])) ++first;
    while (end > first && is_trimmed(text[end - 1])) --end;
    if (first == end) return text;  // nothing but trimmable bytes: kept whole
    return text.substr(first, end - first);
}

Typesetter::Typesetter(std::shared_ptr<const Font> font, SharedHyphenDictionary dictionary)
    : font_(std::move(font)),
      dictionary_(std::move(dictionary)),
      advances_(std::make_shared<const GlyphAdvances>(font_.get())),
      hyphenation_(std::make_shared<HyphenationCache>(dictionary_.get())) {
}

float Typesetter::hyphen_width(float font_size) const {
    return GlyphWidths(*advances_, font_scale(font_.get(), font_size)).hyphen();
}

ParagraphLayout Typesetter::typeset(std::string_view text, float line_width, float font_size) const {
    const std::string_view trimmed = trim_paragraph(text);
    // Fragment byte indices are 32-bit.
    if (trimmed.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("Paragraph too long to typeset");
    return ParagraphBuilder(trimmed, font_.get(), *advances_, *hyphenation_, line_width, font_size).build();
}

}  // namespace typeset

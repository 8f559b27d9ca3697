#include "typeset/Hyphenator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "typeset/Utf8.h"

namespace typeset {
namespace {

// hnj_hyphen_hyphenate2 may allocate arrays for non-standard hyphenation
// (replacements, their positions and cuts), one entry per byte of the word;
// we never use them but must release what the library put there.
class NonstandardOutputs {
public:
    explicit NonstandardOutputs(int word_size) : word_size_(word_size) {}
    NonstandardOutputs(const NonstandardOutputs&) = delete;
    NonstandardOutputs& operator=(const NonstandardOutputs&) = delete;
    ~NonstandardOutputs() {
        if (replacements != nullptr) {
            for (int i = 0; i < word_size_; ++i) std::free(replacements[i]);
        }
        std::free(replacements);
        std::free(positions);
        std::free(cuts);
    }

    char** replacements = nullptr;
    int* positions = nullptr;
    int* cuts = nullptr;

private:
    int word_size_;
};

bool permits_break(char mark) {
    return (static_cast<unsigned char>(mark) & 1) != 0;
}

bool is_upper(char byte) {
    return byte >= 'A' && byte <= 'Z';
}
bool is_lower(char byte) {
    return byte >= 'a' && byte <= 'z';
}

// Capitals and no lower-case letter: "NASA", "HYPHENATION," but not "I'm".
bool is_all_capitals(std::string_view word) {
    bool capital = false;
    for (const char byte : word) {
        if (is_lower(byte)) return false;
        capital = capital || is_upper(byte);
    }
    return capital;
}

// The dictionary may not break at a hyphen or just before one; the word's
// own hyphens are added separately.
bool touches_hyphen(std::string_view word, std::size_t point) {
    return word[point] == '-' || word[point + 1] == '-';
}

}  // namespace

Hyphenator::Hyphenator(HyphenDict* dictionary) : dictionary_(dictionary) {
}

std::span<const std::int32_t> Hyphenator::break_points(std::string_view word) {
    breaks_.clear();
    if (word.empty()) return breaks_;
    if (dictionary_ != nullptr) {
        run_library(word);
        const std::size_t mark_count = ::strnlen(marks_.data(), marks_.size());
        if (dictionary_->utf8 != 0) {
            collect_by_character(word, mark_count);
        } else {
            collect_by_byte(word, mark_count);
        }
    }
    add_own_hyphens(word);
    return breaks_;
}

void Hyphenator::run_library(std::string_view word) {
    const int size = static_cast<int>(word.size());
    word_.assign(word.begin(), word.end());
    if (is_all_capitals(word)) {
        for (char& byte : word_) {
            if (is_upper(byte)) byte = static_cast<char>(byte - 'A' + 'a');
        }
    }
    word_.push_back('\0');
    marks_.assign(word.size() + 5, '\0');
    NonstandardOutputs outputs(size);
    hnj_hyphen_hyphenate2(dictionary_, word_.data(), size, marks_.data(), nullptr, &outputs.replacements,
                          &outputs.positions, &outputs.cuts);
}

// A UTF-8 dictionary answers one mark per character: mark j stands for the
// break after character j, which we place after that character's last byte.
void Hyphenator::collect_by_character(std::string_view word, std::size_t mark_count) {
    const std::size_t last = word.size() - 1;
    std::size_t character = 0;
    for (std::size_t i = 0; i < last && character < mark_count; ++i) {
        if (is_continuation_byte(word[i + 1])) continue;  // i is not a character's end
        if (permits_break(marks_[character]) && !touches_hyphen(word, i))
            breaks_.push_back(static_cast<std::int32_t>(i));
        ++character;
    }
}

// A single-byte dictionary answers one mark per byte; a mark that would split
// a multi-byte character is ignored.
void Hyphenator::collect_by_byte(std::string_view word, std::size_t mark_count) {
    const std::size_t last = word.size() - 1;
    for (std::size_t i = 0; i < last && i < mark_count; ++i) {
        if (is_continuation_byte(word[i + 1])) continue;
        if (permits_break(marks_[i]) && !touches_hyphen(word, i)) breaks_.push_back(static_cast<std::int32_t>(i));
    }
}

// After a hyphen that follows something other than hyphens and is followed by
// something other than a hyphen. The dictionary's points never touch a
// hyphen, so merging keeps the points ascending and distinct.
void Hyphenator::add_own_hyphens(std::string_view word) {
    const std::size_t dictionary_points = breaks_.size();
    bool text_before = false;
    for (std::size_t i = 0; i + 1 < word.size(); ++i) {
        if (word[i] != '-') {
            text_before = true;
            continue;
        }
        if (text_before && word[i + 1] != '-') breaks_.push_back(static_cast<std::int32_t>(i));
    }
    if (breaks_.size() != dictionary_points)
        std::inplace_merge(breaks_.begin(), breaks_.begin() + static_cast<std::ptrdiff_t>(dictionary_points),
                           breaks_.end());
}

}  // namespace typeset

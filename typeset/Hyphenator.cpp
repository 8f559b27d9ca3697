#include "typeset/Hyphenator.h"

#include <cstdlib>
#include <cstring>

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

bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool permits_break(char mark) {
    return (static_cast<unsigned char>(mark) & 1) != 0;
}

} // namespace

Hyphenator::Hyphenator(HyphenDict* dictionary) : dictionary_(dictionary) {}

std::span<const std::int32_t> Hyphenator::break_points(std::string_view word) {
    breaks_.clear();
    if (dictionary_ == nullptr || word.empty()) return breaks_;
    run_library(word);
    const std::size_t mark_count = ::strnlen(marks_.data(), marks_.size());
    if (dictionary_->utf8 != 0) {
        collect_by_character(word, mark_count);
    } else {
        collect_by_byte(word, mark_count);
    }
    return breaks_;
}

void Hyphenator::run_library(std::string_view word) {
    const int size = static_cast<int>(word.size());
    word_.assign(word.begin(), word.end());
    word_.push_back('\0');
    marks_.assign(word.size() + 5, '\0');
    NonstandardOutputs outputs(size);
    hnj_hyphen_hyphenate2(dictionary_, word_.data(), size, marks_.data(), nullptr,
                          &outputs.replacements, &outputs.positions, &outputs.cuts);
}

// A UTF-8 dictionary answers one mark per character: mark j stands for the
// break after character j, which we place after that character's last byte.
void Hyphenator::collect_by_character(std::string_view word, std::size_t mark_count) {
    const std::size_t last = word.size() - 1;
    std::size_t character = 0;
    for (std::size_t i = 0; i < last && character < mark_count; ++i) {
        if (is_continuation_byte(word[i + 1])) continue; // i is not a character's end
        if (permits_break(marks_[character])) breaks_.push_back(static_cast<std::int32_t>(i));
        ++character;
    }
}

// A single-byte dictionary answers one mark per byte; a mark that would split
// a multi-byte character is ignored.
void Hyphenator::collect_by_byte(std::string_view word, std::size_t mark_count) {
    const std::size_t last = word.size() - 1;
    for (std::size_t i = 0; i < last && i < mark_count; ++i) {
        if (is_continuation_byte(word[i + 1])) continue;
        if (permits_break(marks_[i])) breaks_.push_back(static_cast<std::int32_t>(i));
    }
}

} // namespace typeset

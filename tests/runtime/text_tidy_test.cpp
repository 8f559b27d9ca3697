// The white-space rules of the story's text, in one table per rule.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "runtime/impl/text_tidy.h"

namespace {

using namespace ink::runtime::internal;

struct tidy_case {
    const char* what;
    std::string text;
    std::string kept;     // with space_at_end::keep
    std::string dropped;  // with space_at_end::drop
};

TEST(TextTidy, TidiesWhiteSpace) {
    const tidy_case cases[] = {
        {"empty", "", "", ""},
        {"only white space", " \t ", "", ""},
        {"leading white space", "  Hello", "Hello", "Hello"},
        {"leading line feed", "\nA", "A", "A"},
        {"white space right after a line feed", "A\n B", "A\nB", "A\nB"},
        // Only the character right after the line feed goes; the rest of the
        // run is a run like any other and keeps its last character.
        {"a run after a line feed", "A\n  B", "A\n B", "A\n B"},
        {"repeated line feeds", "A\n\nB", "A\nB", "A\nB"},
        {"line feeds around white space", "A\n \nB", "A\nB", "A\nB"},
        {"white space before and after a line feed", "A \n B", "A\nB", "A\nB"},
        {"a run of spaces becomes one", "A  B", "A B", "A B"},
        {"a run keeps its last character", "A \tB", "A\tB", "A\tB"},
        {"one space at the end", "A ", "A ", "A"},
        {"a run at the end", "A  ", "A ", "A"},
        {"a line feed at the end stays", " A \n", "A\n", "A\n"},
        {"a return is white space", "A\r\rB", "A\rB", "A\rB"},
    };
    for (const tidy_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const space_at_end at_end : {space_at_end::keep, space_at_end::drop}) {
            std::string text = c.text;
            text.resize(tidy_text(text.data(), static_cast<std::uint32_t>(text.size()), at_end));
            EXPECT_EQ(text, at_end == space_at_end::keep ? c.kept : c.dropped);
            EXPECT_EQ(is_tidy(c.text.data(), static_cast<std::uint32_t>(c.text.size()), at_end), text == c.text);
        }
    }
}

// The direct comparison against the library's own test, over every byte.
TEST(TextTidy, WhiteSpaceIsExactlyWhatIsspaceAcceptsInTheCLocale) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        EXPECT_EQ(is_white_space(c), std::isspace(byte) != 0) << "byte " << byte;
    }
}

// The rules one character at a time, as plainly as they can be said: the
// reference the run-at-a-time tidying must agree with.
std::string tidied_one_by_one(const std::string& text, space_at_end at_end) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool stays = true;
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (out.empty() || (i > 0 && text[i - 1] == '\n'))
                stays = false;
            else if (c == '\n')
                stays = out.back() != '\n';
            else if (i + 1 == text.size())
                stays = at_end == space_at_end::keep;
            else
                stays = !std::isspace(static_cast<unsigned char>(text[i + 1]));
        }
        if (stays) out += c;
    }
    return out;
}

// Every text of up to 7 characters from words, spaces, tabs, returns and line feeds.
TEST(TextTidy, AgreesWithTheRulesOneCharacterAtATime) {
    constexpr char alphabet[] = {'a', ' ', '\t', '\n', '\r'};
    constexpr std::size_t letters = sizeof alphabet;
    for (std::size_t length = 0; length <= 7; ++length) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < length; ++i) count *= letters;
        for (std::size_t number = 0; number < count; ++number) {
            std::string text;
            for (std::size_t rest = number, i = 0; i < length; ++i, rest /= letters) text += alphabet[rest % letters];
            for (const space_at_end at_end : {space_at_end::keep, space_at_end::drop}) {
                const std::string expected = tidied_one_by_one(text, at_end);
                std::string tidied = text;
                tidied.resize(tidy_text(tidied.data(), static_cast<std::uint32_t>(tidied.size()), at_end));
                ASSERT_EQ(tidied, expected) << "text of " << length << " characters, number " << number;
                ASSERT_EQ(is_tidy(text.data(), static_cast<std::uint32_t>(text.size()), at_end), expected == text);
            }
        }
    }
}

struct class_case {
    const char* text;
    bool blank;    // only space, tab and line feed
    bool visible;  // something that is not white space
    bool content;  // something other than space and tab
};

TEST(TextTidy, ClassifiesWhiteSpace) {
    const class_case cases[] = {
        {nullptr, true, false, false}, {"", true, false, false},   {" \t", true, false, false},
        {" \t\n", true, false, true},  {"\r", false, false, true}, {" a ", false, true, true},
    };
    for (const class_case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
        EXPECT_EQ(is_blank_text(c.text), c.blank);
        EXPECT_EQ(has_visible_text(c.text), c.visible);
        EXPECT_EQ(has_content_text(c.text), c.content);
    }
}

}  // namespace

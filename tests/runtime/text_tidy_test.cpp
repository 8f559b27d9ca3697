// The white-space rules of the story's text, in one table per rule.
#include <gtest/gtest.h>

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

struct class_case {
    const char* text;
    bool blank;    // only space, tab and line feed
    bool visible;  // something isspace does not accept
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

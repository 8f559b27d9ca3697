#include "typeset/HyphenDictionaryCheck.h"

#include <string>

#include <gtest/gtest.h>

namespace typeset {
namespace {

struct CheckCase {
    std::string name;
    std::string contents;
    std::size_t unsafe_line;  // 0: the dictionary is accepted
    // Compared word for word on a refusal; left empty, and never read, when unsafe_line is 0.
    std::string reason;
};

class DictionaryCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DictionaryCheck, RefusesTheFirstLineTheLibraryCannotHandle) {
    const CheckCase& c = GetParam();
    const auto unsafe = find_unsafe_dictionary_line(c.contents);
    if (c.unsafe_line == 0) {
        // The message reads through `unsafe`, which works because gtest evaluates the streamed
        // parts only on failure, when there is a value.
        EXPECT_FALSE(unsafe.has_value()) << "refused line " << unsafe->number << ": " << unsafe->reason;
        return;
    }
    ASSERT_TRUE(unsafe.has_value());
    EXPECT_EQ(unsafe->number, c.unsafe_line);
    EXPECT_EQ(unsafe->reason, c.reason);
}

// Exactly the longest pattern line accepted; LineTooLong adds one letter to reach 99 bytes.
const std::string kLetters98(98, 'a');

// The row names become test names, so they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Lines, DictionaryCheck,
    ::testing::Values(
        CheckCase{"OrdinaryPatternsAndSettings",
                  "UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 3\nCOMPOUNDLEFTHYPHENMIN 2\nCOMPOUNDRIGHTHYPHENMIN 2\n"
                  ".a2ch4\nab1.\nab.1\n4m1p\n\xEF\xAC\x80"
                  "1\nNEXTLEVEL\nx1y\n",
                  0, ""},
        CheckCase{"CommentsAndBlankLinesMayHoldAnything", "UTF-8\n% 1.ab and a/b=c,1,2\n\n   \nx1y\n", 0, ""},
        CheckCase{"WindowsLineEnds", "ISO8859-1\r\nx1y\r\nNOHYPHEN -\r\n", 0, ""},
        CheckCase{"LastLineWithoutLineEnd", "UTF-8\nx1y", 0, ""},
        CheckCase{"TextAfterAPatternIsIgnored", "UTF-8\nx1y 1.zz\n", 0, ""},
        CheckCase{"NoHyphenList", "UTF-8\nNOHYPHEN ',-\n", 0, ""},
        CheckCase{"LongestLines", "123456789012345678\n" + kLetters98 + "\n", 0, ""},
        CheckCase{"ReplacementOfTheIssue", "UTF-8\n.1/^2c2^^-3^3\n", 2, "a non-standard pattern (\"/\" replacement)"},
        CheckCase{"ReplacementWithPositions", "UTF-8\nx1y\nc1c/k=k,1,2\n", 3,
                  "a non-standard pattern (\"/\" replacement)"},
        CheckCase{"SlashAfterThePattern", "UTF-8\nx1y a/b\n", 2, "a non-standard pattern (\"/\" replacement)"},
        CheckCase{"DigitBeforeTheOpeningDot", "UTF-8\n1.ab\n", 2, "a digit before the pattern's opening \".\""},
        CheckCase{"DotInsideAPattern", "UTF-8\na.1b\n", 2, "a \".\" inside a pattern"},
        CheckCase{"DigitsWithoutLetters", "UTF-8\n5\n", 2, "a pattern without letters"},
        CheckCase{"NoHyphenWithoutLineEnd", "UTF-8\nNOHYPHEN", 2, "NOHYPHEN without a line end"},
        CheckCase{"NoHyphenWithAnEmptyEntry", "UTF-8\nNOHYPHEN -,,'\n", 2, "an empty entry in the NOHYPHEN list"},
        CheckCase{"NoHyphenWithNothingListed", "UTF-8\nNOHYPHEN  \n", 2, "an empty entry in the NOHYPHEN list"},
        CheckCase{"LineTooLong", "UTF-8\n" + kLetters98 + "a\n", 2, "a line longer than 98 bytes"},
        CheckCase{"EncodingLineTooLong", "1234567890123456789\nx1y\n", 1, "an encoding line longer than 18 bytes"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

}  // namespace
}  // namespace typeset

/*
 * Loads dictionaries from real paths and compares both results of load_hyphen_dictionary: the
 * holder, and the exact text written to the warning stream. A good file gives a dictionary and
 * silence. A missing, empty or unsafe file gives one warning line ending in "hyphenation is off".
 */
#include "typeset/HyphenDictionary.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/temporary_folder.h"
#include "typeset/Hyphenator.h"

namespace typeset {
namespace {

struct Loaded {
    SharedHyphenDictionary dictionary;
    std::string warnings;
};

// Gives the loader a private stream, so that the complete warning text, or its absence, can be
// compared.
Loaded load(const std::string& path) {
    std::ostringstream warnings;
    auto dictionary = load_hyphen_dictionary(path, warnings);
    return {std::move(dictionary), warnings.str()};
}

TEST(HyphenDictionary, TheRealDictionaryLoadsSilently) {
    const Loaded loaded = load(FERNHOLLOW_HYPHEN_DICTIONARY);
    ASSERT_NE(loaded.dictionary, nullptr);
    EXPECT_EQ(loaded.warnings, "");
    // Takes a bare pointer, so `loaded` has to outlive the hyphenator.
    Hyphenator hyphenator(loaded.dictionary.get());
    EXPECT_EQ(hyphenator.break_points("hyphenation").size(), 2u);
}

TEST(HyphenDictionary, AMissingFileIsOneWarning) {
    const Loaded loaded = load("/nonexistent/hyph_xx.dic");
    EXPECT_EQ(loaded.dictionary, nullptr);
    EXPECT_EQ(loaded.warnings,
              "warning: cannot read the hyphenation dictionary /nonexistent/hyph_xx.dic; "
              "hyphenation is off\n");
}

TEST(HyphenDictionary, AFolderOrAnEmptyFileIsOneWarning) {
    const fernhollow::test::temporary_folder folder("fernhollow-dictionary");
    const std::string empty = folder.write("empty.dic", "").string();
    EXPECT_EQ(load(empty).warnings, "warning: the hyphenation dictionary " + empty + " is empty; hyphenation is off\n");
    // On some platforms a folder opens like a file and fails only when read; the expected warning
    // is the one a missing file gets.
    const Loaded directory = load(folder.path().string());
    EXPECT_EQ(directory.dictionary, nullptr);
    EXPECT_EQ(directory.warnings,
              "warning: cannot read the hyphenation dictionary " + folder.path().string() + "; hyphenation is off\n");
}

// The library wrote outside its buffers on this one and the heap was gone.
TEST(HyphenDictionary, AnUnsafeLineTurnsHyphenationOffWithOneWarning) {
    const fernhollow::test::temporary_folder folder("fernhollow-dictionary");
    const std::string path = folder.write("d.dic", "UTF-8\n.1/^2c2^^-3^3\n").string();
    const Loaded loaded = load(path);
    EXPECT_EQ(loaded.dictionary, nullptr);
    // The message joins path, line number and reason; the pattern follows the encoding line, hence
    // 2.
    EXPECT_EQ(loaded.warnings, "warning: " + path +
                                   ":2: a non-standard pattern (\"/\" replacement) in the hyphenation "
                                   "dictionary; hyphenation is off\n");
}

}  // namespace
}  // namespace typeset

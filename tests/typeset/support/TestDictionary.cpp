/*
 * Hands tests dictionaries read by load_hyphen_dictionary, from a configured path or from a
 * temporary file that is written, loaded and deleted in one call. A failed load is recorded as a
 * test failure, yet the null pointer is still returned.
 */
#include "support/TestDictionary.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace typeset::testing {

SharedHyphenDictionary real_dictionary() {
    auto dictionary = load_hyphen_dictionary(FERNHOLLOW_HYPHEN_DICTIONARY);
    EXPECT_NE(dictionary, nullptr) << "missing " << FERNHOLLOW_HYPHEN_DICTIONARY;
    return dictionary;
}

SharedHyphenDictionary pattern_dictionary(const std::string& patterns) {
    // The process id keeps test processes running side by side off each other's file.
    const auto path =
        std::filesystem::temp_directory_path() / ("fernhollow-patterns-" + std::to_string(::getpid()) + ".dic");
    {
        // The inner scope closes the stream, flushing the patterns before they are read back.
        std::ofstream file(path);
        file << "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n" << patterns << "\n";
    }
    auto dictionary = load_hyphen_dictionary(path.string());
    std::filesystem::remove(path);
    EXPECT_NE(dictionary, nullptr);
    return dictionary;
}

}  // namespace typeset::testing

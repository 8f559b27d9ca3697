/*
 * Turns a pattern file into a shared libhyphen handle: the bytes are read into one string,
 * checked, then parsed from that same string. The strict loader reports the failures it detects as
 * std::runtime_error; the lenient one wraps it and turns them into a warning and a null holder.
 */
#include "typeset/HyphenDictionary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "typeset/HyphenDictionaryCheck.h"

namespace typeset {
namespace {

struct FileCloser {
    // unique_ptr skips its deleter when null, so a failed fmemopen never reaches fclose.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::optional<std::string> read_whole_file(const std::string& path) {
    std::error_code ignored;
    // The error_code overload reports failure as false instead of throwing, leaving the open below
    // to decide.
    if (std::filesystem::is_directory(path, ignored)) return std::nullopt;  // opens, but reads as empty
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return contents;
}

// The library parses from a stream; this one reads the bytes we checked.
HyphenDict* parse(std::string& contents) {
    // The stream reads directly from the string's buffer, so `contents` must outlive it.
    const File stream(::fmemopen(contents.data(), contents.size(), "r"));
    if (!stream) return nullptr;
    return hnj_hyphen_load_file(stream.get());
}

}  // namespace

SharedHyphenDictionary read_hyphen_dictionary(const std::string& path) {
    std::optional<std::string> contents = read_whole_file(path);
    if (!contents) throw std::runtime_error("cannot read the hyphenation dictionary " + path);
    // The line check finds nothing wrong with empty text, so that case needs its own test.
    if (contents->empty()) throw std::runtime_error("the hyphenation dictionary " + path + " is empty");
    // A 99-byte third line gives "<path>:3: a line longer than 98 bytes in the hyphenation
    // dictionary".
    if (const auto unsafe = find_unsafe_dictionary_line(*contents)) {
        throw std::runtime_error(path + ":" + std::to_string(unsafe->number) + ": " + unsafe->reason +
                                 " in the hyphenation dictionary");
    }
    HyphenDict* dictionary = parse(*contents);
    if (dictionary == nullptr) throw std::runtime_error("cannot read the hyphenation dictionary " + path);
    return SharedHyphenDictionary(dictionary, hnj_hyphen_free);
}

SharedHyphenDictionary load_hyphen_dictionary(const std::string& path, std::ostream& warnings) {
    try {
        return read_hyphen_dictionary(path);
    } catch (const std::runtime_error& problem) {
        // Other exceptions, such as std::bad_alloc, still reach the caller.
        warnings << "warning: " << problem.what() << "; hyphenation is off\n";
        return {};
    }
}

}  // namespace typeset

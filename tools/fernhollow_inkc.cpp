// fernhollow-inkc: compiles an ink story into a story file.
//
//   fernhollow-inkc STORY.ink [-o OUT.bin] [--listing] [--depfile FILE] [--positions] [--warnings=error]
//   fernhollow-inkc --stats STORY.ink [--warnings=error]
//   fernhollow-inkc --version | --help
//
// Diagnostics go to standard error; warnings never stop the story from being
// written, unless --warnings=error makes every warning an error. Exit status
// 0 when the story file was written, 1 on errors (nothing is written then; an
// existing output file is left as it was), 2 on a bad command line.
// --stats compiles the story and prints its statistics on standard output,
// one "name: value" line each (compiler/story_statistics.h says what they
// count), instead of writing anything. The output is written to a
// temporary file next to it and renamed into place, so that a reader never
// sees half a file; a device or a named pipe is written in place instead
// (tools/output_file.h). --listing prints the compiled instructions on standard
// output; --depfile writes a Make-style dependency file naming every source
// file read, for build systems. --positions also writes the story's source
// positions next to it, as OUT.bin.positions (story_format/position_table.h),
// so that a runtime error names the ink line; the story file itself is the
// same with or without it.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "compiler/compilation.h"
#include "compiler/compiler.h"
#include "story_format/position_table.h"
#include "tools/output_file.h"

namespace {

constexpr const char* usage =
    "usage: fernhollow-inkc STORY.ink [-o OUT.bin] [--listing] [--depfile FILE] [--positions] [--warnings=error]\n"
    "       fernhollow-inkc --stats STORY.ink [--warnings=error]\n"
    "       fernhollow-inkc --version";

struct options {
    std::string input;
    std::string output;
    std::string depfile;
    bool listing = false;
    bool warnings_as_errors = false;
    bool statistics = false;
    bool positions = false;
};

// Make escapes spaces in dependency paths with a backslash.
std::string escaped_path(const std::filesystem::path& path) {
    std::string out;
    for (char c : path.string()) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    options opts;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--version") {
            std::cout << "fernhollow-inkc " << ink::compiler::version() << '\n';
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << usage << '\n';
            return 0;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(opts.output)) {
                std::cerr << "fernhollow-inkc: " << arg << " needs a file name\n" << usage << '\n';
                return 2;
            }
        } else if (arg == "--depfile") {
            if (!value(opts.depfile)) {
                std::cerr << "fernhollow-inkc: --depfile needs a file name\n" << usage << '\n';
                return 2;
            }
        } else if (arg == "--listing") {
            opts.listing = true;
        } else if (arg == "--warnings=error") {
            opts.warnings_as_errors = true;
        } else if (arg == "--stats") {
            opts.statistics = true;
        } else if (arg == "--positions") {
            opts.positions = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "fernhollow-inkc: unknown option " << arg << '\n' << usage << '\n';
            return 2;
        } else if (opts.input.empty()) {
            opts.input = arg;
        } else {
            std::cerr << "fernhollow-inkc: only one story file, please\n" << usage << '\n';
            return 2;
        }
    }
    if (opts.input.empty()) {
        std::cerr << usage << '\n';
        return 2;
    }
    if (opts.statistics && (!opts.output.empty() || !opts.depfile.empty() || opts.listing || opts.positions)) {
        std::cerr << "fernhollow-inkc: --stats writes nothing: leave out -o, --listing, --depfile and --positions\n"
                  << usage << '\n';
        return 2;
    }
    if (opts.output.empty()) opts.output = std::filesystem::path(opts.input).replace_extension(".bin").string();
    const std::filesystem::path positions_file = ink::story_format::positions_path(opts.output);
    if (opts.positions && !fernhollow::tools::is_plain_output(opts.output)) {
        std::cerr << "fernhollow-inkc: --positions writes " << positions_file.string()
                  << " next to the story file, but " << opts.output << " is not a plain file\n";
        return 2;
    }

    ink::compiler::compile_request request;
    request.file_name = opts.input;
    request.listing = opts.listing;
    request.warnings_as_errors = opts.warnings_as_errors;
    request.statistics = opts.statistics;
    request.positions = opts.positions;
    ink::compiler::compilation result = ink::compiler::compile(request);
    int errors = 0;
    for (const ink::compiler::diagnostic& d : result.result.diagnostics) {
        std::cerr << d.to_string() << '\n';
        if (d.level == ink::compiler::diagnostic::severity::error) ++errors;
    }
    if (!result.result.ok()) {
        std::cerr << errors << (errors == 1 ? " error" : " errors") << ", no story written\n";
        return 1;
    }
    if (result.statistics) {
        std::cout << result.statistics->to_string();
        return 0;
    }
    if (opts.listing) std::cout << result.listing;
    const std::vector<std::uint8_t>& story = result.result.story;
    if (std::string failure = fernhollow::tools::write_output_file(
            opts.output, std::string_view(reinterpret_cast<const char*>(story.data()), story.size()));
        !failure.empty()) {
        std::cerr << "fernhollow-inkc: " << failure << '\n';
        return 1;
    }
    if (result.positions) {
        const std::vector<std::uint8_t> positions = result.positions->bytes();
        if (std::string failure = fernhollow::tools::write_output_file(
                positions_file.string(),
                std::string_view(reinterpret_cast<const char*>(positions.data()), positions.size()));
            !failure.empty()) {
            std::cerr << "fernhollow-inkc: " << failure << '\n';
            return 1;
        }
    }
    if (!opts.depfile.empty()) {
        std::string text = escaped_path(opts.output) + ":";
        for (const std::filesystem::path& file : result.files) text += " " + escaped_path(file);
        text += "\n";
        if (std::string failure = fernhollow::tools::write_output_file(opts.depfile, text); !failure.empty()) {
            std::cerr << "fernhollow-inkc: " << failure << '\n';
            return 1;
        }
    }
    return 0;
}

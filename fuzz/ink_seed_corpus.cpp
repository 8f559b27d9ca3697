// Writes seed corpora taken from the compiler's transcript corpus: the main
// ink file of every case, for the compiler fuzzer, and (with a second
// folder) the story each one compiles to, for the play fuzzer.
// Usage: ink_seed_corpus CASES_FOLDER INK_FOLDER [STORY_FOLDER]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler/compiler.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Long flat chains of each binary operator, past the compiler's limit on
// operators in a row, inline and as a global's value: the compiler must
// refuse them with a message, never recurse through them.
int write_operator_chains(const fs::path& folder) {
    const char* spellings[] = {"+",  "-",  "*",   "/",  "%",  "mod", "==",    "!=", "<",  ">",
                               "<=", ">=", "and", "&&", "or", "has", "hasnt", "?",  "!?", "^"};
    int written = 0;
    for (const char* spelling : spellings) {
        std::string chain = "1";
        for (int k = 0; k < 1500; ++k) chain += std::string(" ") + spelling + " 1";
        const std::string stem = "chain_" + std::to_string(written / 2);
        write(folder / (stem + "_inline.ink"), "{" + chain + "}\n");
        write(folder / (stem + "_global.ink"), "VAR x = " + chain + "\n{x}\n");
        written += 2;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ink_seed_corpus CASES_FOLDER INK_FOLDER [STORY_FOLDER]\n");
        return 2;
    }
    const fs::path stories = argc > 3 ? fs::path(argv[3]) : fs::path();
    fs::create_directories(argv[2]);
    if (!stories.empty()) fs::create_directories(stories);
    int written = 0;
    for (const auto& entry : fs::directory_iterator(argv[1])) {
        if (entry.path().extension() != ".cases") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::string name;
        std::string source;
        bool in_main = false;
        auto flush = [&] {
            if (!name.empty() && !source.empty()) {
                const std::string stem = entry.path().stem().string() + "_" + name;
                write(fs::path(argv[2]) / (stem + ".ink"), source);
                ++written;
                if (!stories.empty()) {
                    ink::compiler::compile_result result = ink::compiler::compile_source(source, "seed.ink");
                    if (result.ok())
                        write(stories / (stem + ".bin"), std::string(result.story.begin(), result.story.end()));
                }
            }
            source.clear();
            in_main = false;
        };
        while (std::getline(in, line)) {
            if (line.rfind("=== case: ", 0) == 0) {
                flush();
                name = line.substr(10);
            } else if (line.rfind("--- ", 0) == 0) {
                if (in_main) flush();
                in_main = line == "--- file: main.ink";
            } else if (in_main) {
                source += line + "\n";
            }
        }
        flush();
    }
    written += write_operator_chains(argv[2]);
    std::printf("%d ink seeds written\n", written);
    return 0;
}

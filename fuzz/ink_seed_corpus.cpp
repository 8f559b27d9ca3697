// Writes seed corpora taken from the compiler's transcript corpus: the main
// ink file of every case, for the compiler fuzzer, and (with a second
// folder) the story each one compiles to, for the play fuzzer; and the same
// for the hostile sources of hostile_seeds.h.
// Usage: ink_seed_corpus CASES_FOLDER INK_FOLDER [STORY_FOLDER]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler/compiler.h"
#include "fuzz/hostile_seeds.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed by the time this returns.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The source as an ink seed and, when there is a story folder and the source
// compiles, its story as a story seed.
void write_seed(const fs::path& inks, const fs::path& stories, const std::string& stem, const std::string& source,
                bool compile) {
    write(inks / (stem + ".ink"), source);
    if (stories.empty() || !compile) return;
    ink::compiler::compile_result result = ink::compiler::compile_source(source, "seed.ink");
    if (result.ok()) write(stories / (stem + ".bin"), std::string(result.story.begin(), result.story.end()));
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
                write_seed(argv[2], stories, entry.path().stem().string() + "_" + name, source, true);
                ++written;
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
    for (const fernhollow::fuzz::hostile_seed& seed : fernhollow::fuzz::hostile_seeds()) {
        write_seed(argv[2], stories, "hostile_" + seed.name, seed.source, seed.compile_for_play);
        ++written;
    }
    std::printf("%d ink seeds written\n", written);
    return 0;
}

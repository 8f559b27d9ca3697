/*
 * Runs one compile from source text to story bytes. The main file goes into a source_set, parsing
 * fills the syntax tree from it, generation turns the tree into bytes, and the problems found on
 * the way are taken from that same source_set at the end. The order matters, since counting needs
 * the parsed tree before generation empties it. The success test comes last and decides whether
 * bytes, positions and statistics reach the caller. The other entry points only fill in a request
 * and choose what to hand back.
 */
#include "compiler/compiler.h"

#include <stdexcept>

#include "compiler/compilation.h"
#include "compiler/generator.h"
#include "compiler/parser.h"
#include "compiler/source_reader.h"
#include "compiler/source_set.h"
#include "story_format/source_excerpt.h"

namespace ink::compiler {

std::string diagnostic::to_string() const {
    return story_format::source_excerpt{file,    line,       column, level == severity::error ? "error" : "warning",
                                        message, source_line}
        .to_string();
}

bool compile_result::ok() const {
    for (const diagnostic& d : diagnostics) {
        if (d.level == diagnostic::severity::error) return false;
    }
    return true;
}

namespace {

story_statistics statistics_of(const syntax::story& story, const source_set& sources) {
    story_statistics counts = count_statistics(story);
    // A story with no words has no longest passage, so there is no file to look up.
    if (counts.longest_passage_words > 0)
        counts.longest_passage_file = sources.file(counts.longest_passage_where.file).name;
    return counts;
}

}  // namespace

compilation compile(const compile_request& request) {
    compilation out;
    source_set sources;
    std::optional<source_file> main;
    if (request.source) {
        main.emplace();
        main->name = request.file_name.string();
        main->path = request.file_name;
        main->text = *request.source;
    } else {
        main = read_source_file(request.file_name, request.file_name.string());
    }
    // No source_set entry exists yet, so the diagnostic is built by hand. Its level is left at the
    // default, error, which makes ok() false, and the list of files stays empty.
    if (!main) {
        diagnostic d;
        d.file = request.file_name.string();
        d.line = 1;
        d.column = 1;
        d.message = "cannot read the file";
        out.result.diagnostics.push_back(std::move(d));
        return out;
    }
    int index = sources.add(std::move(*main));
    syntax::story story;
    std::vector<std::uint8_t> bytes;
    story_format::position_table positions;
    try {
        parse_story(sources, index, story);
        // Counted before code generation, which lets go of the knots' content.
        if (request.statistics && sources.error_count() == 0) out.statistics = statistics_of(story, sources);
        // Also after syntax errors: what did parse is still checked, so that
        // unknown names are reported in the same compile.
        if (!sources.error_limit_reached())
            bytes = generate_story(sources, story, request.listing ? &out.listing : nullptr,
                                   request.positions ? &positions : nullptr);
    } catch (const std::logic_error& fault) {
        // A fault of the compiler itself (the writer refuses what it was given):
        // report it like any error rather than end the author's program.
        sources.error(syntax::position{index, 1, 1}, std::string(internal_error_prefix) + fault.what());
        bytes.clear();
    }
    for (int i = 0; i < sources.size(); ++i) out.files.push_back(sources.file(i).path);
    out.result.diagnostics = sources.take_diagnostics();
    // Must come before ok() is asked: a story whose only diagnostic is one warning generates fine
    // but fails here, and its bytes are dropped.
    if (request.warnings_as_errors) {
        for (diagnostic& d : out.result.diagnostics) d.level = diagnostic::severity::error;
    }
    // The count was taken before generation, which may since have reported errors such as an
    // unknown name.
    if (!out.result.ok()) out.statistics.reset();
    if (out.result.ok()) {
        out.result.story = std::move(bytes);
        if (request.positions) out.positions = std::move(positions);
    }
    return out;
}

compilation compile_for_play(const std::filesystem::path& main_file, std::ostream& diagnostics) {
    compile_request request;
    request.file_name = main_file;
    request.positions = true;
    compilation compiled = compile(request);
    for (const diagnostic& d : compiled.result.diagnostics) diagnostics << d.to_string() << '\n';
    diagnostics << std::flush;
    return compiled;
}

compile_result compile_file(const std::filesystem::path& main_file) {
    compile_request request;
    request.file_name = main_file;
    return compile(request).result;
}

compile_result compile_source(std::string_view source, const std::filesystem::path& file_name) {
    compile_request request;
    request.file_name = file_name;
    // The request only views the caller's text, which must stay alive until compile returns.
    request.source = source;
    return compile(request).result;
}

std::string_view version() {
    return "0.2.0";
}

}  // namespace ink::compiler

/*
 * Turns the code generator's notes into annotations for the story format's listing: container
 * names are passed on, and each noted offset gets its source line as `name:12: text`.
 */
#include "compiler/listing.h"

#include "story_format/listing.h"

namespace ink::compiler {

std::string make_listing(const std::vector<std::uint8_t>& story, const listing_notes& notes,
                         const source_set& sources) {
    story_format::listing_annotations annotations{notes.containers, {}};
    annotations.lines.reserve(notes.lines.size());
    for (const auto& [offset, where] : notes.lines) {
        const source_file& source = sources.file(where.file);
        std::string text(source.line(where.line));
        std::size_t first = text.find_first_not_of(" \t");
        // A blank line becomes empty text, leaving just the name and number.
        text.erase(0, first == std::string::npos ? text.size() : first);
        annotations.lines.emplace_back(offset, source.name + ":" + std::to_string(where.line) + ": " + text);
    }
    return story_format::make_listing(story, annotations);
}

}  // namespace ink::compiler

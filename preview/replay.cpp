/*
 * Steps a story view through recorded choices, matching each against what the view offers at that
 * moment.
 */
#include "preview/replay.h"

namespace preview {

std::optional<std::uint32_t> find_choice(const std::vector<std::string>& offered, const TakenChoice& taken) {
    // The old index goes first so that equal texts stay apart: with "Go" offered twice and index 1
    // taken, this gives 1, where the search below would give 0.
    if (taken.index < offered.size() && offered[taken.index] == taken.text) return taken.index;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (offered[i] == taken.text) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

std::size_t replay(StoryView& view, const std::vector<TakenChoice>& path) {
    std::size_t taken = 0;
    for (const TakenChoice& choice : path) {
        // At the end the one choice is the view's "Begin again", never one of the story's.
        if (view.ended()) break;
        std::vector<std::string> offered;
        for (const Paragraph& paragraph : view.choices()) offered.push_back(paragraph.text);
        const std::optional<std::uint32_t> index = find_choice(offered, choice);
        if (!index) break;
        view.choose(*index);
        ++taken;
    }
    return taken;
}

}  // namespace preview

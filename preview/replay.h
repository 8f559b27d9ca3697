// Playing an author's reading again on a story compiled anew.
//
// A taken choice is found again by its text, since an edit above it may have
// moved its index: the choice at the same index when its text is the same,
// otherwise the first offered with that text. A choice whose text is gone no
// longer exists, and the replay stops there, so the author sees the passage
// that offered it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "view/StoryView.h"

namespace preview {

// The index in `offered` of the choice that is `taken`, or nothing.
std::optional<std::uint32_t> find_choice(const std::vector<std::string>& offered, const TakenChoice& taken);

// Takes the choices of `path` in order on `view`, stopping at the first that
// no longer exists (or at the story's end); returns how many it took. What
// the story raises on the way reaches the caller.
std::size_t replay(StoryView& view, const std::vector<TakenChoice>& path);

}  // namespace preview

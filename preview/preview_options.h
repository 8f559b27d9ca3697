// The command line of fernhollow-preview: STORY.ink [--knot NAME].
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace preview {

inline constexpr const char* kPreviewUsage = "usage: fernhollow-preview STORY.ink [--knot NAME]";

struct PreviewOptions {
    std::filesystem::path story;      // the main ink file
    std::optional<std::string> knot;  // where every reading starts; unset: the story's top
    bool help = false;
};

// A command line that cannot be understood; the message says why.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `arguments` leaves out the program name. Throws UsageError.
PreviewOptions parse_preview_options(std::span<const char* const> arguments);

}  // namespace preview

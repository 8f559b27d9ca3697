#include "preview/source_watch.h"

#include <system_error>

namespace preview {

SourceWatch::Stamp SourceWatch::stamp_of(const std::filesystem::path& file) {
    std::error_code failure;
    Stamp stamp;
    stamp.modified = std::filesystem::last_write_time(file, failure);
    if (failure) return Stamp{};
    stamp.size = std::filesystem::file_size(file, failure);
    if (failure) return Stamp{};
    stamp.exists = true;
    return stamp;
}

void SourceWatch::watch(const std::vector<std::filesystem::path>& files) {
    files_ = files;
    stamps_.clear();
    for (const std::filesystem::path& file : files_) stamps_.push_back(stamp_of(file));
}

bool SourceWatch::changed() const {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!(stamp_of(files_[i]) == stamps_[i])) return true;
    }
    return false;
}

}  // namespace preview

#include "zentorix/settings/recent_file_list.h"

#include <algorithm>

namespace zentorix::settings {

void RecentFileList::add(std::string_view path) {
    if (path.empty()) return;
    std::string added(path);  // path may view one of our own entries
    // File names on Linux are case-sensitive, so only an identical path is the same file.
    auto found = std::find(entries_.begin(), entries_.end(), added);
    auto last = found == entries_.end() ? entries_.end() - 1 : found;
    std::move_backward(entries_.begin(), last, last + 1);
    entries_.front() = std::move(added);
}

void RecentFileList::remove(std::size_t index) {
    if (index >= kCapacity) return;
    std::move(entries_.begin() + static_cast<std::ptrdiff_t>(index) + 1, entries_.end(),
              entries_.begin() + static_cast<std::ptrdiff_t>(index));
    entries_.back().clear();
}

void RecentFileList::set(std::size_t index, std::string path) {
    if (index < kCapacity) entries_[index] = std::move(path);
}

}  // namespace zentorix::settings

/*
 * Keeps a fixed-size, newest-first search history inside the editor settings, with
 * searchHistoryCount counting the slots in use.
 */
#include "zentorix/search/search_history.h"

#include <algorithm>

namespace zentorix::search {

bool rememberSearchText(settings::EditorSettings& settings, const std::string& text) {
    auto& history = settings.searchHistory;
    // The count is clamped to the array size, so a stored count that is too large cannot reach
    // past the array.
    std::size_t used = std::min<std::size_t>(settings.searchHistoryCount, history.size());
    if (std::find(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(used), text) !=
        history.begin() + static_cast<std::ptrdiff_t>(used)) {
        return false;
    }
    // Every slot moves down one place and the last one drops off; the count then grows by one at
    // most, so a full history stays full.
    std::move_backward(history.begin(), history.end() - 1, history.end());
    history.front() = text;
    settings.searchHistoryCount = static_cast<std::uint16_t>(std::min(used + 1, history.size()));
    return true;
}

}  // namespace zentorix::search

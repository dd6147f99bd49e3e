/*
 * Visits every entry summary of tabs 1 through 11 in order. It opens a reader for each tab and
 * reads as many summaries as the store counts for that tab, and the first failing step ends the
 * walk and is returned.
 */
#include "zentorix/core/group/tab_walk.h"

#include "zentorix/core/store_cursors.h"

namespace zentorix::core::group {

namespace {

constexpr std::uint8_t kFirstTab = 1;
constexpr std::uint8_t kLastTab = 11;

}  // namespace

TabWalkStep walkTabs(const StoreApi& store, const std::function<void(const EntrySummary&)>& visit) {
    for (std::uint8_t tab = kFirstTab; tab <= kLastTab; ++tab) {
        TagReader reader(store, tab);
        if (!reader.opened()) return TabWalkStep::Open;
        std::uint16_t count = 0;
        if (store.TL_readTagWeightCount(tab, &count) != TL_OK) return TabWalkStep::Count;
        // One summary object is reused for every read, so visit must copy what it keeps.
        EntrySummary summary{};
        for (std::uint16_t n = 0; n < count; ++n) {
            if (reader.read(summary) != TL_OK) return TabWalkStep::Read;
            visit(summary);
        }
    }
    return TabWalkStep::None;
}

}  // namespace zentorix::core::group

// The favourites list an entry or group names, read back through the store.
#pragma once

#include <cstdint>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_binding.h"

namespace zentorix::testing {

// 0 for none, 1..5 for a list; -1 when the entry cannot be read.
inline int favouriteOf(const core::StoreApi& api, uint16_t id) {
    if (core::isGroupId(id)) {
        if (api.TL_openGroup(id) != 0) return -1;
        GroupRecord group{};
        GroupStamp stamp{};
        const int16_t read = api.TL_readGroupData(&group, &stamp);
        api.TL_closeGroup();
        return read == 0 ? group.favourite : -1;
    }
    KojinRecord record{};
    return api.TL_readKojin(&record, id) == 0 ? record.favourite : -1;
}

}  // namespace zentorix::testing

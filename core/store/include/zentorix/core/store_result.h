#pragma once

#include <cstdint>

#include "zentorix/store.h"

namespace zentorix::core {

// The store's result codes by name.
enum class StoreResult : std::int16_t {
    Ok = TL_OK,
    Failed = TL_ERR_GENERAL,
    FileInUse = TL_ERR_IN_USE,
    MissingMember = TL_ERR_MISSING_MEMBER,
    BadVersion = TL_ERR_VERSION,
    NotPhonebook = TL_ERR_NOT_PHONEBOOK,
    CannotOpen = TL_ERR_FILE,
    StoreFull = TL_STORE_FULL,
};

constexpr StoreResult storeResult(std::int16_t code) {
    return static_cast<StoreResult>(code);
}
constexpr bool succeeded(std::int16_t code) {
    return code == TL_OK;
}

// How a close treats the changes of the working copy.
enum class CloseMode : std::int16_t {
    KeepChanges = 0,     // write the compacted phonebook over the file
    DiscardChanges = 1,  // drop the working copy
};

}  // namespace zentorix::core

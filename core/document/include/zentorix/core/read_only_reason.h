#pragma once

#include <cerrno>
#include <cstdint>

#include "zentorix/ids/string_id.h"

namespace zentorix::core {

// The words for why the store opened a phonebook for reading only (the
// system error number TL_getReadOnlyReason gives).
constexpr StringId readOnlyReasonText(std::int32_t reason) {
    switch (reason) {
        case EROFS:
            return StringId::ReasonReadOnlyFileSystem;
        case EBUSY:
            return StringId::ReasonHeldByAnotherProgram;
        default:
            return StringId::ReasonNoWritePermission;
    }
}

}  // namespace zentorix::core

#pragma once

#include <cstdint>

#include "zentorix/store.h"

namespace zentorix::store {

// Every exported function runs its body through here: nothing escapes the
// C interface, whatever goes wrong inside (a failed allocation included).
template <class Body>
int16_t guarded(Body&& body) noexcept {
    try {
        return static_cast<int16_t>(body());
    } catch (...) {
        return TL_ERR_GENERAL;
    }
}

}  // namespace zentorix::store

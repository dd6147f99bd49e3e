#pragma once

#include <cstdint>

namespace zentorix::store {

// Every exported function runs its body through here: nothing escapes the
// C interface, whatever goes wrong inside (a failed allocation included).
template <class Body>
int16_t guarded(Body&& body) noexcept {
    try {
        return static_cast<int16_t>(body());
    } catch (...) {
        return -1;
    }
}

}  // namespace zentorix::store

// The five favourites-list names of the favourites block.
#include <algorithm>
#include <cstring>

#include "api_guard.h"
#include "front_part.h"
#include "store_state.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

constexpr int kNameSize = TL_FAVOURITE_NAME_SIZE;

// Number 0 means all names, 1..5 one of them; nothing beyond the block's count or the five places.
bool nameRange(const Store& store, uint16_t number, int& first, int& count) {
    // Capped at five even if the block's count says more. Number 0 is accepted when the count is 0
    // and then copies nothing.
    const int held = std::min<int>(store.front.favouritesCount(), TL_FAVOURITE_COUNT);
    // With a block count of 3, number 4 is refused and number 0 yields names 1..3.
    if (number > TL_FAVOURITE_COUNT || number > store.front.favouritesCount()) return false;
    first = number == 0 ? 0 : number - 1;
    count = number == 0 ? held : 1;
    return true;
}

int readNames(const Store& store, uint16_t number, char* names) {
    int first = 0;
    int count = 0;
    if (!store.isOpen() || names == nullptr || !nameRange(store, number, first, count)) return TL_ERR_GENERAL;
    for (int i = 0; i < count; ++i) {
        const uint8_t* name = store.front.favouriteName(first + i);
        // Stored names fill kNameSize bytes and need no terminator; a full-length name is copied
        // without one.
        const std::size_t length = strnlen(reinterpret_cast<const char*>(name), kNameSize);
        char* place = names + kNameSize * i;
        std::memcpy(place, name, length);
        if (length < kNameSize) place[length] = '\0';
    }
    return 0;
}

int writeNames(Store& store, uint16_t number, const char* names) {
    int first = 0;
    int count = 0;
    if (!store.isOpen() || names == nullptr || !nameRange(store, number, first, count)) return TL_ERR_GENERAL;
    if (store.ensureWorkingCopy() != 0) return TL_ERR_GENERAL;
    for (int i = 0; i < count; ++i) {
        // Each input name takes a fixed kNameSize-byte place whatever its length, so the caller's
        // buffer must hold count such places.
        const auto* input = reinterpret_cast<const uint8_t*>(names + kNameSize * i);
        uint8_t* name = store.front.favouriteName(first + i);
        // A name ends at the first space, control character or DEL.
        bool ended = false;
        for (int b = 0; b < kNameSize; ++b) {
            // A NUL (below 33) ends the name too; everything after the end is zeroed, so "AB CD"
            // is stored as "AB" followed by zeros.
            if (!ended && (input[b] < 33 || input[b] == 127)) ended = true;
            name[b] = ended ? 0 : input[b];
        }
    }
    return 0;
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" {

int16_t TL_readOkonomi(uint16_t number, char* names) {
    return guarded([&] { return readNames(theStore(), number, names); });
}

int16_t TL_writeOkonomi(uint16_t number, const char* names) {
    return guarded([&] { return writeNames(theStore(), number, names); });
}

}  // extern "C"

// A working copy brought up to date as a phonebook file of its own, so that
// the changes of an editor that ends without saving can be recovered.
#include <cstring>
#include <vector>

#include "api_guard.h"
#include "front_part.h"
#include "store_state.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

int checkpointWorkingCopy(Store& store) {
    if (!store.isOpen()) return TL_ERR_GENERAL;
    // Without a working copy the file itself holds every change there is.
    if (store.phase != Phase::Working) return TL_OK;
    // Older files have smaller index tables: the newest ones would cover records.
    if (store.front.fileVersion != 4 || store.front.recordsStart != kFrontPartSize) return TL_OK;
    if (!store.flushPending()) return TL_ERR_GENERAL;
    std::vector<uint8_t> image(kFrontPartSize, 0);
    std::memcpy(image.data(), store.front.header.data(), store.front.header.size());
    std::memcpy(image.data() + kFavouritesOffset, store.front.favourites.data(), kFavouritesSize);
    writeSlots(store.front.individuals, store.front.groups, image.data());
    return store.writeAt(0, image) ? TL_OK : TL_ERR_GENERAL;
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" int16_t TL_checkpointWorkingCopy(void) {
    return guarded([] { return checkpointWorkingCopy(theStore()); });
}

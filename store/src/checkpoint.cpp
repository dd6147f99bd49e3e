// A working copy brought up to date as a phonebook file of its own, so that
// the changes of an editor that ends without saving can be recovered.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "api_guard.h"
#include "byte_order.h"
#include "compaction.h"
#include "file_io.h"
#include "front_part.h"
#include "store_state.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

// Every change appends its record, so a long session of small edits grows
// the working copy without end; past this many times the phonebook's size it
// is written again compacted, as a save would write it.
constexpr uint64_t kGrowthBeforeCompaction = 2;

bool outgrewPhonebook(const Store& store) {
    struct stat phonebook {};
    if (::fstat(store.phonebookFd(), &phonebook) != 0) return false;
    return store.fileSize > kGrowthBeforeCompaction * static_cast<uint64_t>(phonebook.st_size);
}

// Replaces the working copy with a compacted one under the same name (whole
// at every moment, for recovery) and goes on in that.
int compactWorkingCopy(Store& store) {
    const uint16_t writerVersion = loadU16(store.front.header.data() + 16);
    {
        AtomicFileWriter out;
        // The format value 0 keeps the magic and version the copy has.
        if (!out.begin(store.workPath) || writeCompactedFile(store, writerVersion, 0, out) != 0 || !out.commit()) {
            return TL_ERR_GENERAL;
        }
    }
    UniqueFd compacted(::open(store.workPath.c_str(), O_RDWR | O_CLOEXEC));
    if (!compacted.valid()) return TL_ERR_GENERAL;
    platform::lockExclusive(compacted.get());
    store.fd = std::move(compacted);
    return store.loadFrontPart();
}

int checkpointWorkingCopy(Store& store) {
    if (!store.isOpen()) return TL_ERR_GENERAL;
    // Without a working copy the file itself holds every change there is.
    if (store.phase != Phase::Working) return TL_OK;
    // Older files have smaller index tables: the newest ones would cover records.
    if (store.front.fileVersion != 4 || store.front.recordsStart != kFrontPartSize) return TL_OK;
    if (!store.flushPending()) return TL_ERR_GENERAL;
    if (outgrewPhonebook(store)) return compactWorkingCopy(store);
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

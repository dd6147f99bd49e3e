#pragma once

#include <cstdint>
#include <vector>

namespace zentorix::store {

class Store;

// Builds the compacted image of the open store: front part as held, then
// every record in use re-encoded, in slot order. The store itself is not
// changed. 0, or -1 when a record cannot be read or has the wrong kind.
int buildCompactedImage(const Store& store, uint16_t writerVersion, int16_t format, std::vector<uint8_t>& image);

// Deletes every individual entry with an IP fax address, as the ordinary delete does.
int purgeIpFaxEntries(Store& store);

}  // namespace zentorix::store

#pragma once

#include <cstdint>
#include <vector>

namespace zentorix::store {

class Store;

class AtomicFileWriter;

// Writes the compacted file of the open store: front part as held, then
// every record in use re-encoded, in slot order. The store itself is not
// changed. 0, or -1 when a record cannot be read or has the wrong kind or a
// write fails.
int writeCompactedFile(const Store& store, uint16_t writerVersion, int16_t format, AtomicFileWriter& out);

// Deletes every individual entry with an IP fax address, as the ordinary delete does.
int purgeIpFaxEntries(Store& store);

}  // namespace zentorix::store

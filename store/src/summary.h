#pragma once

#include <cstdint>
#include <span>

#include "zentorix/store.h"

namespace zentorix::store {

class Store;

// Fills the summary of an entry or group of the open store; -1 when the id
// has no slot in use or its record cannot be read. A group writes only its
// id, name and reading; the caller's other bytes stay.
int fillSummary(const Store& store, uint16_t id, EntrySummary& out);

// The same from record bytes already read.
int fillSummaryFromRecord(std::span<const uint8_t> record, uint16_t id, EntrySummary& out);

// Whether fillSummary would succeed, found without copying a text.
bool summaryReadable(const Store& store, uint16_t id);

}  // namespace zentorix::store

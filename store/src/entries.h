#pragma once

#include <cstdint>

namespace zentorix::store {

class Store;

// Whether the id names an existing slot that is free.
bool isDeletedIndex(const Store& store, uint16_t id);

// The ordinary delete of an individual entry: out of every group, out of the counts, slot freed.
int deleteEntry(Store& store, uint16_t id);

}  // namespace zentorix::store

#pragma once

#include "zentorix/interchange/seal.h"
#include "zentorix/store.h"

namespace zentorix::interchange {

// Seals the two password fields of a record from an older phonebook, which
// holds them as typed. A field that is empty or already sealed stays as it
// is, so a file that went through the older format once is never sealed
// twice. Returns whether the record changed. A field that cannot be sealed
// keeps its text; the caller decides what to do with such a record.
bool resealSecretFields(KojinRecord& record, const RunKeyMaterial& material);

}  // namespace zentorix::interchange

#pragma once

// The imports share the entry sheet's duplicate rule.

#include "zentorix/core/entry/duplicate_rule.h"

namespace zentorix::interchange::csv {

using core::entry::duplicateCheckValue;
using core::entry::DuplicateTable;
using core::entry::GroupDuplicates;
using core::entry::GroupKey;
using core::entry::IndividualDuplicates;
using core::entry::IndividualKey;
using core::entry::keyOf;

}  // namespace zentorix::interchange::csv

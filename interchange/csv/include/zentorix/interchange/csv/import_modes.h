#pragma once

// The user's CSV import modes as the store keeps them for its import.

#include <array>
#include <cstdint>

#include "zentorix/core/store_binding.h"
#include "zentorix/settings/editor_settings.h"

namespace zentorix::interchange::csv {

// The 78-byte mode entry the store keeps: the name in the code page (at most
// 41 bytes, zero-padded to 42), the column count (u16) and 17 field codes (u16).
std::array<std::uint8_t, 78> importModeRecord(const settings::CsvImportMode& mode, int codePage);
// TL_IniInfoSetReadInfoNum with the count, then TL_IniInfoSetReadInfo for each mode.
void handImportModesToStore(const core::StoreApi& store, const settings::EditorSettings& settings, int codePage);

}  // namespace zentorix::interchange::csv

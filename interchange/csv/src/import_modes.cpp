/*
 * Packs the editor's CSV import modes into 78-byte records and hands them to the store, the count
 * first and then each record by index.
 */
#include "zentorix/interchange/csv/import_modes.h"

#include <cstring>
#include <string>
#include <string_view>

#include "zentorix/platform/text_code_page.h"

namespace zentorix::interchange::csv {

// The name bytes start at offset 0, cut to kMaxNameCharacters bytes. The field count is a
// little-endian word at 42, and the field codes start at 44. Unused bytes stay zero.
std::array<std::uint8_t, 78> importModeRecord(const settings::CsvImportMode& mode, int codePage) {
    std::array<std::uint8_t, 78> record{};
    std::string name = platform::encodeUtf8ToCodePage(mode.name, codePage, platform::Unmappable::Substitute).bytes;
    std::string_view cut = platform::cutToByteLimit(name, settings::CsvImportMode::kMaxNameCharacters, codePage);
    std::memcpy(record.data(), cut.data(), cut.size());
    auto putWord = [&record](std::size_t at, std::uint16_t value) {
        record[at] = static_cast<std::uint8_t>(value & 0xFF);
        record[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    putWord(42, mode.fieldCount);
    // Code i goes at 44 + 2i, so code 1 fills bytes 46 and 47, and a value of 0x1234 is written as
    // 0x34 then 0x12.
    for (std::size_t i = 0; i < mode.fieldCodes.size(); ++i) putWord(44 + 2 * i, mode.fieldCodes[i]);
    return record;
}

void handImportModesToStore(const core::StoreApi& store, const settings::EditorSettings& settings, int codePage) {
    store.TL_IniInfoSetReadInfoNum(settings.csvImportModeCount);
    for (std::uint16_t i = 0; i < settings.csvImportModeCount; ++i) {
        std::array<std::uint8_t, 78> record = importModeRecord(settings.csvImportModes[i], codePage);
        store.TL_IniInfoSetReadInfo(i, record.data());
    }
}

}  // namespace zentorix::interchange::csv

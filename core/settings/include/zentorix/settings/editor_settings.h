#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zentorix/platform/registry.h"
#include "zentorix/settings/profile.h"
#include "zentorix/settings/recent_file_list.h"
#include "zentorix/settings/window_placement.h"

namespace zentorix::settings {

// Display item codes: the columns the main list can show.
enum class DisplayItem : std::uint16_t {
    Name = 2,
    Nickname = 3,
    Company1 = 4,
    FaxNumber = 5,
    AddressNumber = 6,
    VoiceNumber = 7,
    Email = 8,
    Memo = 9,
    DateOfEntry = 18,
    Company2 = 19,
};

struct CsvImportMode {
    static constexpr std::size_t kMaxNameCharacters = 41;
    static constexpr std::size_t kMaxFields = 17;

    std::string name;
    std::uint16_t fieldCount = 2;
    std::array<std::uint16_t, kMaxFields> fieldCodes{2, 5};
};

// The editor's own settings: read once at start-up, changed in memory by
// their owners while the program runs, written once at the end.
class EditorSettings {
public:
    static constexpr std::size_t kMaxDisplayItems = 12;
    static constexpr std::size_t kMaxCsvImportModes = 10;
    static constexpr std::size_t kMaxSearchHistory = 10;

    WindowPlacement window;
    std::string currentLanguage;  // the language chosen last; empty: none stored, the locale decides
    std::uint16_t displayItemCount = 4;
    std::array<std::uint16_t, kMaxDisplayItems> displayItems{2, 3, 5, 4};
    std::array<std::uint16_t, kMaxDisplayItems> displayColumnWidths{};  // 0 = share the free width
    std::uint16_t faxTypeReadMode = 0;  // 0 outside line, 1 extension: see importedFaxLineType()
    std::uint16_t printMode = 0;
    std::uint16_t csvWriteMode = 0;
    std::uint16_t csvImportErrorDisposal = 0;
    std::uint16_t csvImportModeCount = 0;
    std::array<CsvImportMode, kMaxCsvImportModes> csvImportModes;
    std::uint16_t searchHistoryCount = 0;
    std::array<std::string, kMaxSearchHistory> searchHistory;
    std::int32_t sortColumn = -1;  // -1 = none
    std::int32_t sortOrder = -1;   // 1 ascending, 0 descending, -1 none
    std::uint32_t newFile = 0;     // 1 = the previous run ended with an unnamed document
    RecentFileList recentFiles;
    std::uint32_t previewPages = 0;  // 0 = the print preview's own choice

    // Resets every copy to its default, then reads all settings.
    void readAll(Profile& profile, ScreenSize screen);
    void readAll(const platform::RegKey& root, ScreenSize screen);
    void readAll(platform::Registry& registry, ScreenSize screen);

    // Writes all settings in their fixed order.
    void writeAll(Profile& profile) const;
    // The sections that dialogs write at their OK, so that a process that
    // ends without its usual exit keeps them: DispMember (items and column
    // widths), FaxType, SortBy, Language, and the recent-file list whenever
    // it changes.
    void writeDisplayItems(Profile& profile) const;
    void writeLanguage(Profile& profile) const;
    void writeRecentFiles(Profile& profile) const;
    void writeFaxTypeReadMode(Profile& profile) const;
    void writeSort(Profile& profile) const;
    void writeAll(const platform::RegKey& root) const;
    // Also saves the hive; the result says why it could not.
    platform::RegistryResult writeAll(platform::Registry& registry) const;

    void addRecentFile(std::string_view path) { recentFiles.add(path); }

    // The line type the imports give fax numbers whose source names none:
    // extension when the fax type read mode is 1, else outside line.
    std::uint8_t importedFaxLineType() const { return faxTypeReadMode == 1 ? 1 : 0; }

    // The phonebook to open at start: none after an unnamed document, else the newest recent file.
    std::string startupFilePath() const { return newFile != 0 ? std::string() : recentFiles.value(0); }
    // The flag written at exit: 1 when the document was unnamed (in the temporary working file).
    static std::uint32_t newFileFlag(std::string_view currentPath, std::string_view temporaryPath) {
        return currentPath.empty() || currentPath == temporaryPath ? 1 : 0;
    }
};

}  // namespace zentorix::settings

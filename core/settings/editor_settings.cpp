/*
 * Moves EditorSettings between a Profile and memory. readAll resets the object, reads each
 * section, then corrects the window rectangle and clamps every table count. writeAll stores the
 * sections in a fixed order and reuses the narrow write methods that dialogs call on their own, so
 * both paths produce the same entries. The RegKey and Registry overloads only wrap the settings
 * key in a RegistryProfile, and the Registry writer flushes the current user's hive afterwards.
 */
#include "zentorix/settings/editor_settings.h"

#include <algorithm>

namespace zentorix::settings {

namespace {

constexpr const char* kFaxWinSts = "FaxWinSts";
constexpr const char* kLanguage = "Language";
constexpr const char* kDispMember = "DispMember";
constexpr const char* kFaxType = "FaxType";
constexpr const char* kPrintKind = "PrintKind";
constexpr const char* kReadCsv = "ReadCSV";
constexpr const char* kCsvWriteKind = "CSVWriteKind";
constexpr const char* kReadMode = "ReadMode";
constexpr const char* kSearchKey = "SearchKey";
constexpr const char* kSortBy = "SortBy";
constexpr const char* kOthers = "Others";
constexpr const char* kRecentFileList = "Recent File List";
constexpr const char* kPreviewSection = "Settings";

constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // -1 as stored

// Builds entry names such as Key3 or, with two indices, ReadInfo_3_5; callers choose whether the
// index counts from 0 or 1.
std::string numbered(const char* prefix, std::size_t n) {
    return prefix + std::to_string(n);
}
std::string numbered(const char* prefix, std::size_t n, std::size_t m) {
    return prefix + std::to_string(n) + "_" + std::to_string(m);
}

// Keeps the low 16 bits, so a stored 0x0001000C becomes 12; every uint16_t field read in readAll
// goes through here.
std::uint16_t word(std::uint32_t value) {
    return static_cast<std::uint16_t>(value);
}

// The counts bound the loops over fixed tables, so they are held to the table size.
std::uint16_t count(std::uint32_t stored, std::size_t limit) {
    // Truncates to 16 bits first, then clamps: a stored 25 with limit 10 gives 10, and 0x00010003
    // gives 3.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(word(stored), static_cast<std::uint32_t>(limit)));
}

// Cuts UTF-8 text after the given number of characters, never inside one.
std::string cutCharacters(std::string text, std::size_t characters) {
    // Counts only lead bytes, since continuation bytes have the form 10xxxxxx; with characters 2,
    // "äbc" (C3 A4 62 63) reaches seen == 2 at byte 3 and keeps "äb", while shorter text comes
    // back whole.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
        if (seen == characters) {
            text.resize(i);
            break;
        }
        ++seen;
    }
    return text;
}

}  // namespace

// Overwrites the whole object: each field is read with its own fallback, and table slots beyond
// the counts read below keep their defaults rather than values from an earlier read.
void EditorSettings::readAll(Profile& profile, ScreenSize screen) {
    *this = EditorSettings();

    window.posX = word(profile.readInt(kFaxWinSts, "PosX", 0));
    window.posY = word(profile.readInt(kFaxWinSts, "PosY", 0));
    window.sizeH = word(profile.readInt(kFaxWinSts, "SizeH", 0));
    window.sizeW = word(profile.readInt(kFaxWinSts, "SizeW", 0));
    // Runs only after all four figures are in, since its check compares position plus size against
    // the screen.
    window.fitToScreen(screen);

    searchHistoryCount = count(profile.readInt(kSearchKey, "KeyNum", 0), kMaxSearchHistory);
    for (std::size_t i = 0; i < searchHistoryCount; ++i) {
        // History entries count from 1 (Key1 to Key10), unlike the CSV and display entries, which
        // count from 0.
        searchHistory[i] = profile.readString(kSearchKey, numbered("Key", i + 1), "");
    }

    currentLanguage = profile.readString(kLanguage, "CurLang", "");

    csvImportModeCount = count(profile.readInt(kReadCsv, "Num", 0), kMaxCsvImportModes);
    for (std::size_t d = 0; d < csvImportModeCount; ++d) {
        CsvImportMode& mode = csvImportModes[d];
        mode.name = cutCharacters(profile.readString(kReadCsv, numbered("ReadName_", d), ""),
                                  CsvImportMode::kMaxNameCharacters);
        // Clamped to 17 so the inner loop stays inside fieldCodes; slots past the count keep their
        // default codes.
        mode.fieldCount = count(profile.readInt(kReadCsv, numbered("ReadNum_", d), 0), CsvImportMode::kMaxFields);
        for (std::size_t j = 0; j < mode.fieldCount; ++j) {
            mode.fieldCodes[j] = word(profile.readInt(kReadCsv, numbered("ReadInfo_", d, j), 0));
        }
    }

    csvImportErrorDisposal = word(profile.readInt(kReadMode, "ErrDispose", 0));
    printMode = word(profile.readInt(kPrintKind, "PrintMode", 0));
    // The fallback becomes -1 after the cast, so an absent entry means no sort; a stored
    // 0xFFFFFFFF reads the same way.
    sortColumn = static_cast<std::int32_t>(profile.readInt(kSortBy, "Column", kNone));
    sortOrder = static_cast<std::int32_t>(profile.readInt(kSortBy, "Order", kNone));

    displayItemCount = count(profile.readInt(kDispMember, "DispNum", 0), kMaxDisplayItems);
    // Zero also covers a stored count whose low 16 bits are 0; the defaults below are then used,
    // and no DispInfo or DispCol entry is read.
    if (displayItemCount == 0) {
        // First start: name, nickname, fax number, company 1.
        displayItemCount = 4;
        displayItems = {2, 3, 5, 4};
        displayColumnWidths = {};
    } else {
        for (std::size_t d = 0; d < displayItemCount; ++d) {
            displayItems[d] = word(profile.readInt(kDispMember, numbered("DispInfo", d), 0));
            displayColumnWidths[d] = word(profile.readInt(kDispMember, numbered("DispCol", d), 0));
        }
    }

    csvWriteMode = word(profile.readInt(kCsvWriteKind, "WriteMode", 0));
    faxTypeReadMode = word(profile.readInt(kFaxType, "CurFaxType", 0));
    newFile = profile.readInt(kOthers, "NewFile", 0);
    for (std::size_t i = 0; i < recentFiles.size(); ++i) {
        recentFiles.set(i, profile.readString(kRecentFileList, numbered("File", i + 1), ""));
    }
    previewPages = profile.readInt(kPreviewSection, "PreviewPages", 0);
}

void EditorSettings::readAll(const platform::RegKey& root, ScreenSize screen) {
    RegistryProfile profile(root);
    readAll(profile, screen);
}

void EditorSettings::readAll(platform::Registry& registry, ScreenSize screen) {
    readAll(registry.currentUserKey(kSettingsRoot), screen);
}

void EditorSettings::writeDisplayItems(Profile& profile) const {
    // Rows are written only when DispNum is accepted; the loop clamps to the table size because
    // displayItemCount is a public field that may exceed it.
    if (profile.writeInt(kDispMember, "DispNum", displayItemCount)) {
        for (std::size_t d = 0; d < std::min<std::size_t>(displayItemCount, kMaxDisplayItems); ++d) {
            profile.writeInt(kDispMember, numbered("DispInfo", d), displayItems[d]);
            profile.writeInt(kDispMember, numbered("DispCol", d), displayColumnWidths[d]);
        }
    }
}

void EditorSettings::writeFaxTypeReadMode(Profile& profile) const {
    profile.writeInt(kFaxType, "CurFaxType", faxTypeReadMode);
}

void EditorSettings::writeSort(Profile& profile) const {
    // Order is written only when Column was accepted; the cast stores -1 as 0xFFFFFFFF, which
    // readAll turns back into -1.
    if (profile.writeInt(kSortBy, "Column", static_cast<std::uint32_t>(sortColumn))) {
        profile.writeInt(kSortBy, "Order", static_cast<std::uint32_t>(sortOrder));
    }
}

void EditorSettings::writeAll(Profile& profile) const {
    // The window's values stop at the first one refused.
    (void)(profile.writeInt(kFaxWinSts, "PosX", window.posX) && profile.writeInt(kFaxWinSts, "PosY", window.posY) &&
           profile.writeInt(kFaxWinSts, "SizeH", window.sizeH) && profile.writeInt(kFaxWinSts, "SizeW", window.sizeW));

    writeLanguage(profile);

    writeDisplayItems(profile);
    writeFaxTypeReadMode(profile);
    profile.writeInt(kPrintKind, "PrintMode", printMode);

    // The count is written unclamped, while the loop writes at most 10 modes of at most 17 codes
    // each; readAll clamps again on the way in.
    profile.writeInt(kReadCsv, "Num", csvImportModeCount);
    for (std::size_t d = 0; d < std::min<std::size_t>(csvImportModeCount, kMaxCsvImportModes); ++d) {
        const CsvImportMode& mode = csvImportModes[d];
        profile.writeString(kReadCsv, numbered("ReadName_", d), mode.name);
        profile.writeInt(kReadCsv, numbered("ReadNum_", d), mode.fieldCount);
        for (std::size_t j = 0; j < std::min<std::size_t>(mode.fieldCount, CsvImportMode::kMaxFields); ++j) {
            profile.writeInt(kReadCsv, numbered("ReadInfo_", d, j), mode.fieldCodes[j]);
        }
    }

    profile.writeInt(kCsvWriteKind, "WriteMode", csvWriteMode);
    profile.writeInt(kReadMode, "ErrDispose", csvImportErrorDisposal);

    profile.writeInt(kSearchKey, "KeyNum", searchHistoryCount);
    for (std::size_t i = 0; i < std::min<std::size_t>(searchHistoryCount, kMaxSearchHistory); ++i) {
        profile.writeString(kSearchKey, numbered("key", i + 1), searchHistory[i]);
    }

    writeSort(profile);

    profile.writeInt(kOthers, "NewFile", newFile);

    // Then the framework's own: the recent-file list and the preview's page count.
    writeRecentFiles(profile);
    // A zero leaves any stored page count in place instead of writing 0.
    if (previewPages != 0) profile.writeInt(kPreviewSection, "PreviewPages", previewPages);
}

void EditorSettings::writeLanguage(Profile& profile) const {
    profile.writeString(kLanguage, "CurLang", currentLanguage);
}

void EditorSettings::writeRecentFiles(Profile& profile) const {
    for (std::size_t i = 0; i < recentFiles.size(); ++i) {
        std::string entry = numbered("File", i + 1);
        // Empty slots are deleted rather than written as empty texts, so readAll finds them absent
        // and reads them back as empty.
        if (recentFiles[i].empty()) {
            profile.deleteEntry(kRecentFileList, entry);
        } else {
            profile.writeString(kRecentFileList, entry, recentFiles[i]);
        }
    }
}

void EditorSettings::writeAll(const platform::RegKey& root) const {
    RegistryProfile profile(root);
    writeAll(profile);
}

platform::RegistryResult EditorSettings::writeAll(platform::Registry& registry) const {
    writeAll(registry.currentUserKey(kSettingsRoot));
    // The result comes from the flush alone; writes refused inside writeAll do not change it.
    return registry.flush(platform::Hive::CurrentUser);
}

}  // namespace zentorix::settings

/*
 * Table-driven checks of commandState, which maps a command number and a CommandContext describing
 * the open list to an enabled and a checked flag. Each row starts from the same three-row list
 * with one selected row, applies its own change to the context, converts the CommandId with toInt
 * and compares both flags. The rows cover sorting, editing, importing, exporting, printing and the
 * saved import modes under old-format, damaged, empty and unselected conditions. A separate test
 * checks the favourites command on three contexts.
 */
#include "zentorix/core/command_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zentorix/ids/command_id.h"

using namespace zentorix;
using core::CommandContext;

namespace {

// A list of three rows with one selected, sorted descending by fax number,
// showing the name and fax columns.
CommandContext listWithSelection() {
    // rowCount is the listed rows and selectedCount the chosen ones; the modifiers below change
    // these to test empty lists and missing selections.
    CommandContext context;
    context.rowCount = 3;
    context.selectedCount = 1;
    // shownItems lists the visible columns; only these may be sorted by, so the sort command of a
    // hidden column is disabled.
    context.shownItems = {2, 5};
    // Item 5 is both shown and the sort item, so the row for sorting by fax number expects it
    // checked.
    context.sortItem = 5;
    // Descending order makes the descending command checked and the ascending one unchecked.
    context.ascending = false;
    return context;
}

// One table row: a test name, an optional edit to the base context, the command asked about, and
// the two flags expected.
struct StateCase {
    std::string what;
    // May be empty; the test then uses the base context unchanged.
    std::function<void(CommandContext&)> change;
    CommandId command;
    bool enabled;
    bool checked;
};

class CommandStateTable : public testing::TestWithParam<StateCase> {};

TEST_P(CommandStateTable, GivesTheStateOfTheCommand) {
    const StateCase& row = GetParam();
    CommandContext context = listWithSelection();
    // Rows pass nullptr when the base context is itself the case under test.
    if (row.change) row.change(context);
    // commandState takes the command as a plain integer, hence the toInt conversion.
    core::CommandState state = core::commandState(toInt(row.command), context);
    EXPECT_EQ(state.enabled, row.enabled);
    EXPECT_EQ(state.checked, row.checked);
}

// Single-flag modifiers shared by many rows.
auto oldFormat = [](CommandContext& c) { c.oldFormat = true; };
auto damaged = [](CommandContext& c) { c.damaged = true; };
// Empties the list and its selection together, so selectedCount never exceeds rowCount.
auto emptyList = [](CommandContext& c) {
    c.rowCount = 0;
    c.selectedCount = 0;
};
// Besides dropping the selection this sets sortItem to -1, so no sort command is checked while the
// sort-direction commands stay enabled.
auto nothingSelected = [](CommandContext& c) {
    c.selectedCount = 0;
    c.sortItem = -1;
};

// The last argument names each generated test after its row's what, so those strings must be
// unique and usable as gtest test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandStateTable,
    testing::Values(
        StateCase{"SortColumnChecked", nullptr, CommandId::ViewSortByFaxNumber, true, true},
        StateCase{"ShownColumnSortable", nullptr, CommandId::ViewSortByName, true, false},
        StateCase{"HiddenColumnNotSortable", nullptr, CommandId::ViewSortByEmail, false, false},
        StateCase{"DescendingChecked", nullptr, CommandId::ViewSortDescending, true, true},
        StateCase{"AscendingUnchecked", nullptr, CommandId::ViewSortAscending, true, false},
        StateCase{"CopyWithSelection", nullptr, CommandId::EditCopy, true, false},
        StateCase{"DeleteWithSelection", nullptr, CommandId::EditDelete, true, false},
        StateCase{"OldFormatNoCopy", oldFormat, CommandId::EditCopy, false, false},
        StateCase{"OldFormatNoDelete", oldFormat, CommandId::EditDelete, false, false},
        StateCase{"OldFormatNoSave", oldFormat, CommandId::FileSave, false, false},
        StateCase{"OldFormatCutStays", oldFormat, CommandId::EditCut, true, false},
        StateCase{"NoSelectionNoCut", nothingSelected, CommandId::EditCut, false, false},
        StateCase{"NoSortColumnNothingChecked", nothingSelected, CommandId::ViewSortDescending, true, false},
        // Old-format mode greys the whole Import from submenu; export still works.
        StateCase{"OldFormatNoCsvImport", oldFormat, CommandId::FileImportCsv, false, false},
        StateCase{"OldFormatNoDeviceImport", oldFormat, CommandId::FileImportDeviceCsv, false, false},
        StateCase{"OldFormatExportStays", oldFormat, CommandId::FileExportCsv, true, false},
        // A damaged file is written only by Save As; editing stays, for what Save As keeps.
        StateCase{"DamagedNoSave", damaged, CommandId::FileSave, false, false},
        StateCase{"DamagedSaveAs", damaged, CommandId::FileSaveAs, true, false},
        StateCase{"DamagedNoCsvImport", damaged, CommandId::FileImportCsv, false, false},
        StateCase{"DamagedNoPhonebookImport", damaged, CommandId::FileImportPhonebook, false, false},
        StateCase{"DamagedNoModeCommand",
                  [](CommandContext& c) {
                      c.damaged = true;
                      // With one saved mode present, damage alone is what must grey the mode
                      // command; NoSavedModeNoModeCommand covers the case with no saved mode.
                      c.importModeCount = 1;
                  },
                  CommandId::FileImportMode1, false, false},
        StateCase{"DamagedExportStays", damaged, CommandId::FileExportCsv, true, false},
        StateCase{"DamagedNewIndividualStays", damaged, CommandId::CreateIndividualEntry, true, false},
        StateCase{"NoSavedModeNoModeCommand", nullptr, CommandId::FileImportMode1, false, false},
        StateCase{"OldFormatNoModeCommand",
                  [](CommandContext& c) {
                      c.oldFormat = true;
                      // The saved mode again isolates old format as the reason; the rows after
                      // this show Mode1 enabled with one saved mode but Mode2 not, so only mode
                      // commands up to importModeCount are offered.
                      c.importModeCount = 1;
                  },
                  CommandId::FileImportMode1, false, false},
        StateCase{"SavedModeCommand", [](CommandContext& c) { c.importModeCount = 1; }, CommandId::FileImportMode1,
                  true, false},
        StateCase{"OnlySavedModesEnabled", [](CommandContext& c) { c.importModeCount = 1; }, CommandId::FileImportMode2,
                  false, false},
        StateCase{"CsvImport", nullptr, CommandId::FileImportCsv, true, false},
        StateCase{"NewIndividual", nullptr, CommandId::CreateIndividualEntry, true, false},
        StateCase{"OldFormatNoNewIndividual", oldFormat, CommandId::CreateIndividualEntry, false, false},
        StateCase{"NewGroup", nothingSelected, CommandId::CreateGroupEntry, true, false},
        StateCase{"OldFormatNoNewGroup", oldFormat, CommandId::CreateGroupEntry, false, false},
        StateCase{"OpenEntryWithOneRow", nullptr, CommandId::CreateOpenEntry, true, false},
        StateCase{"NoOpenEntryWithoutRow", nothingSelected, CommandId::CreateOpenEntry, false, false},
        StateCase{"NoOpenEntryWithTwoRows", [](CommandContext& c) { c.selectedCount = 2; }, CommandId::CreateOpenEntry,
                  false, false},
        StateCase{"FindOnAnEmptyList", [](CommandContext& c) { c.rowCount = 0; }, CommandId::EditFind, true, false},
        StateCase{"CheckPhonebookOnAnEmptyList", [](CommandContext& c) { c.rowCount = 0; },
                  CommandId::EditCheckPhonebook, true, false},
        StateCase{"OldFormatNoCheckPhonebook", oldFormat, CommandId::EditCheckPhonebook, false, false},
        StateCase{"ShowFields", nullptr, CommandId::ViewShowFields, true, false},
        StateCase{"EmptyListNoExport", [](CommandContext& c) { c.rowCount = 0; }, CommandId::FileExportCsv, false,
                  false},
        // The other imports follow the CSV ones, the other exports need rows.
        StateCase{"PhonebookImport", nullptr, CommandId::FileImportPhonebook, true, false},
        StateCase{"OldFormatNoPhonebookImport", oldFormat, CommandId::FileImportPhonebook, false, false},
        StateCase{"BfdImport", nullptr, CommandId::FileImportBriskFaxData, true, false},
        StateCase{"OldFormatNoBfdImport", oldFormat, CommandId::FileImportBriskFaxData, false, false},
        StateCase{"DesktopImport", nullptr, CommandId::FileImportDesktopAddressBook, true, false},
        StateCase{"OldFormatNoDesktopImport", oldFormat, CommandId::FileImportDesktopAddressBook, false, false},
        StateCase{"VcardImport", nullptr, CommandId::FileImportAddressBookFile, true, false},
        StateCase{"OldFormatNoVcardImport", oldFormat, CommandId::FileImportAddressBookFile, false, false},
        StateCase{"BfdExport", nullptr, CommandId::FileExportBriskFaxData, true, false},
        StateCase{"OldFormatBfdExportStays", oldFormat, CommandId::FileExportBriskFaxData, true, false},
        StateCase{"EmptyListNoBfdExport", [](CommandContext& c) { c.rowCount = 0; }, CommandId::FileExportBriskFaxData,
                  false, false},
        // Printing needs listed rows; the printer setup does not.
        StateCase{"PrintListedRows", nothingSelected, CommandId::FilePrint, true, false},
        StateCase{"OldFormatPrintStays", oldFormat, CommandId::FilePrintPreview, true, false},
        StateCase{"EmptyListNoPrint", emptyList, CommandId::FilePrint, false, false},
        StateCase{"EmptyListNoDirectPrint", emptyList, CommandId::FilePrintDirect, false, false},
        StateCase{"EmptyListNoPreview", emptyList, CommandId::FilePrintPreview, false, false},
        StateCase{"EmptyListPrintSetup", emptyList, CommandId::FilePrintSetup, true, false},
        StateCase{"VcardExport", nullptr, CommandId::FileExportAddressBookFile, true, false},
        StateCase{"EmptyListNoVcardExport", [](CommandContext& c) { c.rowCount = 0; },
                  CommandId::FileExportAddressBookFile, false, false},
        // The two defaults are settings: open whatever the document is.
        StateCase{"EntryDefaultsInOldFormat", [](CommandContext& c) { c.oldFormat = true; },
                  CommandId::FileIndividualEntryDefaults, true, false},
        StateCase{"ImportDefaultsOnAnEmptyList", [](CommandContext& c) { c.rowCount = 0; },
                  CommandId::FileImportDefaults, true, false}),
    [](const testing::TestParamInfo<StateCase>& test) { return test.param.what; });

// Favourites editing works on the lists alone: no selection, rows or new
// format needed.
TEST(CommandStateTable, FavouritesListsAreAlwaysOffered) {
    // Uses whatever defaults CommandContext gives, unlike the list-based contexts below.
    CommandContext empty;
    CommandContext old = listWithSelection();
    old.oldFormat = true;
    // CreateCategory must be enabled and unchecked for the bare context, for the base list, and
    // for the base list in old format.
    for (const CommandContext& context : {empty, listWithSelection(), old}) {
        core::CommandState state = core::commandState(toInt(CommandId::CreateCategory), context);
        EXPECT_TRUE(state.enabled);
        EXPECT_FALSE(state.checked);
    }
}

}  // namespace

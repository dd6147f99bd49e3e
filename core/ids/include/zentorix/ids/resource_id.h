#pragma once

namespace zentorix {

// Dialog template ids. Sortable lists store their state under their control
// id ("Header:%08X"), so control ids keep their numbers too.
enum class DialogId : int {
    About = 100,
    ViewForm = 101,
    ShowFields = 130,
    CsvImportFields = 135,
    LanguageSettings = 136,
    ImportDefaults = 155,
    PaperSizeQuestion = 246,
    PrintProgress = 268,
    ContactPicker = 420,  // the program's own: no template of menu 128's modules
};

// Controls of the view form above the main list.
enum class ViewFormControl : int {
    EntryList = 1000,
    SearchBox = 1024,
    FilterLabel = 1129,
    FilterCombo = 1130,
    SearchLabel = 1138,
};

// Controls of the Language Settings dialog.
enum class LanguageSettingsControl : int {
    LanguageCombo = 1028,
    LanguageLabel = 1029,
};

// Controls of the About box.
enum class AboutControl : int {
    Description = 1139,
    Copyright = 1140,
    DownloadPageButton = 1215,
    Title = 1220,
    Picture = 1221,
    SeparatorLine = 1243,
};

// Menus, key tables, toolbar and pictures of the program.
enum class ResourceId : int {
    MainMenu = 128,
    AcceleratorTable = 128,
    Toolbar = 200,
    ToolbarImages = 153,
    ToolbarHotImages = 221,
    ToolbarDisabledImages = 223,
    AboutPicture = 234,
};

// Help context of the Help command and toolbar button.
inline constexpr int kHelpContentsContext = 10000;
// A dialog's help context: 0x20000 plus its template id.
constexpr int dialogHelpContext(DialogId dialog) {
    return 0x20000 + static_cast<int>(dialog);
}

}  // namespace zentorix

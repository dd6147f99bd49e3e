#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "zentorix/core/entry/entry_save.h"
#include "zentorix/core/entry/field_rules.h"
#include "zentorix/core/prompt.h"
#include "zentorix/entry/select_groups_dialog.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/language/text_lookup.h"
#include "zentorix/settings/entry_defaults.h"
#include "zentorix/store.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zentorix::entry {

enum class EntrySheetMode : uint16_t { None = 0, New = 1, Open = 2, Paste = 3, Defaults = 4 };

struct EntrySheetSetup {
    EntrySheetMode mode = EntrySheetMode::New;
    KojinRecord entry{};  // the entry as read (Open), the copied entry (Paste), or the start of a new one
    // What New starts from and what Defaults edits.
    settings::EntryDefaults defaults;
    uint16_t entryId = 0;
    std::array<std::string, 5> favouriteNames;  // code-page bytes, empty for an unnamed list
    bool oldFormat = false;
    // The duplicate test of OK: another entry with the same key fields.
    std::function<core::entry::DuplicateScan(const KojinRecord&)> findDuplicate;
    // The phonebook's groups for Select Groups, read the first time the
    // dialog opens; nullopt after its own message when they cannot be read.
    // Without it the entry's groups cannot be chosen.
    std::function<std::optional<SelectGroupsInput>()> loadGroups;
    std::function<void(int contextId)> showHelp;
    // Writes the entry OK left (New, Open, Paste) with the groups chosen;
    // false after its own message when the store refused it, and the sheet
    // then stays open with what was typed. Without it OK only closes.
    std::function<bool(const KojinRecord& edited, const std::optional<core::group::GroupChoice>& groups)> save;
};

// The individual entry sheet: the basic page (name, address, company,
// numbers, favourites list) and the detail page (communication mode,
// mailbox or relay, F code and P code). OK checks both pages and leaves the
// edited entry in record(); the two passwords are sealed there and never
// shown again in the clear. In Defaults mode the same pages edit the values
// a new entry starts from, left in defaults() by OK.
class IndividualEntrySheet : public QDialog {
    Q_OBJECT
public:
    IndividualEntrySheet(EntrySheetSetup setup, const TextLookup& texts, core::Prompt& prompt,
                         const interchange::RunKeyMaterial& keyMaterial, QWidget* parent = nullptr);

    const KojinRecord& record() const { return record_; }
    const settings::EntryDefaults& defaults() const { return setup_.defaults; }
    void accept() override;
    // The groups chosen in Select Groups, set when it was closed with OK;
    // written once the entry itself is saved.
    const std::optional<core::group::GroupChoice>& groupChoice() const { return groupChoice_; }
    // Opens Select Groups (the Add to Group button).
    void chooseGroups();

    // Help topics of the two pages, and of the two pages in Defaults mode.
    static constexpr int kBasicHelpContext = 10008;
    static constexpr int kDetailHelpContext = 10009;
    static constexpr int kDefaultsBasicHelpContext = 10001;
    static constexpr int kDefaultsDetailHelpContext = 10002;
    int helpContext() const;

    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* readingEdit() const { return reading_; }
    QLineEdit* faxEdit() const { return fax_; }
    QLineEdit* company1Edit() const { return company1_; }
    QLineEdit* company2Edit() const { return company2_; }
    QComboBox* addressKindCombo() const { return addressKind_; }
    QComboBox* lineTypeCombo() const { return lineType_; }
    QComboBox* favouritesCombo() const { return favourites_; }
    QPushButton* addToGroupButton() const { return addToGroup_; }
    QComboBox* commModeCombo() const { return commMode_; }
    QComboBox* relayOutputCombo() const { return relayOutput_; }
    QRadioButton* noneRadio() const { return none_; }
    QRadioButton* secureRadio() const { return secure_; }
    QRadioButton* relayRadio() const { return relay_; }
    QLineEdit* boxIdEdit() const { return boxId_; }
    QLineEdit* boxPasswordEdit() const { return boxPassword_; }
    QLineEdit* relayIdEdit() const { return relayId_; }
    QLineEdit* relayNumbersEdit() const { return relayNumbers_; }
    QLineEdit* fCodeEdit() const { return fCode_; }
    QLineEdit* pCodeEdit() const { return pCode_; }
    QLineEdit* telEdit() const { return tel_; }
    QLineEdit* emailEdit() const { return email_; }
    QLineEdit* memoEdit() const { return memo_; }
    QLabel* dateLabel() const { return date_; }
    QLabel* picture() const { return picture_; }

signals:
    void helpRequested(int context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PasswordField {
        QLineEdit* edit = nullptr;
        bool replace = false;
        bool asked = false;
        StringId question{};
    };

    QWidget* buildBasicPage();
    QWidget* buildDetailPage();
    void fillBasicPage();
    void applyBasicDefaults();
    void fillDetailPage();
    void applyDetailDefaults();
    bool startsFromDefaults() const {
        return setup_.mode == EntrySheetMode::New || setup_.mode == EntrySheetMode::Defaults;
    }
    // OK in Defaults mode: the pages' values into the defaults.
    bool takeDefaults();
    void updateTitle();
    void addressKindChanged();
    void fillCommModes();
    void detailKindChanged(bool emptyOthers);
    void askToReplace(PasswordField& field);

    // A text field's code-page bytes; empty optional (after the message) when
    // it is too long or holds a character the code page lacks.
    std::optional<std::string> takeText(QLineEdit* edit, StringId label, std::size_t limit);
    // A detail-page number: full-width digits folded, then taken as takeText
    // does within the field's bytes.
    std::optional<std::string> takeNumber(QLineEdit* edit, StringId label, core::entry::RecordField field);
    // The address and contact fields the entry and its defaults share, each
    // checked as takeText does; nullopt after the first refusal.
    struct AddressTexts {
        std::string fax, company1, company2, tel, email, memo;
    };
    std::optional<AddressTexts> takeAddressTexts(int kind);
    bool checkBasicPage(KojinRecord& record);
    bool checkDetailPage(KojinRecord& record);
    // Seals a typed password into the record field; false (after the
    // message) when sealing fails.
    bool takePassword(PasswordField& field, std::size_t limit, char* target, std::size_t targetSize);
    void refuse(QWidget* focus, StringId message);

    EntrySheetSetup setup_;
    TextLookup texts_;
    core::Prompt& prompt_;
    const interchange::RunKeyMaterial& keyMaterial_;
    KojinRecord record_{};
    int currentKind_ = 0;
    bool detailShown_ = false;

    QTabWidget* tabs_;
    QLabel* picture_ = nullptr;
    QLabel* dateCaption_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* readingLabel_ = nullptr;
    QLabel* speedDialLabel_ = nullptr;
    QLabel* favouritesLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* reading_ = nullptr;
    QComboBox* addressKind_ = nullptr;
    QLineEdit* fax_ = nullptr;
    QComboBox* lineType_ = nullptr;
    QLineEdit* speedDial_ = nullptr;
    QLineEdit* company1_ = nullptr;
    QLineEdit* company2_ = nullptr;
    QLineEdit* tel_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* memo_ = nullptr;
    QComboBox* favourites_ = nullptr;
    QPushButton* addToGroup_ = nullptr;
    std::optional<SelectGroupsInput> groups_;
    std::optional<core::group::GroupChoice> groupChoice_;
    QComboBox* commMode_ = nullptr;
    QRadioButton* none_ = nullptr;
    QRadioButton* secure_ = nullptr;
    QRadioButton* relay_ = nullptr;
    QLineEdit* boxId_ = nullptr;
    QLineEdit* boxPassword_ = nullptr;
    QLineEdit* relayId_ = nullptr;
    QComboBox* relayOutput_ = nullptr;
    QLineEdit* relayNumbers_ = nullptr;
    QLineEdit* fCode_ = nullptr;
    QLineEdit* pCode_ = nullptr;
    std::vector<QWidget*> mailboxWidgets_;
    std::vector<QWidget*> relayWidgets_;
    PasswordField boxPasswordField_;
    PasswordField pCodeField_;
};

}  // namespace zentorix::entry

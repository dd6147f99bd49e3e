/*
 * Drives the individual entry sheet, mostly through the main window and once on its own, and
 * checks what it shows and what each OK writes to the phonebook store, the settings and the undo
 * history. Most tests build a book with makeBook or with their own createPhonebook builder, start
 * a window on it through the WindowSession, open the sheet with a command and then read records
 * back with TL_readKojin. Every message the sheet raises lands in the session's scripted prompt:
 * answers queued before a command answer its questions, and shown collects the texts, so an empty
 * list means nothing was asked or refused. Tests that edit clear the document's modified flag
 * before they close the window.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest>
#include <cstring>
#include <functional>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/platform/registry.h"
#include "zentorix/settings/entry_defaults.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;

namespace {

// A stored sealed value as the store keeps it: opaque text.
const std::string kStoredSeal(660, 'Q');

// Runs a command that opens the sheet and drives the sheet once it is shown.
void withSheet(MainWindow* window, CommandId command,
               std::function<void(zentorix::entry::IndividualEntrySheet*)> drive) {
    // Passes drive on to runWithDialog, which runs the command on window and hands the shown sheet
    // to drive. A false result is recorded through QVERIFY, which returns only from this helper.
    QVERIFY(testing::runWithDialog(window, command, std::move(drive)));
}

}  // namespace

class EntrySheetTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts in a fresh window session; cleanup ends it even when the test failed
    // partway.
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    void aNewEntryReachesTheListAndTheFile() {
        QString book = makeBook();
        QVERIFY(!book.isEmpty());
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        // makeBook writes two individuals, so the list starts with two rows.
        QCOMPARE(window->list()->model()->rowCount(), 2);
        QVERIFY(window->commandEnabled(toInt(CommandId::CreateIndividualEntry)));

        withSheet(window, CommandId::CreateIndividualEntry, [](zentorix::entry::IndividualEntrySheet* sheet) {
            // The store keeps this name in the byte form compared below, not in UTF-8.
            sheet->nameEdit()->setText(QString::fromUtf8("新規 太郎"));
            sheet->faxEdit()->setText("06-0000-1111");
            sheet->company1Edit()->setText("Sales");
            sheet->accept();
        });
        // An accepted new entry raises no prompt; if one did, the join lists what was shown.
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
        QCOMPARE(window->list()->model()->rowCount(), 3);
        QVERIFY(window->document().isModified());
        uint16_t id = window->singleSelectedEntry();
        QVERIFY(id != 0);
        KojinRecord stored{};
        // TL_readKojin returns 0 on success and fills the record for the id the window selected
        // after the add.
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, id), 0);
        QCOMPARE(QByteArray(stored.name), QByteArray("\x90\x56\x8b\x4b\x20\x91\xbe\x98\x59"));
        QCOMPARE(QByteArray(stored.affiliation), QByteArray("Sales"));

        // The same entry once more is a duplicate: refused, the sheet stays.
        withSheet(window, CommandId::CreateIndividualEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->nameEdit()->setText(QString::fromUtf8("新規 太郎"));
            sheet->faxEdit()->setText("06-0000-1111");
            sheet->company1Edit()->setText("Sales");
            // The same name, fax and company as the entry just added make a duplicate, so OK is
            // refused and the sheet stays visible for another try.
            sheet->accept();
            QVERIFY(sheet->isVisible());
        });
        // The refusal is the first text the scripted prompt recorded.
        QCOMPARE(session_.prompt.shown.value(0),
                 session_.application()->texts().text(StringId::DuplicateIndividualEntry));

        // The book is saved, the window lets go of the file, and the count is then read from the
        // file itself. Three individuals means the new entry reached the file and the refused
        // duplicate did not.
        QVERIFY(window->document().save());
        window->document().closeMainWindow();
        uint16_t individuals = 0, groups = 0;
        // TL_seqOpen fills the individual and group counts from the file and returns 0 on success;
        // the file is closed again at once.
        QCOMPARE(session_.application()->store().TL_seqOpen(QFile::encodeName(book).constData(), &individuals, &groups),
                 0);
        session_.application()->store().TL_seqClose(0);
        QCOMPARE(int(individuals), 3);
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    void aDetailOnlyEditIsSavedAndTheMaskKeepsThePassword() {
        QString book = makeBook();
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        // secureId_ is the entry makeBook wrote with a mailbox id, a stored seal and detail kind
        // 1.
        window->selectEntry(secureId_);
        QVERIFY(window->commandEnabled(toInt(CommandId::CreateOpenEntry)));

        withSheet(window, CommandId::CreateOpenEntry, [](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->tabs()->setCurrentIndex(1);
            // The password field shows the mask "4343" instead of the stored seal, and detail kind
            // 1 shows as the secure choice.
            QCOMPARE(sheet->boxPasswordEdit()->text(), QString("4343"));
            QVERIFY(sheet->secureRadio()->isChecked());
            // Only the F code on the detail page changes; the password field keeps its mask.
            sheet->fCodeEdit()->setText("1234");
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        });
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
        KojinRecord stored{};
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, secureId_), 0);
        QCOMPARE(QByteArray(stored.fCode), QByteArray("1234"));
        // The mask was never replaced, so the stored seal is written back unchanged along with the
        // new F code.
        QCOMPARE(std::string(stored.boxPassword), kStoredSeal);  // the mask stood for it
        QVERIFY(window->document().isModified());
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    void aReplacedPasswordIsSealedAndNeverShown() {
        QString book = makeBook();
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        QVERIFY(session_.application()->runKeyMaterial().ready);
        window->selectEntry(secureId_);
        // Focusing the masked field asks whether to replace the stored password; the queued Ok
        // agrees, and the field is then emptied.
        session_.prompt.answers << PromptAnswer::Ok;  // replace the stored password (OK / Cancel)
        withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->tabs()->setCurrentIndex(1);
            sheet->activateWindow();
            sheet->boxPasswordEdit()->setFocus();
            // QTRY waits until the field is empty, which happens only after the question has been
            // answered.
            QTRY_VERIFY(sheet->boxPasswordEdit()->text().isEmpty());
            QTest::keyClicks(sheet->boxPasswordEdit(), "5678");
            sheet->accept();
            QVERIFY(!sheet->isVisible());
            // After OK the field shows the mask again, so the typed digits do not stay on screen.
            QCOMPARE(sheet->boxPasswordEdit()->text(), QString("4343"));
        });
        QCOMPARE(session_.prompt.shown.value(0),
                 session_.application()->texts().text(StringId::ReplaceMailboxPasswordQuestion));
        KojinRecord stored{};
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, secureId_), 0);
        // The stored value is a new seal whose plain text is 4 characters long, the length of
        // "5678".
        QCOMPARE(interchange::SealedPlainLength(stored.boxPassword), 4);
        QCOMPARE(std::strlen(stored.boxPassword), std::size_t(664));
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    // Without key material nothing can be sealed: OK says so, keeps the sheet
    // open and leaves no record, rather than reporting success.
    void aPasswordThatCannotBeSealedKeepsTheSheetOpen() {
        // The sheet is built here without a window: a scripted prompt, a duplicate check that
        // never finds a match, and key material that is not ready.
        testing::ScriptedPrompt prompt;
        zentorix::entry::EntrySheetSetup setup;
        setup.findDuplicate = [](const KojinRecord&) { return core::entry::DuplicateScan{}; };
        const interchange::RunKeyMaterial noMaterial;
        zentorix::entry::IndividualEntrySheet sheet(
            std::move(setup), [](int id) { return QString::number(id); }, prompt, noMaterial);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        sheet.nameEdit()->setText("Box");
        sheet.faxEdit()->setText("03-0000-1111");
        sheet.tabs()->setCurrentIndex(1);
        sheet.secureRadio()->click();
        sheet.boxIdEdit()->setText("12");
        sheet.activateWindow();
        sheet.boxPasswordEdit()->setFocus();
        QTRY_VERIFY(sheet.boxPasswordEdit()->hasFocus());
        // Lets the pending focus handling run first, so the empty field already counts as replaced
        // before anything is typed.
        QCoreApplication::processEvents();  // the empty field is taken as replaced once focused
        QTest::keyClicks(sheet.boxPasswordEdit(), "5678");
        sheet.accept();
        // The only prompt is the sealing failure; no replace question was asked.
        QCOMPARE(prompt.shown, QStringList{QString::number(toInt(StringId::PasswordSealFailed))});
        QVERIFY(sheet.isVisible());
        // accept did not finish, so the dialog's result is still Rejected.
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        // The record holds no password at all, neither in plain text nor sealed.
        QCOMPARE(sheet.record().boxPassword[0], '\0');
    }

    void pasteOfACopiedEntryAddsASecondEntry() {
        QString book = makeBook();
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        // Paste is disabled until an entry has been copied.
        QVERIFY(!window->commandEnabled(toInt(CommandId::EditPaste)));
        window->selectEntry(secureId_);
        // Copying the secure entry is what enables Paste.
        window->runCommand(toInt(CommandId::EditCopy));
        QVERIFY(window->commandEnabled(toInt(CommandId::EditPaste)));

        // The expected date is today in UTC, formatted as year/month/day to match the date label.
        const QDate today = QDateTime::currentDateTimeUtc().date();
        withSheet(window, CommandId::EditPaste, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            // The title ends with the suffix of a new sheet, so a paste opens a new entry rather
            // than the copied one.
            QVERIFY(sheet->windowTitle().endsWith(
                session_.application()->texts().text(StringId::IndividualSheetNewSuffix)));
            QCOMPARE(sheet->faxEdit()->text(), QString("03-9999-0000"));
            // Company 2 holds the second line of the copied affiliation, which is split on CR LF.
            QCOMPARE(sheet->company2Edit()->text(), QString("Sales"));
            QCOMPARE(sheet->dateLabel()->text(),
                     QString::asprintf("%04d/%02d/%02d", today.year(), today.month(), today.day()));
            // Unchanged, the copy repeats its original: refused, the sheet stays.
            sheet->accept();
            QVERIFY(sheet->isVisible());
            // A different name makes the copy unique, and the second OK closes the sheet.
            sheet->nameEdit()->setText(QString::fromUtf8("山田 次郎"));
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        });
        // Exactly one prompt was shown: the refusal of the first OK.
        QCOMPARE(session_.prompt.shown,
                 QStringList{session_.application()->texts().text(StringId::DuplicateIndividualEntry)});
        QCOMPARE(window->list()->model()->rowCount(), 3);
        uint16_t pasted = window->singleSelectedEntry();
        QVERIFY(pasted != 0 && pasted != secureId_);
        KojinRecord copy{};
        QCOMPARE(session_.application()->store().TL_readKojin(&copy, pasted), 0);
        // The two company fields are joined back into one affiliation with CR LF between them.
        QCOMPARE(QByteArray(copy.affiliation), QByteArray("Yamada Shoji\r\nSales"));
        QCOMPARE(QByteArray(copy.boxId), QByteArray("12"));
        QCOMPARE(int(copy.detailKind), 1);
        // The sealed password is copied as it is stored, never opened.
        QCOMPARE(std::string(copy.boxPassword), kStoredSeal);
        // The copy is dated by the paste, so its year is this year and not the original's.
        QCOMPARE(int(copy.regYear), today.year());
        KojinRecord original{};
        QCOMPARE(session_.application()->store().TL_readKojin(&original, secureId_), 0);
        // The original's name bytes are unchanged by the paste.
        QCOMPARE(QByteArray(original.name), QByteArray("\x8e\x52\x93\x63\x20\x91\xbe\x98\x59"));

        // The saved file holds three individuals: the two from makeBook and the pasted copy.
        QVERIFY(window->document().save());
        window->document().closeMainWindow();
        uint16_t individuals = 0, groups = 0;
        QCOMPARE(session_.application()->store().TL_seqOpen(QFile::encodeName(book).constData(), &individuals, &groups),
                 0);
        session_.application()->store().TL_seqClose(0);
        QCOMPARE(int(individuals), 3);
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    void defaultsSurviveARestartWithThePasswordSealed() {
        QString book = makeBook();
        {
            MainWindow* window = session_.start(book);
            QVERIFY(window);
            QVERIFY(session_.application()->runKeyMaterial().ready);
            QVERIFY(window->commandEnabled(toInt(CommandId::FileIndividualEntryDefaults)));
            withSheet(window, CommandId::FileIndividualEntryDefaults,
                      [&](zentorix::entry::IndividualEntrySheet* sheet) {
                          QCOMPARE(sheet->windowTitle(),
                                   session_.application()->texts().text(StringId::IndividualDefaultsTitle));
                          // Name, reading and favourites belong to a single entry, so the defaults
                          // sheet disables them and shows no date.
                          QVERIFY(!sheet->nameEdit()->isEnabled());
                          QVERIFY(!sheet->readingEdit()->isEnabled());
                          QVERIFY(!sheet->favouritesCombo()->isEnabled());
                          QVERIFY(sheet->dateLabel()->text().isEmpty());
                          sheet->faxEdit()->setText("06-1234-5678");
                          sheet->company1Edit()->setText("Head Office");
                          sheet->lineTypeCombo()->setCurrentIndex(1);
                          sheet->tabs()->setCurrentIndex(1);
                          sheet->secureRadio()->click();
                          sheet->commModeCombo()->setCurrentIndex(2);  // G3, value 2
                          sheet->boxIdEdit()->setText("5");
                          sheet->fCodeEdit()->setText("0123#");
                          sheet->activateWindow();
                          sheet->boxPasswordEdit()->setFocus();
                          QTRY_VERIFY(sheet->boxPasswordEdit()->hasFocus());
                          QTest::qWait(10);  // the empty field is taken for replacing without a question
                          // The typed digits replace the defaults' password without any question
                          // being asked.
                          QTest::keyClicks(sheet->boxPasswordEdit(), "2468");
                          sheet->accept();
                          QVERIFY(!sheet->isVisible());
                          // After OK the field shows the mask, never the typed digits.
                          QCOMPARE(sheet->boxPasswordEdit()->text(), QString("4343"));
                      });
            QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));

            // Stored at once, and the password only sealed.
            platform::Registry raw;
            platform::RegKey section =
                raw.currentUserKey(settings::kSettingsRoot).openSubkey(settings::kEntryDefaultsSection);
            QCOMPARE(section.readString("FaxNo").value_or(""), std::string("06-1234-5678"));
            std::string stored = section.readString("PassWord").value_or("");
            // The stored text neither equals nor contains the typed digits, yet its sealed plain
            // text is 4 characters long.
            QVERIFY(stored != "2468" && stored.find("2468") == std::string::npos);
            QCOMPARE(interchange::SealedPlainLength(stored), 4);
            // SetKind 1 follows the secure choice and Kaisen 1 follows line type index 1, both
            // chosen above.
            QCOMPARE(section.readDword("SetKind").value_or(0), 1u);
            QCOMPARE(section.readDword("Kaisen").value_or(0), 1u);
            window->document().setModified(false);
            QVERIFY(window->close());
            session_.finish();
        }

        // The second session opens the same book with the settings written by the first.
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        withSheet(window, CommandId::CreateIndividualEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            QCOMPARE(sheet->faxEdit()->text(), QString("06-1234-5678"));
            QCOMPARE(sheet->company1Edit()->text(), QString("Head Office"));
            QCOMPARE(sheet->lineTypeCombo()->currentIndex(), 1);
            sheet->nameEdit()->setText("Branch");
            sheet->tabs()->setCurrentIndex(1);
            QVERIFY(sheet->secureRadio()->isChecked());
            QCOMPARE(sheet->boxIdEdit()->text(), QString("5"));
            // The stored default password shows as the mask here too.
            QCOMPARE(sheet->boxPasswordEdit()->text(), QString("4343"));
            // The mode is compared by its data value, not by its position in the combo.
            QCOMPARE(sheet->commModeCombo()->currentData().toInt(), 2);
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        });
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
        KojinRecord created{};
        QCOMPARE(session_.application()->store().TL_readKojin(&created, window->singleSelectedEntry()), 0);
        QCOMPARE(QByteArray(created.faxNumber), QByteArray("06-1234-5678"));
        QCOMPARE(int(created.lineType), 1);
        QCOMPARE(int(created.detailKind), 1);
        QCOMPARE(int(created.commMode), 2);  // the default mode reaches a new entry too
        QCOMPARE(QByteArray(created.boxId), QByteArray("5"));
        // The new entry carries a seal of the 4-digit default password.
        QCOMPARE(interchange::SealedPlainLength(created.boxPassword), 4);

        // Without a look at the detail page a new entry takes its defaults all
        // the same; an IP fax address is offered only the modes it can use.
        struct Case {
            const char* name;
            int addressKind;
            int commMode;
        } cases[] = {{"Annex", 0, 2}, {"Remote", 1, 2}};
        for (const Case& c : cases) {
            withSheet(window, CommandId::CreateIndividualEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
                sheet->nameEdit()->setText(c.name);
                // findData picks the kind by its value, not by its index.
                sheet->addressKindCombo()->setCurrentIndex(sheet->addressKindCombo()->findData(c.addressKind));
                sheet->faxEdit()->setText(c.addressKind == 1 ? "192.0.2.7" : "06-1234-5678");
                sheet->accept();
                QVERIFY(!sheet->isVisible());
                // The detail page was never shown, yet the record below still gets the defaults'
                // details.
                QCOMPARE(sheet->tabs()->currentIndex(), 0);
            });
            QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
            KojinRecord plain{};
            QCOMPARE(session_.application()->store().TL_readKojin(&plain, window->singleSelectedEntry()), 0);
            QCOMPARE(QByteArray(plain.name), QByteArray(c.name));
            QCOMPARE(int(plain.addressType), c.addressKind);
            QCOMPARE(int(plain.detailKind), 1);
            QCOMPARE(int(plain.commMode), c.commMode);
            QCOMPARE(QByteArray(plain.boxId), QByteArray("5"));
            QCOMPARE(QByteArray(plain.fCode), QByteArray("0123#"));
            // The password is the same seal, byte for byte, that was stored for the first new
            // entry.
            QCOMPARE(QByteArray(plain.boxPassword), QByteArray(created.boxPassword));
        }

        // An opened entry whose detail page is never shown keeps its own details.
        const uint16_t opened = window->singleSelectedEntry();
        KojinRecord before{};
        QCOMPARE(session_.application()->store().TL_readKojin(&before, opened), 0);
        withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->memoEdit()->setText("moved");
            sheet->accept();
        });
        KojinRecord after{};
        QCOMPARE(session_.application()->store().TL_readKojin(&after, opened), 0);
        QCOMPARE(QByteArray(after.memo), QByteArray("moved"));
        // Only the memo changed; the password seal and F code come back as they were.
        QCOMPARE(QByteArray(after.boxPassword), QByteArray(before.boxPassword));
        QCOMPARE(QByteArray(after.fCode), QByteArray(before.fCode));
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    void newAndEditedEntriesAreUndoneAndRedoneByName() {
        QString book = makeBook();
        // This test opens the book with open rather than start; Undo starts out disabled.
        MainWindow* window = session_.open(book);
        QVERIFY(window);
        const auto& texts = session_.application()->texts();
        // Builds the expected menu text: the named template filled with the what-text, which is in
        // turn filled with the entry name, followed by the plain caption from its tab onward.
        auto menuText = [&](CommandId command, StringId named, StringId what, const QString& name) {
            QString caption = texts.commandCaption(command);
            return texts.text(named).arg(texts.text(what).arg(name)) + caption.mid(caption.indexOf(u'\t'));
        };
        QVERIFY(!window->commandEnabled(toInt(CommandId::EditUndo)));
        const int rows = window->listModel().rowCount();

        withSheet(window, CommandId::CreateIndividualEntry, [](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->nameEdit()->setText(QString::fromUtf8("佐藤"));
            sheet->faxEdit()->setText("06-0000-2222");
            // Favourites index 0 is chosen before OK.
            sheet->favouritesCombo()->setCurrentIndex(0);
            sheet->accept();
        });
        const uint16_t id = window->singleSelectedEntry();
        QVERIFY(id != 0);
        // Refreshes the command states so the action texts reflect the new history.
        window->refreshCommandStates();
        QCOMPARE(window->action(CommandId::EditUndo)->text(),
                 menuText(CommandId::EditUndo, StringId::UndoNamedCommand, StringId::UndoWhatNewEntry,
                          QString::fromUtf8("佐藤")));
        window->runCommand(toInt(CommandId::EditUndo));
        QCOMPARE(window->listModel().rowCount(), rows);
        // Undoing a new entry removes its row, and the store reports the id as deleted.
        QCOMPARE(session_.application()->store().TL_IsDeletedIndex(id), int16_t(1));
        QCOMPARE(window->action(CommandId::EditRedo)->text(),
                 menuText(CommandId::EditRedo, StringId::RedoNamedCommand, StringId::UndoWhatNewEntry,
                          QString::fromUtf8("佐藤")));
        window->runCommand(toInt(CommandId::EditRedo));
        QCOMPARE(window->listModel().rowCount(), rows + 1);
        // Redo brings back the same id, not a new one.
        QVERIFY(window->listModel().rowOfId(id) >= 0);

        // An edit: the record as it was comes back, then the edit again.
        window->selectEntry(id);
        withSheet(window, CommandId::CreateOpenEntry, [](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->memoEdit()->setText("changed");
            sheet->accept();
        });
        KojinRecord record{};
        QCOMPARE(session_.application()->store().TL_readKojin(&record, id), 0);
        QCOMPARE(QByteArray(record.memo), QByteArray("changed"));
        QCOMPARE(window->action(CommandId::EditUndo)->text(),
                 menuText(CommandId::EditUndo, StringId::UndoNamedCommand, StringId::UndoWhatEdit,
                          QString::fromUtf8("佐藤")));
        // Undoing the edit restores the record as it was, with an empty memo; redo writes the memo
        // again.
        window->runCommand(toInt(CommandId::EditUndo));
        QCOMPARE(session_.application()->store().TL_readKojin(&record, id), 0);
        QCOMPARE(QByteArray(record.memo), QByteArray());
        window->runCommand(toInt(CommandId::EditRedo));
        QCOMPARE(session_.application()->store().TL_readKojin(&record, id), 0);
        QCOMPARE(QByteArray(record.memo), QByteArray("changed"));
        QVERIFY(session_.prompt.shown.isEmpty());

        // Saved, the history is gone and the menu says Undo plainly again.
        QVERIFY(window->document().save());
        // After a save, Undo is disabled and its caption is the plain one again.
        window->refreshCommandStates();
        QVERIFY(!window->commandEnabled(toInt(CommandId::EditUndo)));
        QCOMPARE(window->action(CommandId::EditUndo)->text(), texts.commandCaption(CommandId::EditUndo));
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    // An entry in a list without a name, and one whose line type is none by
    // a value other than 2: both show what they hold, and OK without an edit
    // writes nothing.
    void anUnnamedListAndAnyNoneLineTypeSurviveOkWithoutAnEdit() {
        QString path = session_.filePath("merged.kdt2");
        uint16_t listed = 0, noLine = 0;
        QVERIFY(testing::createPhonebook(path, [&](const StoreApi& api) {
            KojinRecord inList{};
            std::strcpy(inList.name, "In list 3");
            std::strcpy(inList.faxNumber, "03-1111-2222");
            inList.regYear = 2019;
            // Both records share the same registration fields and are written straight into the
            // store without the sheet.
            inList.regMonthDay = 5 * 256 + 6;
            // The sheet is expected to show favourite 3 as an unnamed list, using that text filled
            // with the number 3.
            inList.favourite = 3;
            listed = testing::writeIndividual(api, inList);
            KojinRecord merged{};
            std::strcpy(merged.name, "Merged");
            std::strcpy(merged.faxNumber, "03-3333-4444");
            merged.regYear = 2019;
            merged.regMonthDay = 5 * 256 + 6;
            merged.lineType = 7;
            noLine = testing::writeIndividual(api, merged);
            return listed != 0 && noLine != 0;
        }));
        MainWindow* window = session_.start(path);
        QVERIFY(window);
        const language::LanguageModule& texts = session_.application()->texts();

        window->selectEntry(listed);
        withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            QCOMPARE(sheet->favouritesCombo()->currentData().toInt(), 3);
            QCOMPARE(sheet->favouritesCombo()->currentText(), texts.text(StringId::UnnamedFavouritesList).arg(3));
            // The unnamed list can still be chosen or changed.
            QVERIFY(sheet->favouritesCombo()->isEnabled());
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        });
        window->selectEntry(noLine);
        withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            QCOMPARE(sheet->lineTypeCombo()->currentText(), texts.text(StringId::NoneValue));
            // The combo has three choices, and the stored 7 shows as the None one.
            QCOMPARE(sheet->lineTypeCombo()->count(), 3);
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        });
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
        // OK without an edit leaves the document unmodified, and the stored values below,
        // including the year, are unchanged.
        QVERIFY(!window->document().isModified());
        KojinRecord stored{};
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, listed), 0);
        QCOMPARE(int(stored.favourite), 3);
        QCOMPARE(int(stored.regYear), 2019);
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, noLine), 0);
        QCOMPARE(int(stored.lineType), 7);
        QCOMPARE(int(stored.regYear), 2019);

        // Takes screenshots of the sheet in each language; reject leaves the record as it is.
        for (const char* language : {"Japanese", "English"}) {
            QVERIFY(session_.application()->switchLanguage(language));
            const QString suffix = QString(language) == "English" ? "en" : "ja";
            window->selectEntry(listed);
            withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
                saveScreenshot(sheet, "entry_sheet_unnamed_list_" + suffix);
                sheet->reject();
            });
        }
        window->selectEntry(noLine);

        // Choosing a line type asks whether to apply it; No keeps the value held.
        session_.prompt.answers << PromptAnswer::No;
        withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->lineTypeCombo()->setCurrentIndex(1);
            sheet->memoEdit()->setText("edited");
            sheet->accept();
        });
        // The only prompt is the question about applying the line type, and the queued No answers
        // it.
        QCOMPARE(session_.prompt.shown, QStringList{texts.text(StringId::ApplyLineTypeQuestion)});
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, noLine), 0);
        // The held 7 is kept while the memo edit is stored.
        QCOMPARE(int(stored.lineType), 7);
        QCOMPARE(QByteArray(stored.memo), QByteArray("edited"));
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    // A communication mode or relay output that no choice names (a merged
    // phonebook brought it) shows as "None" on the details page and survives
    // OK without an edit; choosing a known value replaces it.
    void anUnknownCommModeAndRelayOutputSurviveOkWithoutAnEdit() {
        QString path = session_.filePath("modes.kdt2");
        uint16_t odd = 0;
        QVERIFY(testing::createPhonebook(path, [&](const StoreApi& api) {
            KojinRecord merged{};
            std::strcpy(merged.name, "Odd modes");
            std::strcpy(merged.faxNumber, "03-5555-6666");
            merged.regYear = 2019;
            merged.regMonthDay = 5 * 256 + 6;
            // Mode 7 and relay print 3 name no choice in the combos; detail kind 2 selects the
            // relay details.
            merged.commMode = 7;
            merged.detailKind = 2;
            std::strcpy(merged.relayId, "1");
            std::strcpy(merged.broadcastNumbers, "1,2");
            merged.relayPrint = 3;
            odd = testing::writeIndividual(api, merged);
            return odd != 0;
        }));
        MainWindow* window = session_.start(path);
        QVERIFY(window);
        const language::LanguageModule& texts = session_.application()->texts();
        const QString none = texts.text(StringId::NoneValue);

        window->selectEntry(odd);
        withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->tabs()->setCurrentIndex(1);
            QCOMPARE(sheet->commModeCombo()->currentText(), none);
            // Four mode choices and three relay outputs, none of them standing for 7 or 3, so both
            // combos show None.
            QCOMPARE(sheet->commModeCombo()->count(), 4);
            QCOMPARE(sheet->relayOutputCombo()->currentText(), none);
            QCOMPARE(sheet->relayOutputCombo()->count(), 3);
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        });
        QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
        // OK without an edit writes nothing: the document is unmodified and the odd values stay in
        // the store.
        QVERIFY(!window->document().isModified());
        KojinRecord stored{};
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, odd), 0);
        QCOMPARE(int(stored.commMode), 7);
        QCOMPARE(int(stored.relayPrint), 3);
        QCOMPARE(int(stored.regYear), 2019);

        for (const char* language : {"Japanese", "English"}) {
            QVERIFY(session_.application()->switchLanguage(language));
            const QString suffix = QString(language) == "English" ? "en" : "ja";
            window->selectEntry(odd);
            withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
                sheet->tabs()->setCurrentIndex(1);
                saveScreenshot(sheet, "entry_sheet_unknown_modes_" + suffix);
                sheet->reject();
            });
        }

        window->selectEntry(odd);
        withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->tabs()->setCurrentIndex(1);
            // Choosing by data value replaces the unknown values with 2 and 1, and the store then
            // holds them.
            sheet->commModeCombo()->setCurrentIndex(sheet->commModeCombo()->findData(2));
            sheet->relayOutputCombo()->setCurrentIndex(sheet->relayOutputCombo()->findData(1));
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        });
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, odd), 0);
        QCOMPARE(int(stored.commMode), 2);
        QCOMPARE(int(stored.relayPrint), 1);
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    // A write the store refuses is said, and the sheet stays with what was typed.
    void aRefusedWriteKeepsTheSheetOpen() {
        QString book = makeBook();
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        // The store is cast to non-const so its write function can be swapped for one that fails.
        // The original is restored right after the first OK, so the second OK succeeds.
        auto& api = const_cast<StoreApi&>(session_.application()->store());
        const auto write = api.TL_writeKojin;
        window->selectEntry(secureId_);
        withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->memoEdit()->setText("typed");
            api.TL_writeKojin = &testing::Failing<decltype(api.TL_writeKojin)>::call;
            sheet->accept();
            api.TL_writeKojin = write;
            QVERIFY(sheet->isVisible());
            // After the refused write the sheet stays open and keeps the typed memo.
            QCOMPARE(sheet->memoEdit()->text(), QString("typed"));
            sheet->accept();
            QVERIFY(!sheet->isVisible());
        });
        // Only the write failure was shown; the second OK raised nothing.
        QCOMPARE(session_.prompt.shown, QStringList{session_.application()->texts().text(StringId::EntryWriteFailed)});
        KojinRecord stored{};
        QCOMPARE(session_.application()->store().TL_readKojin(&stored, secureId_), 0);
        QCOMPARE(QByteArray(stored.memo), QByteArray("typed"));
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    // Typing past a field's bytes keeps what fits and says the limit.
    void typingPastTheLimitShowsIt() {
        QString book = makeBook();
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        const language::LanguageModule& texts = session_.application()->texts();
        withSheet(window, CommandId::CreateIndividualEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
            sheet->tabs()->setCurrentIndex(1);
            sheet->secureRadio()->click();
            // The box id takes 3 digits: the fourth is dropped, and the tooltip names the limit 3.
            QTest::keyClicks(sheet->boxIdEdit(), "1000");
            QCOMPARE(sheet->boxIdEdit()->text(), QString("100"));
            QTRY_COMPARE(QToolTip::text(), texts.text(StringId::FieldDigitLimitHint).arg(3));
            sheet->tabs()->setCurrentIndex(0);
            sheet->nameEdit()->setFocus();
            // A paste of 21 kanji into the 40-byte name.
            QGuiApplication::clipboard()->setText(QString::fromUtf8("一二三四五六七八九十一二三四五六七八九十一"));
            sheet->nameEdit()->paste();
            // Twenty kanji fill the 40 bytes, so the twenty-first is dropped; the hint names 40
            // bytes and 20 characters.
            QCOMPARE(sheet->nameEdit()->text(), QString::fromUtf8("一二三四五六七八九十一二三四五六七八九十"));
            QTRY_COMPARE(QToolTip::text(), texts.text(StringId::FieldByteLimitHint).arg(40).arg(20));
            sheet->reject();
        });
        QVERIFY(window->close());
    }

    // A character a field does not take is refused with what the field
    // takes, never with its length; a text too long is cut with its limit.
    void eachFieldSaysWhatItTakes() {
        QString book = makeBook();
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        const language::LanguageModule& texts = session_.application()->texts();
        using Sheet = zentorix::entry::IndividualEntrySheet;
        struct Case {
            const char* field;
            std::function<QLineEdit*(Sheet*)> edit;
            int tab;
            bool ipFax;
            const char* refused;  // committed as an input method does
            StringId characterHint;
            QString tooLong;
            QString limitHint;
        };
        const QString digits3 = texts.text(StringId::FieldDigitLimitHint);
        // Each case's tooLong text is one character past the limit, for example 21 digits for the
        // 20-digit codes or thirty "1," pairs, 60 characters, for the 59-character relay numbers.
        // The hint carries that limit.
        const Case cases[] = {
            {"relay station ID", &Sheet::relayIdEdit, 1, false, "1あ", StringId::FieldDigitCharactersHint, "123",
             digits3.arg(2)},
            {"relay numbers", &Sheet::relayNumbersEdit, 1, false, "1;", StringId::FieldRelayCharactersHint,
             QString("1,").repeated(30), digits3.arg(59)},
            {"mailbox number", &Sheet::boxIdEdit, 1, false, "1ア", StringId::FieldDigitCharactersHint, "1000",
             digits3.arg(3)},
            {"mailbox password", &Sheet::boxPasswordEdit, 1, false, "1x", StringId::FieldDigitCharactersHint, "12345",
             digits3.arg(4)},
            {"P code", &Sheet::pCodeEdit, 1, false, "A", StringId::FieldCodeCharactersHint, QString(21, '2'),
             digits3.arg(20)},
            {"F code", &Sheet::fCodeEdit, 1, false, "12-", StringId::FieldCodeCharactersHint, QString(21, '1'),
             digits3.arg(20)},
            {"fax number", &Sheet::faxEdit, 0, false, "03[", StringId::FieldDialCharactersHint, QString(101, '1'),
             texts.text(StringId::FieldByteLimitHint).arg(100).arg(50)},
            {"IP fax address", &Sheet::faxEdit, 0, true, "ホスト", StringId::FieldAsciiCharactersHint,
             QString(129, 'a'), texts.text(StringId::FieldByteLimitHint).arg(128).arg(64)},
            {"name", &Sheet::nameEdit, 0, false, "한", StringId::FieldCharacterRefusedHint, QString(41, 'a'),
             texts.text(StringId::FieldByteLimitHint).arg(40).arg(20)},
        };
        for (const Case& c : cases) {
            withSheet(window, CommandId::CreateIndividualEntry, [&](Sheet* sheet) {
                // The IP fax case switches the address kind first, so the fax edit checks ASCII
                // host text.
                if (c.ipFax) sheet->addressKindCombo()->setCurrentIndex(sheet->addressKindCombo()->findData(1));
                sheet->tabs()->setCurrentIndex(c.tab);
                // On the detail page relay is chosen so the relay fields are enabled; the box id
                // and password need the secure choice instead.
                if (c.tab == 1) sheet->relayRadio()->click();
                if (c.edit(sheet) == sheet->boxIdEdit() || c.edit(sheet) == sheet->boxPasswordEdit())
                    sheet->secureRadio()->click();
                QLineEdit* edit = c.edit(sheet);
                QVERIFY2(edit->isEnabled(), c.field);
                edit->clear();
                edit->setFocus();
                QToolTip::hideText();
                // The refused text arrives as an input method commit rather than as keystrokes,
                // and it must leave the field empty.
                QInputMethodEvent typed;
                typed.setCommitString(QString::fromUtf8(c.refused));
                QApplication::sendEvent(edit, &typed);
                QVERIFY2(edit->text().isEmpty(), c.field);
                QTRY_COMPARE(QToolTip::text(), texts.text(c.characterHint));

                QToolTip::hideText();
                // Waiting for the tooltip to clear makes sure the limit hint checked next is a new
                // one.
                QTRY_VERIFY(QToolTip::text().isEmpty());
                QTest::keyClicks(edit, c.tooLong);
                // chopped(1) drops the last character: everything that fits is kept.
                QCOMPARE(edit->text(), c.tooLong.chopped(1));
                QTRY_COMPARE(QToolTip::text(), c.limitHint);
                sheet->reject();
            });
        }
        QVERIFY(window->close());
    }

    // A new entry takes the defaults' line type; a default other than the
    // outside line and the extension is "none", shown and stored as such.
    void aNewEntryTakesTheDefaultsLineType() {
        QString book = makeBook();
        const struct {
            std::uint32_t stored;
            int shownData;
            int entryLineType;
        } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {7, 2, 2}, {256, 2, 2}};
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        const language::LanguageModule& texts = session_.application()->texts();
        int n = 0;
        for (const auto& c : cases) {
            // Writes the default straight into the profile before each sheet is opened.
            session_.application()->profile().writeInt(settings::kEntryDefaultsSection, "Kaisen", c.stored);
            withSheet(window, CommandId::CreateIndividualEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
                QCOMPARE(sheet->lineTypeCombo()->currentData().toInt(), c.shownData);
                if (c.shownData == 2) QCOMPARE(sheet->lineTypeCombo()->currentText(), texts.text(StringId::NoneValue));
                // ++n gives each entry its own name and fax number, so none counts as a duplicate.
                sheet->nameEdit()->setText(QString("Line type %1").arg(++n));
                sheet->faxEdit()->setText(QString("06-0000-%1").arg(1000 + n));
                sheet->accept();
                QVERIFY(!sheet->isVisible());
            });
            QVERIFY2(session_.prompt.shown.isEmpty(), qPrintable(session_.prompt.shown.join("|")));
            KojinRecord created{};
            QCOMPARE(session_.application()->store().TL_readKojin(&created, window->singleSelectedEntry()), 0);
            QCOMPARE(int(created.lineType), c.entryLineType);
        }
        window->document().setModified(false);
        QVERIFY(window->close());
    }

    void bothPagesInBothLanguages() {
        QString book = makeBook();
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        for (const char* language : {"Japanese", "English"}) {
            QVERIFY(session_.application()->switchLanguage(language));
            QString suffix = QString(language) == "English" ? "en" : "ja";
            window->selectEntry(secureId_);
            withSheet(window, CommandId::CreateOpenEntry, [&](zentorix::entry::IndividualEntrySheet* sheet) {
                saveScreenshot(sheet, "entry_sheet_basic_" + suffix);
                sheet->tabs()->setCurrentIndex(1);
                saveScreenshot(sheet, "entry_sheet_detail_" + suffix);
                sheet->reject();
            });
            withSheet(window, CommandId::FileIndividualEntryDefaults,
                      [&](zentorix::entry::IndividualEntrySheet* sheet) {
                          saveScreenshot(sheet, "entry_defaults_basic_" + suffix);
                          sheet->tabs()->setCurrentIndex(1);
                          saveScreenshot(sheet, "entry_defaults_detail_" + suffix);
                          sheet->reject();
                      });
        }
        QVERIFY(window->close());
    }

private:
    // Writes a plain entry and a secure one that has a mailbox id, the stored seal and detail kind
    // 1. It keeps the secure id in secureId_ and returns an empty path if any write fails.
    QString makeBook() {
        QString path = session_.filePath("book.kdt2");
        const bool made = testing::createPhonebook(path, [this](const StoreApi& api) {
            KojinRecord plain{};
            std::strcpy(plain.name, "Acme Trading");
            std::strcpy(plain.reading, "acme");
            std::strcpy(plain.faxNumber, "03-1234-5678");
            if (testing::writeIndividual(api, plain) == 0) return false;
            KojinRecord secure{};
            std::strcpy(secure.name, "\x8e\x52\x93\x63\x20\x91\xbe\x98\x59");
            std::strcpy(secure.reading, "\xd4\xcf\xc0\xde");
            std::strcpy(secure.affiliation, "Yamada Shoji\r\nSales");
            std::strcpy(secure.faxNumber, "03-9999-0000");
            std::strcpy(secure.boxId, "12");
            std::strcpy(secure.boxPassword, kStoredSeal.c_str());
            secure.detailKind = 1;
            secureId_ = testing::writeIndividual(api, secure);
            return secureId_ != 0;
        });
        return made ? path : QString();
    }
    void saveScreenshot(QWidget* widget, const QString& name) {
        // Waits briefly before the grab and creates the screenshot directory if it is missing; a
        // failed save fails the test.
        QTest::qWait(20);
        QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
        QVERIFY(widget->grab().save(QString(ZENTORIX_SCREENSHOT_DIR) + "/" + name + ".png"));
    }

    testing::WindowSession session_;
    // Stays 0 until makeBook writes the secure entry.
    uint16_t secureId_ = 0;
};

QTEST_MAIN(EntrySheetTest)
#include "entry_sheet_test.moc"

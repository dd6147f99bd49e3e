// Edit > Check Phonebook in the window: the findings by kind, a finding
// opening its entry, and merge and rewrite as one undoable step each.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/gui/number_check_dialog.h"
#include "zentorix/gui/region_combo.h"
#include "zentorix/language/language_module.h"
#include "zentorix/numbers/number_region.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;
using testing::runWithDialog;
using testing::whenOpen;

namespace {

// Ids 1 (kept), 2 (the same destination in another spelling, in favourites
// list 2 and a group), 3 (a number a digit short), 4 (another number).
struct Person {
    const char* name;
    const char* fax;
    // The favourites list number: 2 for the second person and 0 for the others.
    std::uint8_t favourite;
};
// makeBook writes these in order, which is how the ids 1 to 4 in the comment above follow this
// order.
const Person kPeople[] = {
    {"山田 太郎", "03-1234-5678", 0},
    {"山田 太郎", "0312345678", 2},
    {"鈴木 花子", "03-1234-567", 0},
    {"Acme Trading", "06 1234 5678", 0},
};

}  // namespace

// Each slot opens the book through WindowSession and drives NumberCheckDialog with runWithDialog.
// Prompts take their answers from session_.prompt.answers in queue order and are counted in
// session_.prompt.shown.
class NumberCheckWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Every test slot begins its own session, and cleanup finishes it.
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    void findingsAreGroupedByKindWithCounts() {
        MainWindow* window = openBook();
        QVERIFY(window);
        QVERIFY(window->commandEnabled(toInt(CommandId::EditCheckPhonebook)));
        bool driven = runWithDialog<NumberCheckDialog>(window, CommandId::EditCheckPhonebook, [](NumberCheckDialog* d) {
            d->runCheck();
            QCOMPARE(d->regionCombo()->currentRegion(), QStringLiteral("JP"));
            // One top-level item per finding kind, even for kinds where nothing was found.
            QCOMPARE(d->tree()->topLevelItemCount(), numbers::kFindingKindCount);
            QVERIFY(d->tree()->topLevelItem(0)->text(0).endsWith(QStringLiteral("(1)")));  // the short number
            QVERIFY(d->tree()->topLevelItem(1)->text(0).endsWith(QStringLiteral("(1)")));  // Yamada twice
            QVERIFY(d->tree()->topLevelItem(2)->text(0).endsWith(QStringLiteral("(0)")));
            // A kind with no findings shows (0) and is disabled.
            QVERIFY(d->tree()->topLevelItem(2)->isDisabled());
            // The duplicate finding's first child holds both Yamada entries.
            QCOMPARE(d->tree()->topLevelItem(1)->child(0)->childCount(), 2);
            QCOMPARE(d->progressBar()->value(), d->progressBar()->maximum());
            // Once done the bar says what was found, not that it is checking.
            QVERIFY(!d->progressBar()->text().contains(QStringLiteral("%")));
            QVERIFY(!d->progressBar()->text().contains(QStringLiteral("Checking")));
            // No entry is selected yet, so merging is not offered.
            QVERIFY(!d->mergeButton()->isEnabled());
        });
        QVERIFY(driven);
        QVERIFY(session_.prompt.shown.isEmpty());
        QVERIFY(!window->document().isModified());  // the check reads only
    }

    void mergeIsOneUndoableStep() {
        MainWindow* window = openBook();
        QVERIFY(window);
        // The book from makeBook holds four individual records and one group, and the list shows
        // five rows.
        QCOMPARE(window->listModel().rowCount(), 5);
        // One Ok, for the question asked before the merge.
        session_.prompt.answers.enqueue(PromptAnswer::Ok);
        runWithDialog<NumberCheckDialog>(window, CommandId::EditCheckPhonebook, [](NumberCheckDialog* d) {
            d->runCheck();
            const std::size_t duplicates = 1;  // the finding after the short number
            QCOMPARE(d->report().findings[duplicates].kind, numbers::FindingKind::DuplicateEntries);
            // Selecting the entry to keep under the duplicate finding enables Merge.
            d->tree()->setCurrentItem(d->entryItem(duplicates, 1));
            QVERIFY(d->mergeButton()->isEnabled());
            d->mergeButton()->click();
            // Checked again: the duplicate is gone.
            QCOMPARE(d->report().count(numbers::FindingKind::DuplicateEntries), 0);
        });
        QCOMPARE(session_.prompt.shown.size(), 1);  // the question before the merge
        // Id 2 is gone and id 1 stays; id 2's group membership and favourites list 2 move to id 1.
        QCOMPARE(window->listModel().rowOfId(2), -1);
        QVERIFY(window->listModel().rowOfId(1) >= 0);
        QCOMPARE(membersOfGroup(), std::vector<std::uint16_t>{1});
        QCOMPARE(favouriteOf(1), 2);
        QVERIFY(window->document().isModified());

        // Undo restores the removed entry, the group's member and id 1's favourites number in one
        // step. Redo removes id 2 again.
        QVERIFY(window->commandEnabled(toInt(CommandId::EditUndo)));
        window->runCommand(toInt(CommandId::EditUndo));
        QVERIFY(window->listModel().rowOfId(2) >= 0);
        QCOMPARE(membersOfGroup(), std::vector<std::uint16_t>{2});
        QCOMPARE(favouriteOf(1), 0);
        window->runCommand(toInt(CommandId::EditRedo));
        QCOMPARE(window->listModel().rowOfId(2), -1);
    }

    void rewriteIsOneUndoableStepAndACancelChangesNothing() {
        MainWindow* window = openBook();
        QVERIFY(window);
        // Cancel answers the first rewrite question, and Ok answers the second.
        session_.prompt.answers.enqueue(PromptAnswer::Cancel);
        session_.prompt.answers.enqueue(PromptAnswer::Ok);
        runWithDialog<NumberCheckDialog>(window, CommandId::EditCheckPhonebook, [this](NumberCheckDialog* d) {
            d->runCheck();
            d->formCombo()->setCurrentIndex(1);  // digits only
            d->rewriteButton()->click();         // cancelled
            QCOMPARE(faxOf(1), std::string("03-1234-5678"));
            d->rewriteButton()->click();
        });
        // With digits only, 03-1234-5678 becomes 0312345678 and 06 1234 5678 becomes 0612345678.
        QCOMPARE(faxOf(1), std::string("0312345678"));
        QCOMPARE(faxOf(4), std::string("0612345678"));
        QCOMPARE(faxOf(3), std::string("03-1234-567"));  // not a valid number: left as it is
        // A single Undo puts back both numbers, so the rewrite was one step.
        window->runCommand(toInt(CommandId::EditUndo));
        QCOMPARE(faxOf(1), std::string("03-1234-5678"));
        QCOMPARE(faxOf(4), std::string("06 1234 5678"));
    }

    // No "+" can follow a line prefix: the international form leaves such a
    // number as it is, and the question says how many were left.
    void aRewriteTellsTheNumbersItLeavesAsTheyAre() {
        MainWindow* window = openBook();
        QVERIFY(window);
        // A fifth entry whose fax carries a line prefix before the number, written straight into
        // the store after the window has opened.
        const std::uint16_t outside =
            testing::writeIndividual(store(), testing::individual("Outside", "そと", "0,0612345679"));
        QVERIFY(outside != 0);
        // A single Ok answers the one prompt the rewrite shows.
        session_.prompt.answers.enqueue(PromptAnswer::Ok);
        runWithDialog<NumberCheckDialog>(window, CommandId::EditCheckPhonebook, [](NumberCheckDialog* d) {
            d->runCheck();
            d->formCombo()->setCurrentIndex(2);  // international
            d->rewriteButton()->click();
        });
        QCOMPARE(session_.prompt.shown.size(), 1);
        QVERIFY2(session_.prompt.shown[0].contains(QStringLiteral("after a line prefix): 1.")),
                 qPrintable(session_.prompt.shown[0]));
        QCOMPARE(faxOf(outside), std::string("0,0612345679"));
        // Under region JP, 03-1234-5678 comes out as +81 3-1234-5678: the leading 0 goes and the
        // hyphens stay.
        QCOMPARE(faxOf(1), std::string("+81 3-1234-5678"));
    }

    // Merge, rewrite, then undo, redo and undo again, with whatever happens
    // in between: the phonebook file is written by Save only, the window
    // stays marked as changed, and undoing the merge brings the merged entry
    // back with its group and favourites list.
    void mergeAndRewriteUndoWithoutTouchingTheFile_data() {
        // between selects what happens after the merge and rewrite and before the undo and redo
        // steps.
        QTest::addColumn<int>("between");
        QTest::newRow("nothing between") << 0;
        QTest::newRow("typing into the search box") << 1;
        QTest::newRow("the check opened and closed again") << 2;
        QTest::newRow("an entry opened from a finding and cancelled") << 3;
    }
    void mergeAndRewriteUndoWithoutTouchingTheFile() {
        QFETCH(int, between);
        MainWindow* window = openBook();
        QVERIFY(window);
        // A snapshot of the phonebook file before any change, compared again at each stage.
        const QByteArray onDisk = fileBytes();
        mergeAndRewrite(window);
        QVERIFY(window->document().isModified());
        QCOMPARE(fileBytes(), onDisk);
        if (between == 1) {
            window->searchBox()->setFocus();
            QTest::keyClicks(window->searchBox(), QStringLiteral("kw"));
            QTest::keyClick(window->searchBox(), Qt::Key_K, Qt::AltModifier);
        } else if (between >= 2) {
            runWithDialog<NumberCheckDialog>(window, CommandId::EditCheckPhonebook, [between](NumberCheckDialog* d) {
                d->runCheck();
                // Case 2 only opens and closes the check. Case 3 also opens id 3's entry from the
                // first finding and rejects its sheet.
                if (between != 3) return;
                d->tree()->setCurrentItem(d->entryItem(0, 3));
                whenOpen<zentorix::entry::IndividualEntrySheet>(
                    [](zentorix::entry::IndividualEntrySheet* sheet) { sheet->reject(); });
                d->openButton()->click();
            });
        }
        // The history still holds exactly the merge and the rewrite, so none of the in-between
        // actions added a step or cleared them.
        QCOMPARE(window->listController().history().size(), 2);
        QCOMPARE(faxOf(1), std::string("0312345678"));

        window->runCommand(toInt(CommandId::EditUndo));  // the rewrite
        QCOMPARE(faxOf(1), std::string("03-1234-5678"));
        QCOMPARE(window->listModel().rowOfId(2), -1);
        window->runCommand(toInt(CommandId::EditRedo));
        QCOMPARE(faxOf(1), std::string("0312345678"));
        // Undoing the rewrite and then the merge brings id 2 back with its group and favourites
        // list 2. Id 1's favourites number goes back to 0, and id 4's number is back as first
        // written.
        window->runCommand(toInt(CommandId::EditUndo));
        window->runCommand(toInt(CommandId::EditUndo));  // the merge
        QVERIFY(window->listModel().rowOfId(2) >= 0);
        QCOMPARE(membersOfGroup(), std::vector<std::uint16_t>{2});
        QCOMPARE(favouriteOf(2), 2);
        QCOMPARE(favouriteOf(1), 0);
        QCOMPARE(faxOf(4), std::string("06 1234 5678"));
        // With every step undone, the document and the window stay marked as modified, and the
        // file is still untouched.
        QVERIFY(window->document().isModified());
        QVERIFY(window->isWindowModified());
        QCOMPARE(fileBytes(), onDisk);
        QVERIFY(window->commandEnabled(toInt(CommandId::EditRedo)));
    }

    // The check's steps are named in the Edit menu as the list's own are.
    void mergeAndRewriteAreNamedInTheEditMenu_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("undoRewrite");
        QTest::addColumn<QString>("undoMerge");
        QTest::addColumn<QString>("redoRewrite");
        QTest::addColumn<QString>("redoMerge");
        // "Rewrite of 2 numbers": after the merge id 2 is gone and id 3 is left as not valid, so
        // only ids 1 and 4 change.
        QTest::newRow("English") << "English" << "&Undo Rewrite of 2 numbers\tCtrl+Z"
                                 << QString::fromUtf8("&Undo Merge of 山田 太郎\tCtrl+Z")
                                 << "&Redo Rewrite of 2 numbers\tCtrl+Y"
                                 << QString::fromUtf8("&Redo Merge of 山田 太郎\tCtrl+Y");
        QTest::newRow("Japanese") << "Japanese" << QString::fromUtf8("2 件の番号の書き換えを元に戻す(&U)\tCtrl+Z")
                                  << QString::fromUtf8("「山田 太郎」への統合を元に戻す(&U)\tCtrl+Z")
                                  << QString::fromUtf8("2 件の番号の書き換えをやり直す(&R)\tCtrl+Y")
                                  << QString::fromUtf8("「山田 太郎」への統合をやり直す(&R)\tCtrl+Y");
    }
    void mergeAndRewriteAreNamedInTheEditMenu() {
        QFETCH(QString, language);
        QFETCH(QString, undoRewrite);
        QFETCH(QString, undoMerge);
        QFETCH(QString, redoRewrite);
        QFETCH(QString, redoMerge);
        QVERIFY(session_.chooseLanguage(language.toLatin1().constData()));
        MainWindow* window = openBook();
        QVERIFY(window);
        mergeAndRewrite(window);
        // Undo names the latest step, the rewrite. After one Undo it names the merge, while Redo
        // names the rewrite.
        QCOMPARE(window->action(CommandId::EditUndo)->text(), undoRewrite);
        window->runCommand(toInt(CommandId::EditUndo));
        QCOMPARE(window->action(CommandId::EditUndo)->text(), undoMerge);
        QCOMPARE(window->action(CommandId::EditRedo)->text(), redoRewrite);
        window->runCommand(toInt(CommandId::EditUndo));
        QCOMPARE(window->action(CommandId::EditRedo)->text(), redoMerge);
    }

    // A filter change lets the store delete what waits for deletion, so the
    // history goes with it: Undo is offered for nothing that has become
    // permanent, and still nothing reaches the file before a Save.
    void aFilterChangeAfterAMergeOffersNoUndoAndWritesNothing() {
        MainWindow* window = openBook();
        QVERIFY(window);
        const QByteArray onDisk = fileBytes();
        mergeAndRewrite(window);
        QVERIFY(window->commandEnabled(toInt(CommandId::EditUndo)));
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to act as the
        // user's choice.
        QComboBox* filter = window->filterCombo();
        filter->setCurrentIndex(1);
        emit filter->activated(1);
        filter->setCurrentIndex(0);
        emit filter->activated(0);
        // After the filter change, both the commands and the Undo action are disabled. The merge
        // stays done and the file stays unchanged.
        QVERIFY(!window->commandEnabled(toInt(CommandId::EditUndo)));
        QVERIFY(!window->commandEnabled(toInt(CommandId::EditRedo)));
        QVERIFY(!window->action(CommandId::EditUndo)->isEnabled());
        QCOMPARE(window->listModel().rowOfId(2), -1);
        QCOMPARE(membersOfGroup(), std::vector<std::uint16_t>{1});
        QVERIFY(window->document().isModified());
        QVERIFY(window->isWindowModified());
        QCOMPARE(fileBytes(), onDisk);
        // Exit asks; No leaves the file as it was.
        session_.prompt.answers.enqueue(PromptAnswer::No);
        // close() succeeds after one prompt answered No, and the file is as it was.
        QVERIFY(window->close());
        QCOMPARE(session_.prompt.shown.size(), 1);
        QCOMPARE(fileBytes(), onDisk);
    }

    void aFindingOpensItsEntry() {
        MainWindow* window = openBook();
        QVERIFY(window);
        // The result is carried out in a flag, because a QVERIFY inside the lambda would only
        // return from the lambda.
        bool sheetShown = false;
        runWithDialog<NumberCheckDialog>(window, CommandId::EditCheckPhonebook, [&sheetShown](NumberCheckDialog* d) {
            d->runCheck();
            // entryItem(0, 3) is the item whose sheet shows id 3's fax, under the first finding.
            d->tree()->setCurrentItem(d->entryItem(0, 3));
            QVERIFY(d->openButton()->isEnabled());
            // The handler is set up before the click that opens the sheet. It records the fax
            // field and rejects the sheet.
            whenOpen<zentorix::entry::IndividualEntrySheet>(
                [&sheetShown](zentorix::entry::IndividualEntrySheet* sheet) {
                    sheetShown = sheet->faxEdit()->text() == QStringLiteral("03-1234-567");
                    sheet->reject();
                });
            d->openButton()->click();
        });
        QVERIFY(sheetShown);
    }

    // Regions by name in the user's language, the code beside each; typed
    // letters find a name or a code.
    void regionsAreNamedInTheLanguageAndSortedByName() {
        // Four region codes. Each case gives the language, the expected labels in order (skipped
        // when empty), the typed text, and the code it should find, or nullptr for none.
        const std::vector<std::string> codes{"JP", "US", "DE", "FR"};
        struct Case {
            const char* language;
            QStringList labels;
            const char* typed;
            const char* found;
        } cases[] = {
            {"en", {"France (FR)", "Germany (DE)", "Japan (JP)", "United States (US)"}, "ja", "JP"},
            {"ja",
             {QString::fromUtf8("アメリカ合衆国 (US)"), QString::fromUtf8("ドイツ (DE)"),
              QString::fromUtf8("フランス (FR)"), QString::fromUtf8("日本 (JP)")},
             "jp",
             "JP"},
            {"ja", {}, "ふら", "FR"},  // kana type folded: the hiragana finds フランス
            {"en", {}, "u", "US"},
            {"en", {}, "zz", nullptr},
        };
        for (const Case& c : cases) {
            const std::vector<RegionItem> items = regionItems(codes, QString::fromLatin1(c.language));
            QStringList labels;
            for (const RegionItem& item : items) labels << item.label;
            if (!c.labels.isEmpty()) QCOMPARE(labels, c.labels);
            const int row = findRegionItem(items, QString::fromUtf8(c.typed));
            // A row of -1 becomes an empty QString, which matches the nullptr case for zz.
            QCOMPARE(row < 0 ? QString() : items[std::size_t(row)].code, QString::fromLatin1(c.found));
        }
        // Every region the check knows has a name in both languages.
        for (const char* language : {"en", "ja"}) {
            // A label equal to its bare code would mean no name was found for that region.
            for (const RegionItem& item : regionItems(numbers::knownRegions(), QString::fromLatin1(language)))
                QVERIFY2(item.label != item.code, qPrintable(item.code));
        }
    }

    void theRegionListIsNamedSelectedAndSearchedByTyping() {
        MainWindow* window = openBook();
        QVERIFY(window);
        const struct {
            const char* language;
            const char* japan;
            const char* typed;
            const char* found;
        } cases[] = {{"English", "Japan (JP)", "ger", "DE"}, {"Japanese", "日本 (JP)", "us", "US"}};
        for (const auto& c : cases) {
            // The region is reset to JP before each language, so the combo starts on Japan.
            numbers::setNumberRegion(session_.application()->profile(), "JP");
            QVERIFY(session_.application()->switchLanguage(c.language));
            runWithDialog<NumberCheckDialog>(window, CommandId::EditCheckPhonebook, [&](NumberCheckDialog* d) {
                RegionCombo* regions = d->regionCombo();
                QCOMPARE(regions->currentRegion(), QStringLiteral("JP"));
                QCOMPARE(regions->currentText(), QString::fromUtf8(c.japan));
                QVERIFY(regions->count() > 200);
                regions->setFocus();
                // Typing needs focus on the combo. "ger" selects DE by name in English, and "us"
                // selects US by code in Japanese.
                QTest::keyClicks(regions, QString::fromLatin1(c.typed));
                QCOMPARE(regions->currentRegion(), QString::fromLatin1(c.found));
                // The region picked is the check's from now on.
                QCOMPARE(numbers::numberRegion(session_.application()->profile()), std::string(c.found));
            });
        }
    }

    void screenshotsInBothLanguages() {
        MainWindow* window = openBook();
        QVERIFY(window);
        // Each language module is loaded from the program folder, and the dialog is built straight
        // from it without the window.
        for (const char* language : {"LexpakEG", "LexpakJP"}) {
            auto module = language::LanguageModule::load(language, ZENTORIX_PROGRAM_DIR);
            QVERIFY(module.has_value());
            TextLookup texts = [&module](int id) { return module->text(id); };
            NumberCheckActions actions;
            NumberCheckDialog dialog(texts, session_.application()->store(), session_.prompt,
                                     session_.application()->profile(), actions);
            dialog.show();
            dialog.runCheck();
            dialog.tree()->setCurrentItem(dialog.entryItem(1, 1));
            // A short wait before grab() lets the dialog run its pending events.
            QTest::qWait(20);
            QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
            QVERIFY(dialog.grab().save(QStringLiteral(ZENTORIX_SCREENSHOT_DIR "/number_check_%1.png").arg(language)));
        }
    }

private:
    // Keeps entry 1 of the Yamada pair, then rewrites every number as digits.
    void mergeAndRewrite(MainWindow* window) {
        // Two Ok answers: one for the merge question and one for the rewrite question.
        session_.prompt.answers.enqueue(PromptAnswer::Ok);
        session_.prompt.answers.enqueue(PromptAnswer::Ok);
        runWithDialog<NumberCheckDialog>(window, CommandId::EditCheckPhonebook, [](NumberCheckDialog* d) {
            d->runCheck();
            // entryItem(1, 1) selects id 1 under the duplicate finding, the entry the merge keeps.
            d->tree()->setCurrentItem(d->entryItem(1, 1));
            d->mergeButton()->click();
            d->formCombo()->setCurrentIndex(1);
            d->rewriteButton()->click();
        });
        // The setup's prompts are cleared so each test counts only its own.
        session_.prompt.shown.clear();
    }
    QByteArray fileBytes() {
        QFile file(session_.filePath("numbers.kdt2"));
        // Returns an empty array when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The phonebook open in the window, its numbers read as Japanese ones.
    MainWindow* openBook() {
        MainWindow* window = session_.open(makeBook());
        // The region is set only when the window opened; a null window is passed back as it is.
        if (window) numbers::setNumberRegion(session_.application()->profile(), "JP");
        return window;
    }
    QString makeBook() {
        QString path = session_.filePath("numbers.kdt2");
        // Entries are written in kPeople order, then a group named Team with id 2 as its only
        // member. Any failed write means the book was not made, and the path returned is empty.
        const bool made = testing::createPhonebook(path, [](const StoreApi& api) {
            for (const Person& person : kPeople) {
                KojinRecord record = testing::individual(person.name, "よみ", person.fax);
                record.favourite = person.favourite;
                if (testing::writeIndividual(api, record) == 0) return false;
            }
            GroupRecord group{};
            std::strcpy(group.name, "Team");
            std::strcpy(group.reading, "team");
            return testing::writeGroup(api, group, {2}) != 0;
        });
        return made ? path : QString();
    }
    const StoreApi& store() { return session_.application()->store(); }
    std::vector<std::uint16_t> membersOfGroup() {
        std::vector<std::uint16_t> members;
        GroupReader reader(store(), 16385);
        EntrySummary member{};
        while (reader.readMember(member) == TL_OK) members.push_back(member.entryId);
        return members;
    }
    int favouriteOf(std::uint16_t id) {
        KojinRecord record{};
        // Returns -1 when the entry cannot be read. That is never a favourites number, so a
        // missing entry fails any comparison with one.
        return store().TL_readKojin(&record, id) == TL_OK ? record.favourite : -1;
    }
    std::string faxOf(std::uint16_t id) {
        KojinRecord record{};
        // Returns an empty string when the entry cannot be read.
        return store().TL_readKojin(&record, id) == TL_OK ? std::string(record.faxNumber) : std::string();
    }

    testing::WindowSession session_;
};

QTEST_MAIN(NumberCheckWindowTest)
#include "number_check_window_test.moc"

// The exchange commands through the window: the fax data file both ways,
// another phonebook merged, an address book file through the contact picker;
// the picker itself, the resource folder of an installed editor and SIGTERM
// as a close request.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>
#include <functional>

#include "application.h"
#include "help_viewer.h"
#include "main_window.h"
#include "termination_requests.h"
#include "zentorix/core/editor_session.h"
#include "zentorix/gui/contact_picker_dialog.h"
#include "zentorix/gui/exchange_commands.h"
#include "zentorix/ids/resource_id.h"
#include "zentorix/interchange/bfd/bfd_format.h"
#include "zentorix/language/language_module.h"
#include "zentorix/language/language_names.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;

namespace {

// One individual to write. An empty reading is allowed, as in the data file round trip.
struct Person {
    const char* name;  // UTF-8
    const char* reading;
    const char* fax;
};

// A group to write. makeBook turns each member position into the id written for that person; a
// position of 0 or past the end throws from at().
struct Group {
    const char* name;
    std::vector<uint16_t> members;  // 1-based positions in the people of the book
};

// The three people shared by most tests. A book with these three and one group lists 4 rows, so
// groups count as rows.
const std::vector<Person> kPeople = {
    {"山田 太郎", "やまだ たろう", "03-1111-0000"},
    {"サトウ ハナコ", "さとう はなこ", "03-2222-0000"},
    {"Acme Trading", "acme", "06-3333-0000"},
};

// Wraps the given properties in a version 3.0 card with CRLF line ends, ready to be joined into
// one file.
QString vcard(std::initializer_list<const char*> lines) {
    QString out = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    for (const char* line : lines) out += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return out + QStringLiteral("END:VCARD\r\n");
}

// Yamada (one fax), Suzuki (two), Tanaka (none: not offered), Kato (one).
QString addressBook() {
    return vcard({"FN:山田 太郎", "X-PHONETIC-LAST-NAME:やまだ たろう", "TEL;TYPE=WORK,FAX:03-1111-0000"}) +
           vcard({"FN:Suzuki Ichiro", "TEL;TYPE=HOME,FAX:06-1111-2222", "TEL;TYPE=WORK,FAX:06-3333-4444"}) +
           vcard({"FN:田中 花子", "TEL;TYPE=VOICE:03-9999-0000"}) +
           vcard({"FN:加藤 次郎", "X-PHONETIC-LAST-NAME:かとう", "TEL;TYPE=WORK,FAX:011-222-3333"});
}

}  // namespace

class ExchangeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(session_.begin()); }
    void cleanup() { session_.finish(); }

    // Trace: 3 people and the group Team are 4 exported entries. Re-importing them into the same
    // book puts all 4 in the fourth summary count and adds no rows. Importing them into the empty
    // book gives 3 and 1, the people and the group.
    void bfdRoundTripThroughTheCommands() {
        // The data file has no readings; without them its entries are the book's own.
        std::vector<Person> unread = kPeople;
        for (Person& person : unread) person.reading = "";
        QString people = makeBook("people.kdt2", unread, {{"Team", {1, 2}}});
        QString empty = makeBook("empty.kdt2", {}, {});
        QVERIFY(!people.isEmpty() && !empty.isEmpty());
        MainWindow* window = session_.start(people);
        QVERIFY(window);
        QCOMPARE(window->listModel().rowCount(), 4);

        QString bfd = session_.filePath("out.bfd");
        // Each queued name answers the next file dialog the command opens, and prompt.dialogs
        // records how that dialog was asked for.
        session_.prompt.fileNames << bfd;
        window->runCommand(toInt(CommandId::FileExportBriskFaxData));
        QCOMPARE(session_.prompt.dialogs.last().mode, FileDialogRequest::Mode::Save);
        QCOMPARE(session_.prompt.dialogs.last().defaultSuffix, QStringLiteral("bfd"));
        QFile written(bfd);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The written file must begin with the format's marker bytes.
        QVERIFY(written.readAll().startsWith(
            QByteArray(interchange::bfd::kMarker.data(), qsizetype(interchange::bfd::kMarker.size()))));
        // A complete export names the file and the count, nothing more.
        QCOMPARE(session_.prompt.shown, QStringList{text(StringId::ExportFinished).arg(4).arg(bfd)});

        // Back into the same phonebook: everything is there already.
        session_.prompt.shown.clear();
        session_.prompt.fileNames << bfd;
        window->runCommand(toInt(CommandId::FileImportBriskFaxData));
        QCOMPARE(session_.prompt.shown, QStringList{summary({0, 0, 0, 4, 0, {}})});
        QCOMPARE(window->listModel().rowCount(), 4);

        // Into an empty one: every entry and the group arrive, and are saved.
        QVERIFY(window->document().openPath(empty));
        QCOMPARE(window->listModel().rowCount(), 0);
        session_.prompt.shown.clear();
        session_.prompt.fileNames << bfd;
        window->runCommand(toInt(CommandId::FileImportBriskFaxData));
        QCOMPARE(session_.prompt.shown, QStringList{summary({3, 1, 0, 0, 0, {}})});
        QCOMPARE(window->listModel().rowCount(), 4);
        // An unmodified document after the import means it was saved. reopenedRowCount proves this
        // by reading the book back from disk.
        QVERIFY(!window->document().isModified());
        QCOMPARE(reopenedRowCount(window, people, empty), 4);
    }

    // Every export of the window refuses the open phonebook as its file, by
    // its own name or through a link, and leaves it as it was.
    void exportsNeverReplaceTheOpenPhonebook() {
        QString people = makeBook("people.kdt2", kPeople, {});
        QVERIFY(!people.isEmpty());
        const QString link = session_.filePath("link.kdt2");
        // The link names the same file, so the refusal must see through links and not only compare
        // names.
        QVERIFY(QFile::link(people, link));
        MainWindow* window = session_.start(people);
        QVERIFY(window);
        QFile original(people);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        const QString refusal = text(StringId::ExportOntoSourcePhonebook);
        // Three export commands times two targets give six refusals. Each one shows the target, a
        // blank line, then the refusal text.
        for (CommandId command :
             {CommandId::FileExportCsv, CommandId::FileExportBriskFaxData, CommandId::FileExportAddressBookFile}) {
            for (const QString& target : {people, link}) {
                session_.prompt.shown.clear();
                session_.prompt.fileNames << target;
                window->runCommand(toInt(command));
                QVERIFY2(!session_.prompt.shown.isEmpty(), qPrintable(target));
                QCOMPARE(session_.prompt.shown.last(), target + QStringLiteral("\n\n") + refusal);
            }
        }
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The bytes are unchanged and the link is still a link, so neither was written through or
        // replaced.
        QCOMPARE(original.readAll(), before);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(window->listModel().rowCount(), 3);
    }

    void bfdExportOfAFullBlockSaysHowManyWereLeftOut() {
        // Names and numbers are long so the export fills its block. All strings are built before
        // any c_str is taken, so later push_backs cannot move the text the Person pointers see.
        std::vector<std::string> texts;
        for (int i = 0; i < 1200; ++i) {
            texts.push_back("Entry number " + std::to_string(i) + " with a name too long for the file");
            texts.push_back("03-" + std::to_string(100000 + i) + "-0000-0000-0000-0000");
        }
        std::vector<Person> many;
        // Even positions hold names and odd ones hold fax numbers, which gives 1200 people.
        for (std::size_t i = 0; i < texts.size(); i += 2) many.push_back({texts[i].c_str(), "", texts[i + 1].c_str()});
        QString book = makeBook("many.kdt2", many, {});
        QVERIFY(!book.isEmpty());
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        QString bfd = session_.filePath("full.bfd");
        session_.prompt.fileNames << bfd;
        window->runCommand(toInt(CommandId::FileExportBriskFaxData));
        QCOMPARE(session_.prompt.shown.size(), 1);
        const QStringList said = session_.prompt.shown.first().split(QLatin1Char('\n'));
        // One message of three lines: the count written, the count left out, and the note that
        // names were cut.
        QCOMPARE(said.size(), 3);
        // The file may not grow past one block, whatever is left out.
        QVERIFY(QFileInfo(bfd).size() <= qint64(interchange::bfd::kBlockSize));
        // The count written and the count left out add up to the list, in the user's language.
        static const QRegularExpression counts(QStringLiteral("^(\\d+) entries were written"));
        const QRegularExpressionMatch written = counts.match(said[0]);
        QVERIFY2(written.hasMatch(), qPrintable(said[0]));
        const int n = written.captured(1).toInt();
        // Some entries must be written and some left out. For example, n = 700 expects the
        // left-out line filled with 700, 1200 and 500.
        QVERIFY(n > 300 && n < 1200);
        QCOMPARE(said[1], text(StringId::BriskExportLeftOut).arg(n).arg(1200).arg(1200 - n));
        QCOMPARE(said[2], text(StringId::BriskExportNamesCut).arg(n));
    }

    void bfdImportOfAnEmptyOrForeignFileSaysSoAndChangesNothing() {
        QString people = makeBook("people.kdt2", kPeople, {});
        MainWindow* window = session_.start(people);
        QVERIFY(window);
        QVERIFY(writeFile(session_.filePath("empty.bfd"), QByteArray()));
        QVERIFY(writeFile(session_.filePath("other.bfd"), QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n")));
        // An empty file and a vCard stand for the two refusals. Each must leave the 3 rows and the
        // unmodified flag as they were.
        const std::pair<const char*, StringId> cases[] = {{"empty.bfd", StringId::NothingToImport},
                                                          {"other.bfd", StringId::CliNotBfdFile}};
        for (const auto& [file, message] : cases) {
            session_.prompt.shown.clear();
            session_.prompt.fileNames << session_.filePath(file);
            window->runCommand(toInt(CommandId::FileImportBriskFaxData));
            QCOMPARE(session_.prompt.shown, QStringList{text(message)});
            QCOMPARE(window->listModel().rowCount(), 3);
            QVERIFY(!window->document().isModified());
        }
    }

    void phonebookMergeAddsTheNewEntriesAndTheGroup() {
        // Trace: Yamada is already present (the fourth count, 1); Kato and Suzuki are new (2);
        // Partners is the new group (1). The 4 rows become 4 + 2 + 1 = 7.
        QString people = makeBook("people.kdt2", kPeople, {{"Team", {1, 2}}});
        // The first person is in both books; the group takes all three.
        QString other = otherBook();
        QVERIFY(!people.isEmpty() && !other.isEmpty());
        MainWindow* window = session_.start(people);
        QVERIFY(window);
        session_.prompt.fileNames << other;
        window->runCommand(toInt(CommandId::FileImportPhonebook));
        // The open dialog offers two filters and defaults to the phonebook suffix.
        QCOMPARE(session_.prompt.dialogs.last().filters.size(), 2);
        QCOMPARE(session_.prompt.dialogs.last().defaultSuffix, QStringLiteral("kdt2"));
        QCOMPARE(session_.prompt.shown, QStringList{summary({2, 1, 0, 1, 0, {}})});
        QCOMPARE(window->listModel().rowCount(), 7);
        QVERIFY(!window->document().isModified());
        // Opening the other book and then this one again shows 7 rows read from the saved file.
        QCOMPARE(reopenedRowCount(window, other, people), 7);

        // A file that is not there is told and imports nothing.
        session_.prompt.shown.clear();
        session_.prompt.fileNames << session_.filePath("missing.kdt2");
        window->runCommand(toInt(CommandId::FileImportPhonebook));
        QCOMPARE(session_.prompt.shown, QStringList{session_.application()->texts().text(StringId::FileNotFound)});
    }

    // The import adds two people and the group Partners, so the row count grows by 3. One undo
    // must take all of it back.
    void aWholeImportIsOneStepOfUndo() {
        QString people = makeBook("people.kdt2", kPeople, {{"Team", {1, 2}}});
        QString other = otherBook();
        QVERIFY(!people.isEmpty() && !other.isEmpty());
        MainWindow* window = session_.start(people);
        QVERIFY(window);
        const int before = window->listModel().rowCount();
        session_.prompt.fileNames << other;
        window->runCommand(toInt(CommandId::FileImportPhonebook));
        QCOMPARE(window->listModel().rowCount(), before + 3);
        const auto& texts = session_.application()->texts();
        const QString caption = texts.commandCaption(CommandId::EditUndo);
        const QString named = window->action(CommandId::EditUndo)->text();
        // The undo caption changes to name the import but keeps the plain caption's part from the
        // tab on.
        QVERIFY2(named != caption && named.endsWith(caption.mid(caption.indexOf(u'\t'))), qPrintable(named));
        // Only the text before the first % placeholder is matched, so the filled-in argument does
        // not matter.
        QVERIFY(named.contains(texts.text(StringId::UndoWhatImport).section(u'%', 0, 0)));

        window->runCommand(toInt(CommandId::EditUndo));
        QCOMPARE(window->listModel().rowCount(), before);
        // The import was saved, so undoing it differs from the file and marks the document
        // modified.
        QVERIFY2(window->document().isModified(), "the saved import is taken back in the working copy");
        // The import was the only step, so nothing is left to undo.
        QVERIFY(!window->commandEnabled(toInt(CommandId::EditUndo)));
        window->runCommand(toInt(CommandId::EditRedo));
        QCOMPARE(window->listModel().rowCount(), before + 3);
        uint16_t individuals = 0, groups = 0, ipFax = 0;
        // The store call returns 0 on success. After redo there are 2 groups, Team and Partners.
        QCOMPARE(session_.application()->store().TL_readDataCount(&individuals, &groups, &ipFax), 0);
        QCOMPARE(int(groups), 2);
        // Undo and redo add no messages.
        QVERIFY(session_.prompt.shown.size() == 1);  // the import's summary only
        window->document().setModified(false);
    }

    void addressBookFileImportThroughThePicker() {
        QString people = makeBook("people.kdt2", kPeople, {});
        QString vcf = session_.filePath("contacts.vcf");
        QVERIFY(writeFile(vcf, addressBook().toUtf8()));
        MainWindow* window = session_.start(people);
        QVERIFY(window);

        // Starting at -1 makes the checks fail if the picker never shows.
        int offered = -1, afterKana = -1, afterWidth = -1;
        QString helpPage;
        // Registered before the command runs, because the picker runs modally inside it and the
        // command returns only after the picker closes.
        whenPickerShows([&](ContactPickerDialog& picker) {
            offered = picker.shownCount();
            // A katakana search must match the hiragana reading やまだ.
            picker.searchBox()->setText(QStringLiteral("ヤマダ"));  // the reading, in katakana
            afterKana = picker.shownCount();
            selectShown(picker);
            // A full width lower case search must match the ASCII name Suzuki.
            picker.searchBox()->setText(QStringLiteral("ｓｕｚｕｋｉ"));  // full width, lower case
            afterWidth = picker.shownCount();
            // selectShown only adds rows, so Yamada stays chosen while Suzuki is added.
            selectShown(picker);
            picker.searchBox()->clear();
            helpButton(picker)->click();
            // Without a viewer, helpPage stays empty and the endsWith check below fails.
            if (window->helpViewer()) helpPage = window->helpViewer()->shownPage();
            QTest::mouseClick(picker.okButton(), Qt::LeftButton);
        });
        session_.prompt.fileNames << vcf;
        window->runCommand(toInt(CommandId::FileImportAddressBookFile));
        QCOMPARE(offered, 3);
        QCOMPARE(afterKana, 1);
        QCOMPARE(afterWidth, 1);
        QVERIFY2(helpPage.endsWith(QStringLiteral("/%1.html").arg(dialogHelpContext(DialogId::ContactPicker))),
                 qPrintable(helpPage));
        // Yamada is in the phonebook already; Suzuki's two numbers are two entries.
        QCOMPARE(session_.prompt.shown, QStringList{summary({2, 0, 0, 1, 0, {}})});
        // Suzuki's two entries are added to the 3 rows, and Yamada is found present, giving 5.
        QCOMPARE(window->listModel().rowCount(), 5);
        QVERIFY(!window->document().isModified());

        // Cancelling the picker imports nothing and says nothing.
        session_.prompt.shown.clear();
        // Rejecting ends the command with no message and no new rows.
        whenPickerShows([](ContactPickerDialog& picker) { picker.reject(); });
        session_.prompt.fileNames << vcf;
        window->runCommand(toInt(CommandId::FileImportAddressBookFile));
        QVERIFY(session_.prompt.shown.isEmpty());
        QCOMPARE(window->listModel().rowCount(), 5);
    }

    // Exports 4 entries, then imports the file into an empty book with every contact chosen. The
    // group comes back only as its expanded members, so 3 rows result.
    void addressBookFileExportImportsBack() {
        QString people = makeBook("people.kdt2", kPeople, {{"Team", {1, 2}}});
        QString empty = makeBook("empty.kdt2", {}, {});
        MainWindow* window = session_.start(people);
        QVERIFY(window);
        QString vcf = session_.filePath("out.vcf");
        session_.prompt.fileNames << vcf;
        window->runCommand(toInt(CommandId::FileExportAddressBookFile));
        QCOMPARE(session_.prompt.shown, QStringList{text(StringId::ExportFinished).arg(4).arg(vcf)});
        QVERIFY(QFileInfo(vcf).size() > 0);
        session_.prompt.shown.clear();

        QVERIFY(window->document().openPath(empty));
        whenPickerShows([](ContactPickerDialog& picker) {
            picker.contactList()->selectAll();
            picker.accept();
        });
        session_.prompt.fileNames << vcf;
        window->runCommand(toInt(CommandId::FileImportAddressBookFile));
        // The group is offered as a list; its members, chosen as well, are read once, and
        // the summary says why no group was made.
        QCOMPARE(session_.prompt.shown,
                 QStringList{summary({3, 0, 0, 0, 0, {text(StringId::DistributionListsExpanded).arg(1).arg(2)}})});
        QCOMPARE(window->listModel().rowCount(), 3);
    }

    void pickerScreenshots() {
        // The cards are parsed directly, so the picker is shown without a window or command.
        auto book = interchange::vcard::readVcards(addressBook().toUtf8().toStdString());
        QVERIFY(book.read());
        for (const char* language : {"English", "Japanese"}) {
            auto module = language::LanguageModule::load(language::moduleNameForLanguage(QLatin1String(language)),
                                                         ZENTORIX_PROGRAM_DIR);
            QVERIFY(module);
            // Texts come from the loaded language module by id, so each pass shows that language.
            ContactPickerDialog picker(book, [&module](int id) { return module->text(id); });
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            // Contacts 0 and 3 in file order, Yamada and Kato, are selected. chosenContacts
            // reports them by those same file positions.
            picker.rowOfContact(0)->setSelected(true);
            picker.rowOfContact(3)->setSelected(true);
            QCOMPARE(picker.chosenContacts(), (std::vector<std::size_t>{0, 3}));
            QVERIFY(picker.okButton()->isEnabled());
            QTest::qWait(20);
            QDir().mkpath(ZENTORIX_SCREENSHOT_DIR);
            QVERIFY(picker.grab().save(QStringLiteral(ZENTORIX_SCREENSHOT_DIR "/contact_picker_%1.png")
                                           .arg(QLatin1String(std::strcmp(language, "English") == 0 ? "en" : "ja"))));
            picker.contactList()->clearSelection();
            // With nothing selected, OK is disabled.
            QVERIFY(!picker.okButton()->isEnabled());
        }
    }

    // Three layouts are checked. build has a language file beside it and resolves to itself.
    // usr/bin has only usr/share/zentorix and resolves there. bare/bin has neither and resolves to
    // itself.
    void resourceFolderFallsBackToTheSharedFolder() {
        QDir root(session_.filePath(QStringLiteral("layout%1").arg(session_.run())));
        QVERIFY(root.mkpath("build") && root.mkpath("usr/bin") && root.mkpath("usr/share/zentorix") &&
                root.mkpath("bare/bin"));
        QVERIFY(writeFile(root.filePath("build/LexpakEG.lang"), "x"));
        // This makes a share/zentorix folder next to build, yet build still resolves to itself.
        QVERIFY(root.mkpath("build/../share/zentorix"));  // beside wins even when share exists
        QCOMPARE(resourceFolderFor(root.filePath("build")), root.filePath("build"));
        QCOMPARE(resourceFolderFor(root.filePath("usr/bin")), root.filePath("usr/share/zentorix"));
        QCOMPARE(resourceFolderFor(root.filePath("bare/bin")), root.filePath("bare/bin"));
    }

    // The first SIGTERM reaches requestClose with unsaved changes, and the save question is
    // recorded. The second, with nothing modified, closes the window without a second question, so
    // the count stays 1.
    void sigtermAsksLikeExitWhenModified() {
        QString people = makeBook("people.kdt2", kPeople, {});
        MainWindow* window = session_.start(people);
        QVERIFY(window);
        TerminationRequests termination;
        QVERIFY(termination.installed());
        connect(&termination, &TerminationRequests::requested, this, [this] { session_.application()->requestClose(); });

        window->document().setModified(true);
        ::kill(::getpid(), SIGTERM);  // the save question is cancelled: the window stays
        // The signal arrives through the event loop, so the checks wait with QTRY.
        QTRY_COMPARE(session_.prompt.shown.size(), 1);
        QVERIFY(window->isVisible());

        window->document().setModified(false);
        ::kill(::getpid(), SIGTERM);
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(session_.prompt.shown.size(), 1);
    }

    // A close requested before any window exists must be kept and applied after the window shows.
    // The window is visible at first and hidden later.
    void closeRequestBeforeTheWindowWaitsForIt() {
        QString people = makeBook("people.kdt2", kPeople, {});
        EditorApplication* application = session_.prepare();
        QVERIFY(application);
        application->requestClose();
        CommandLine line;
        line.fileToOpen = people;
        QVERIFY(application->showMainWindow(line));
        QVERIFY(application->mainWindow()->isVisible());
        QTRY_VERIFY(!application->mainWindow()->isVisible());
    }

    void sigtermEndsTheEditorProcessCleanly() {
        QString people = makeBook("people.kdt2", kPeople, {});
        QProcess editor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child process run without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        editor.setProcessEnvironment(environment);
        editor.start(QStringLiteral(ZENTORIX_PROGRAM_DIR "/zentorix"), {people});
        QVERIFY(editor.waitForStarted());
        // Wait until the editor catches SIGTERM, so the signal is not its death.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(editor.processId()), 60000);
        QTest::qWait(200);
        ::kill(static_cast<pid_t>(editor.processId()), SIGTERM);
        QVERIFY(editor.waitForFinished(60000));
        // A clean close is a normal exit with code 0.
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 0);
        // The settings written at exit name the phonebook as the recent one.
        QVERIFY2(registryMentions(QFileInfo(people).fileName()), qPrintable(editor.readAllStandardError()));
    }

private:
    // Another phonebook to merge: the first person of kPeople again, two new
    // people, and a group of all three.
    QString otherBook() {
        return makeBook(
            "other.kdt2", {kPeople[0], {"Kato Jiro", "kato", "011-222-3333"}, {"鈴木 一郎", "すずき", "06-1111-2222"}},
            {{"Partners", {1, 2, 3}}});
    }

    QString makeBook(const QString& name, const std::vector<Person>& people, const std::vector<Group>& groups) {
        // The run number prefixes the file name, so books from different runs never share a path.
        QString path = session_.filePath(QStringLiteral("%1-%2").arg(session_.run()).arg(name));
        const bool made = testing::createPhonebook(path, [&](const StoreApi& api) {
            std::vector<uint16_t> ids;
            for (const Person& person : people) {
                ids.push_back(testing::writeIndividual(api, testing::individual(person.name, person.reading, person.fax)));
                // An id of 0 from writeIndividual aborts the creation, and makeBook then returns
                // an empty path.
                if (ids.back() == 0) return false;
            }
            for (const Group& group : groups) {
                GroupRecord record{};
                // The record is zero-initialised and at most size - 1 bytes are copied, so the
                // name stays terminated.
                std::strncpy(record.name, group.name, sizeof record.name - 1);
                std::vector<uint16_t> members;
                for (uint16_t position : group.members) members.push_back(ids.at(position - 1u));
                if (testing::writeGroup(api, record, members) == 0) return false;
            }
            return true;
        });
        return made ? path : QString();
    }

    // The expected text comes from the same summary formatter and the application's texts, so the
    // comparison holds in any language.
    QString summary(ImportSummary counts) const {
        return importSummaryText([this](int id) { return session_.application()->texts().text(id); }, counts);
    }
    QString text(StringId id) const { return session_.application()->texts().text(id); }

    // Rows of the book after opening another one and then it again, so they come from the file.
    int reopenedRowCount(MainWindow* window, const QString& other, const QString& book) {
        // Returns -1 if either open fails.
        if (!window->document().openPath(other) || !window->document().openPath(book)) return -1;
        return window->listModel().rowCount();
    }

    // Drives the picker once it shows (it runs modally inside the command).
    void whenPickerShows(std::function<void(ContactPickerDialog&)> drive) {
        // Polls every 10 ms for the active modal widget. The timer stops and is deleted before
        // drive runs, so drive runs once.
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [timer, drive] {
            auto* picker = qobject_cast<ContactPickerDialog*>(QApplication::activeModalWidget());
            if (!picker) return;
            timer->stop();
            timer->deleteLater();
            drive(*picker);
        });
        timer->start();
    }

    // Selects every row the search left visible and leaves earlier selections in place.
    static void selectShown(ContactPickerDialog& picker) {
        for (int row = 0; row < picker.contactList()->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = picker.contactList()->topLevelItem(row);
            if (!item->isHidden()) item->setSelected(true);
        }
    }

    // Returns null if the picker's button box has no help role button.
    static QPushButton* helpButton(ContactPickerDialog& picker) {
        auto* buttons = picker.findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::HelpRole) return qobject_cast<QPushButton*>(button);
        }
        return nullptr;
    }

    static bool writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // False if the file cannot be opened or fewer bytes than given were written.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Reads the caught signal mask from the process's /proc status as hex. Signal n is bit n - 1,
    // so SIGTERM (15) is bit 14, 0x4000. The result is false if the file or line is missing.
    static bool catchesSigterm(qint64 pid) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("SigCgt:")) continue;
            bool ok = false;
            qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ull << (SIGTERM - 1))) != 0;
        }
        return false;
    }

    // True if any file under the session's registry folder contains the UTF-8 bytes of text.
    bool registryMentions(const QString& text) const {
        QDirIterator files(session_.registryDirectory(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8())) return true;
        }
        return false;
    }

    testing::WindowSession session_;
};

QTEST_MAIN(ExchangeWindowTest)
#include "exchange_window_test.moc"

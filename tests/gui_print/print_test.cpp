// Printing a generated phonebook to PDF on the offscreen platform: the page
// count, every listed row's name (and every group member) in list order,
// the header on every page, masked secrets, and the paper question through
// a scripted prompt. pdftotext and pdfinfo (poppler-utils) read the PDF.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstring>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/language/language_module.h"
#include "zentorix/list/record_text.h"
#include "zentorix/print/entry_print_job.h"
#include "zentorix/print/print_commands.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::print;
using zentorix::core::PromptAnswer;
using zentorix::testing::ScriptedPrompt;

namespace {

// initTestCase checks the store for 320 listed ids (300 individuals plus 20 groups) and 150
// members in each group.
constexpr int kIndividuals = 300;
constexpr int kGroups = 20;
constexpr int kMembersPerGroup = 150;  // longer than a page

// Both sides of each text comparison go through this, so line breaks and spacing in the extracted
// PDF text do not matter.
QString withoutSpaces(QString text) {
    // pdftotext turns the ideographic space into a plain one.
    static const QRegularExpression spaces(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
    return text.remove(spaces);
}

// Gives an empty string on a time-out (60 s) or a nonzero exit, so callers see a failure as no
// match: pdfPages gives -1 and pdfPageSize gives "".
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
    QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    auto match = pages.match(run(QStringLiteral("pdfinfo"), {pdf}));
    // -1 also results when the "Pages:" line is missing from the pdfinfo output.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pdfPageSize(const QString& pdf) {
    // Captures the size in points as pdfinfo prints it, for example "612 x 792".
    QRegularExpression size(QStringLiteral("Page size:\\s+(\\S+ x \\S+) pts"));
    return size.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1);
}

// The text of every page, in drawing order.
QStringList pdfPageTexts(const QString& pdf) {
    // "-" sends the text to standard output; pdftotext ends each page with a form feed, so
    // splitting leaves an empty piece after the last page.
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Pages of the PDF as PNG files beside the screenshots, to look at.
void renderPng(const QString& pdf, const QString& name, QStringList options) {
    // 110 dpi is used unless the caller passes its own -r.
    if (!options.contains(QStringLiteral("-r"))) options << QStringLiteral("-r") << QStringLiteral("110");
    // The file name is a prefix; pdftoppm adds the page number and extension.
    options << QStringLiteral("-png") << pdf << QStringLiteral(ZENTORIX_SCREENSHOT_DIR "/") + name;
    run(QStringLiteral("pdftoppm"), options);
}

// One listed row as the print must show it, kept in list order in listed_.
struct Listed {
    uint16_t id = 0;
    QString name;
    QStringList members;  // names, groups only
    // Only the first 16 characters of each secret are kept, and only for secrets at least that
    // long.
    QStringList secrets;  // sealed texts that must never be printed
};

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT

private:
    // Holds the book, the PDFs and, through TMPDIR, the temporary files of the whole run.
    QTemporaryDir dir_;
    core::StoreLibrary library_;
    // Optional because the modules are loaded in initTestCase; the tests dereference them after it
    // has verified both.
    std::optional<language::LanguageModule> english_;
    std::optional<language::LanguageModule> japanese_;
    QString book_;
    std::vector<Listed> listed_;

    const core::StoreApi& api() { return library_.api(); }

    // Builds a source listing every row of listed_ with no selection; the texts lambda keeps a
    // reference to the module, which lives in a member.
    PrintSource source(const language::LanguageModule& module, const QString& language) {
        PrintSource made;
        made.store = &api();
        for (const Listed& row : listed_) made.ids.push_back(row.id);
        made.texts = [&module](int id) { return module.text(id); };
        made.language = language;
        made.currentPath = book_;
        // The same title text appears in the printer's document name checked in
        // previewAsksOncePerJob.
        made.applicationTitle = module.text(57344);
        return made;
    }

    static void toPdf(QPrinter& printer, const QString& path, QPageSize::PageSizeId size) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(size));
        // Portrait is set explicitly so the printer's earlier orientation cannot carry over into a
        // test.
        printer.setPageOrientation(QPageLayout::Portrait);
    }

    // Checks the page count, the header on each page, and that each block holds its row's name,
    // its members in order and none of its secrets.
    void checkText(const QString& pdf, int pageCount, const language::LanguageModule& texts) {
        QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), pageCount);
        // With 320 rows the header reads text 62253, " : ", the book path, "(", text 62254 and ":
        // 320)", all without spaces.
        QString header = withoutSpaces(texts.text(62253) + QStringLiteral(" : ") + book_ + QLatin1Char('(') +
                                       texts.text(62254) + QStringLiteral(": %1)").arg(listed_.size()));
        for (int page = 0; page < pages.size(); ++page) {
            // The page label must follow the header directly, so page 2 must have the label for 2
            // right after it.
            QVERIFY2(withoutSpaces(pages[page]).contains(header + withoutSpaces(texts.text(64960).arg(page + 1))),
                     qPrintable(QStringLiteral("header of page %1").arg(page + 1)));
        }
        // Every block in list order, its name (and each member) inside it.
        QString text = withoutSpaces(pages.join(QString()));
        // at moves past each block number found, so a block found earlier than the previous one
        // fails as out of order.
        qsizetype at = 0;
        for (std::size_t row = 0; row < listed_.size(); ++row) {
            // Row index 0 looks for the bracketed number 1, so the numbers printed are 1-based.
            QString number = QStringLiteral("\u3010%1\u3011").arg(row + 1);
            qsizetype start = text.indexOf(number, at);
            QVERIFY2(start >= 0, qPrintable(QStringLiteral("block %1 missing or out of order").arg(row + 1)));
            qsizetype end = text.indexOf(QStringLiteral("\u3010%1\u3011").arg(row + 2), start);
            // The last block has no next number and runs to the end of the text.
            if (end < 0) end = text.size();
            QString block = text.mid(start, end - start);
            QVERIFY2(block.contains(withoutSpaces(listed_[row].name)),
                     qPrintable(QStringLiteral("name of block %1: %2").arg(row + 1).arg(listed_[row].name)));
            qsizetype memberAt = 0;
            for (const QString& member : listed_[row].members) {
                // memberAt carries on from the last member found, so the members must appear in
                // the listed order.
                memberAt = block.indexOf(withoutSpaces(member), memberAt);
                QVERIFY2(memberAt >= 0, qPrintable(QStringLiteral("member %1 of block %2").arg(member).arg(row + 1)));
            }
            for (const QString& secret : listed_[row].secrets) QVERIFY(!block.contains(withoutSpaces(secret)));
            // The next search starts right after this number; the closing bracket keeps a number
            // like 1 from matching 10.
            at = start + number.size();
        }
    }

private slots:
    void initTestCase() {
        // Every check on PDF text depends on the poppler tools, so the run stops early if
        // pdftotext is absent.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: run tools/deps (poppler-utils)");
        QVERIFY(dir_.isValid());
        ::setenv("TMPDIR", QFile::encodeName(dir_.path()).constData(), 1);
        QVERIFY(library_.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)}));
        QString error;
        english_ =
            language::LanguageModule::load(QStringLiteral("LexpakEG"), QStringLiteral(ZENTORIX_MODULE_DIR), &error);
        QVERIFY2(english_.has_value(), qPrintable(error));
        japanese_ =
            language::LanguageModule::load(QStringLiteral("LexpakJP"), QStringLiteral(ZENTORIX_MODULE_DIR), &error);
        QVERIFY2(japanese_.has_value(), qPrintable(error));

        book_ = dir_.filePath(QStringLiteral("Office book.kdt2"));
        // The test expects 0 from creating the book; fillOpenStore then fills the store that is
        // open.
        QCOMPARE(api().TL_createDataBase(QFile::encodeName(book_).constData()), int16_t{0});
        QVERIFY(test_support::fillOpenStore(kIndividuals, kGroups, kMembersPerGroup));

        // The list's order: the individuals by id downwards, then the groups.
        std::vector<uint16_t> ids;
        {
            // The braces end the cursor's life before the group and individual reads below.
            core::SearchCursor cursor(api());
            QVERIFY(cursor.opened());
            EntrySummary summary{};
            while (cursor.next(summary)) {
                // Summaries with id 0 are skipped and do not enter the list.
                if (summary.entryId != 0) ids.push_back(summary.entryId);
            }
        }
        // When the kinds differ the comparator returns isGroupId(b), putting individuals ahead of
        // groups; within one kind a > b orders the ids downwards, so individual 9 comes before
        // individual 3.
        std::sort(ids.begin(), ids.end(), [](uint16_t a, uint16_t b) {
            return core::isGroupId(a) != core::isGroupId(b) ? core::isGroupId(b) : a > b;
        });
        QCOMPARE(ids.size(), std::size_t{kIndividuals + kGroups});
        for (uint16_t id : ids) {
            Listed row;
            row.id = id;
            if (core::isGroupId(id)) {
                core::GroupReader reader(api(), id);
                GroupRecord record{};
                QCOMPARE(reader.readRecord(record), int16_t{0});
                row.name = list::recordText(record.name);
                EntrySummary member{};
                while (reader.readMember(member) == 0) row.members << list::recordText(member.name);
                QCOMPARE(row.members.size(), qsizetype{kMembersPerGroup});
            } else {
                KojinRecord record{};
                QCOMPARE(api().TL_readKojin(&record, id), int16_t{0});
                row.name = list::recordText(record.name);
                for (const char* secret : {record.pCode, record.boxPassword}) {
                    // fromLatin1 with a length of 16 takes the first 16 bytes, the part checkText
                    // must never find in the printed block.
                    if (std::strlen(secret) >= 16) row.secrets << QString::fromLatin1(secret, 16);
                }
            }
            listed_.push_back(row);
        }
        QDir().mkpath(QStringLiteral(ZENTORIX_SCREENSHOT_DIR));
    }

    void cleanupTestCase() {
        // Closing is attempted only when the library supplied the close function.
        if (library_.api().TL_closeDataBase) api().TL_closeDataBase(1, test_support::kWriterVersion);
        ::unsetenv("TMPDIR");
    }

    void printsEveryListedRowInListOrderToPdf() {
        ScriptedPrompt prompt;
        EntryPrintJob job(source(*english_, QStringLiteral("English")), prompt);
        QPrinter printer(QPrinter::HighResolution);
        QString pdf = dir_.filePath(QStringLiteral("english.pdf"));
        toPdf(printer, pdf, QPageSize::A4);
        QVERIFY(job.print(printer));
        // A4 portrait is the paper that brings no question, so an empty shown list is expected.
        QVERIFY(prompt.shown.isEmpty());  // A4 portrait: no question

        // Every row's block and each group's members each take lines; the
        // pages hold them all and no more pages than needed.
        QVERIFY(job.pageCount() > 1);
        QCOMPARE(pdfPages(pdf), job.pageCount());
        // The first page starts at row 0, piece 0, and the last page ends with the last listed
        // row.
        QCOMPARE(job.layout().pages.front().start(), (PageStart{0, 0}));
        QCOMPARE(job.layout().pages.back().pieces.back().row, int(listed_.size()) - 1);
        checkText(pdf, job.pageCount(), *english_);
        QVERIFY(pdfPageTexts(pdf).value(1).contains(QStringLiteral("Page 2")));
        QStringList pages = pdfPageTexts(pdf);
        QVERIFY(pages.join(QString()).contains(QStringLiteral("Comm. Mode")));
        // A run of asterisks stands where the masked secrets are printed.
        QVERIFY(pages.join(QString()).contains(QStringLiteral("**********")));
        // "-l 2" stops the rendering after page 2.
        renderPng(pdf, QStringLiteral("print_english"), {QStringLiteral("-l"), QStringLiteral("2")});
    }

    void printsJapaneseWithJapaneseLabels() {
        ScriptedPrompt prompt;
        EntryPrintJob job(source(*japanese_, QStringLiteral("Japanese")), prompt);
        QPrinter printer(QPrinter::HighResolution);
        QString pdf = dir_.filePath(QStringLiteral("japanese.pdf"));
        toPdf(printer, pdf, QPageSize::A4);
        QVERIFY(job.print(printer));
        QCOMPARE(pdfPages(pdf), job.pageCount());
        checkText(pdf, job.pageCount(), *japanese_);
        // The Japanese page label is compared without spaces, as the extracted text may split it.
        QVERIFY(withoutSpaces(pdfPageTexts(pdf).value(1)).contains(QStringLiteral("ページ2")));
        QString text = pdfPageTexts(pdf).join(QString());
        QVERIFY(text.contains(japanese_->text(62065)));  // 通信モード
        QVERIFY(text.contains(japanese_->text(62158)));  // メンバー
        // No English label may leak into the Japanese print.
        QVERIFY(!text.contains(QStringLiteral("Page")));
        renderPng(pdf, QStringLiteral("print_japanese"), {QStringLiteral("-l"), QStringLiteral("2")});
        // The top of page 1 enlarged, to look at the glyphs.
        renderPng(
            pdf, QStringLiteral("print_japanese_top"),
            QStringList{QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("300"),
                        QStringLiteral("-W"), QStringLiteral("1500"), QStringLiteral("-H"), QStringLiteral("700")});
    }

    // In each language every value of a block starts in one column, as wide
    // as the longest label; relay numbers carry their own caption.
    void labelsShareOneColumnInBothLanguages() {
        // The left margin 40 and the width 700 are passed to the formatter, and each value's x is
        // checked against that left margin.
        constexpr int kLeft = 40;
        for (const char* language : {"English", "Japanese"}) {
            const language::LanguageModule& module = QString(language) == "English" ? *english_ : *japanese_;
            PrintSource printed = source(module, QString::fromLatin1(language));
            QFont font = printFont();
            QFontMetricsF metrics(font);
            EntryBlockFormatter formatter(printed, font, kLeft, 700);
            for (const QString& label : formatter.firstColumnLabels()) {
                // Each label must be narrower than the offset at which its column's values start,
                // in the same print font.
                QVERIFY2(metrics.horizontalAdvance(label) < formatter.valueOffset(), qPrintable(label));
            }
            for (const QString& label : formatter.secondColumnLabels()) {
                QVERIFY2(metrics.horizontalAdvance(label) < formatter.pairValueOffset(), qPrintable(label));
            }
            const QString relayLabel = QStringLiteral("\u3010") + module.text(62088) + QStringLiteral("\u3011");
            int relayLines = 0;
            // The first 30 rows are formatted, enough to cover every send mode and some wide
            // values.
            for (int row = 0; row < 30; ++row) {  // every send mode, and wide values
                PrintBlock block = formatter.format(row);
                for (const PrintSection& section : block.sections) {
                    if (section.cells.empty()) continue;
                    // A first cell's value starts at the margin plus valueOffset, and a second
                    // cell's value at its own x plus pairValueOffset.
                    QCOMPARE(section.cells[0].valueX, kLeft + formatter.valueOffset());
                    if (section.cells.size() > 1) {
                        QCOMPARE(section.cells[1].valueX, section.cells[1].x + formatter.pairValueOffset());
                    }
                    if (section.cells[0].label != relayLabel) continue;
                    ++relayLines;
                    QString value = section.cells[0].lines.join(QLatin1Char(' '));
                    // A relay value must carry text 64961 followed by a colon, and must not carry
                    // text 62007 with a colon after a space.
                    QVERIFY2(value.contains(module.text(64961) + QLatin1Char(':')), qPrintable(value));
                    QVERIFY2(!value.contains(QLatin1Char(' ') + module.text(62007) + QLatin1Char(':')),
                             qPrintable(value));
                }
            }
            // At least one relay line must turn up, or the checks above would have proved nothing.
            QVERIFY(relayLines > 0);
        }
    }

    void letterPaperAsksOnceAndNoKeepsLetter() {
        ScriptedPrompt prompt;
        // The single queued No is the answer to the Letter question; a second question would find
        // no answer left.
        prompt.answers.enqueue(PromptAnswer::No);
        EntryPrintJob job(source(*english_, QStringLiteral("English")), prompt);
        QPrinter printer(QPrinter::HighResolution);
        QString pdf = dir_.filePath(QStringLiteral("letter.pdf"));
        toPdf(printer, pdf, QPageSize::Letter);
        QVERIFY(job.print(printer));
        QCOMPARE(prompt.shown, QStringList{english_->text(63135)});
        // 612 x 792 points is US Letter, so No leaves the paper unchanged.
        QCOMPARE(pdfPageSize(pdf), QStringLiteral("612 x 792"));
        // Laid out again (as the preview does), the job asks no second time.
        QVERIFY(job.print(printer));
        QCOMPARE(prompt.shown.size(), qsizetype{1});
        QCOMPARE(pdfPages(pdf), job.pageCount());
    }

    void letterPaperYesPrintsOnA4() {
        ScriptedPrompt prompt;
        prompt.answers.enqueue(PromptAnswer::Yes);
        EntryPrintJob job(source(*english_, QStringLiteral("English")), prompt);
        QPrinter printer(QPrinter::HighResolution);
        QString pdf = dir_.filePath(QStringLiteral("switched.pdf"));
        toPdf(printer, pdf, QPageSize::Letter);
        // Landscape is set as well, to check that Yes switches to A4 and to portrait together.
        printer.setPageOrientation(QPageLayout::Landscape);
        QVERIFY(job.print(printer));
        QCOMPARE(prompt.shown.size(), qsizetype{1});
        QVERIFY(isA4Portrait(printer));
        // 595 x 842 points is A4 portrait.
        QCOMPARE(pdfPageSize(pdf), QStringLiteral("595 x 842"));
    }

    // The first page drawn again after the third (the preview paging back,
    // a second copy) is the first page, not the continuation of the last.
    void firstPageAgainAfterThirdIsTheFirstPage() {
        ScriptedPrompt prompt;
        EntryPrintJob job(source(*english_, QStringLiteral("English")), prompt);
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, dir_.filePath(QStringLiteral("unused.pdf")), QPageSize::A4);
        // paginate lays out the pages without drawing them, which gives the page count before any
        // page is rendered.
        QVERIFY(job.paginate(printer));
        QVERIFY(job.pageCount() >= 3);
        auto render = [&job](int page) {
            QImage image(job.frame().page.size(), QImage::Format_RGB32);
            image.setDotsPerMeterX(3780);  // 96 dpi: one unit a pixel
            image.setDotsPerMeterY(3780);
            image.fill(Qt::white);
            QPainter painter(&image);
            EntryPrintJob::scaleToUnits(painter);
            // Each page is drawn on a new white image, so equal images mean identical drawing.
            job.drawPage(painter, page);
            return image;
        };
        QImage first = render(0);
        QImage third = render(2);
        QImage firstAgain = render(0);
        // The third page must differ from the first, and the first drawn again must match it pixel
        // for pixel.
        QVERIFY(first != third);
        QVERIFY(first == firstAgain);
    }

    // The preview lays the pages out again whenever it redraws; the paper
    // question comes once and the pages stay the same.
    void previewAsksOncePerJob() {
        QWidget window;
        // windowPrinter returns a printer kept for this window; its page size and document name
        // are read after the command ends.
        QPrinter& printer = windowPrinter(window);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        ScriptedPrompt prompt;
        prompt.answers.enqueue(PromptAnswer::No);
        int pages = -1;
        int pagesAgain = -1;
        // The pagination's progress dialog comes and goes first: wait for
        // the preview itself to be the modal window.
        QTimer poll;
        int tries = 0;
        // Each 20 ms tick looks for a preview that already has pages; after 500 tries (about 10 s)
        // it closes any modal window so the test cannot hang.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
            if (!widget || widget->pageCount() == 0) {
                if (++tries > 500 && QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
                return;
            }
            poll.stop();
            pages = widget->pageCount();
            widget->updatePreview();
            // Moving to page 3 and back to page 1, after updatePreview, makes the preview draw and
            // lay the pages out again.
            widget->setCurrentPage(3);
            widget->setCurrentPage(1);
            pagesAgain = widget->pageCount();
            // Rejecting the preview ends its modal loop, so runPrintCommand returns.
            preview->reject();
        });
        poll.start(20);
        // runPrintCommand blocks in its modal dialogs; the timer runs inside their event loops.
        runPrintCommand(window, source(*english_, QStringLiteral("English")), prompt, PrintCommand::Preview);
        QCOMPARE(prompt.shown, QStringList{english_->text(63135)});
        QVERIFY(pages > 1);
        QCOMPARE(pagesAgain, pages);
        // The document name is the title text, " - ", and the book's file name without its folder.
        QCOMPARE(printer.docName(), english_->text(57344) + QStringLiteral(" - Office book.kdt2"));
    }

    // The print dialog offers Selection only when rows are selected; chosen,
    // it prints those rows alone, in list order, and the next job prints all.
    void printDialogSelectionPrintsOnlyTheSelectedRows() {
        QWidget window;
        QPrinter& printer = windowPrinter(window);
        ScriptedPrompt prompt;
        PrintSource chosen = source(*english_, QStringLiteral("English"));
        // Indices 0 to 299 are the individuals, so index 301 is the second group in list order.
        const std::vector<std::size_t> rows = {2, 5, std::size_t(kIndividuals + 1)};  // a group among them
        for (std::size_t row : rows) chosen.selectedIds.push_back(listed_[row].id);

        struct Seen {
            bool offered = false;
            bool enabled = false;
        };
        // Chooses Selection when it is there and prints (to the PDF file the
        // dialog was opened with).
        auto answerDialog = [&](Seen& seen) {
            auto* poll = new QTimer(&window);
            // Each tick looks for the print dialog; deleteLater ends the polling once it is found,
            // so each run answers one dialog.
            QObject::connect(poll, &QTimer::timeout, [=, &seen] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                poll->deleteLater();
                seen.offered = dialog->testOption(QAbstractPrintDialog::PrintSelection);
                // The radio button is found by its object name within the dialog; seen.enabled
                // stays false when it is absent or hidden.
                auto* selection = dialog->findChild<QRadioButton*>(QStringLiteral("printSelection"));
                seen.enabled = selection && selection->isEnabled() && !selection->isHidden();
                if (seen.enabled) selection->setChecked(true);
                dialog->accept();
            });
            poll->start(20);
        };
        // The PDF format and the file name set here are used by the dialog when it prints.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));

        Seen withRows;
        QString selectedPdf = dir_.filePath(QStringLiteral("selection.pdf"));
        printer.setOutputFileName(selectedPdf);
        answerDialog(withRows);
        runPrintCommand(window, chosen, prompt, PrintCommand::Print);
        QVERIFY(withRows.offered);
        QVERIFY(withRows.enabled);
        QStringList pages = pdfPageTexts(selectedPdf);
        QVERIFY(!pages.isEmpty());
        QString text = withoutSpaces(pages.join(QString()));
        // The header counts only the selected rows, 3.
        QVERIFY2(text.contains(withoutSpaces(QStringLiteral("(Entries: 3)"))), qPrintable(pages.first().left(200)));
        qsizetype at = 0;
        // The names must appear in the order of rows, and at carries on from each one.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            at = text.indexOf(withoutSpaces(listed_[rows[i]].name), at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("selected row %1").arg(rows[i])));
        }
        // No fourth block number may appear, so nothing beyond the selection was printed.
        QVERIFY(!text.contains(QStringLiteral("\u3010%1\u3011").arg(rows.size() + 1)));
        // The range is set back to all pages, so the next job on this printer prints the whole
        // list.
        QCOMPARE(printer.printRange(), QPrinter::AllPages);

        // Nothing selected: the choice is not there, everything prints.
        Seen withoutRows;
        // This source has no selectedIds, so the dialog must not offer Selection.
        PrintSource none = source(*english_, QStringLiteral("English"));
        QString allPdf = dir_.filePath(QStringLiteral("all.pdf"));
        printer.setOutputFileName(allPdf);
        answerDialog(withoutRows);
        runPrintCommand(window, none, prompt, PrintCommand::Print);
        QVERIFY(!withoutRows.offered);
        QVERIFY(!withoutRows.enabled);
        QVERIFY(withoutSpaces(pdfPageTexts(allPdf).value(0))
                    .contains(withoutSpaces(QStringLiteral("(Entries: %1)").arg(listed_.size()))));
    }

    void emptyListPrintsNothing() {
        ScriptedPrompt prompt;
        PrintSource empty = source(*english_, QStringLiteral("English"));
        // With no ids the job has no row to print.
        empty.ids.clear();
        EntryPrintJob job(empty, prompt);
        QPrinter printer(QPrinter::HighResolution);
        QString pdf = dir_.filePath(QStringLiteral("empty.pdf"));
        toPdf(printer, pdf, QPageSize::A4);
        QVERIFY(job.print(printer));
        QCOMPARE(job.pageCount(), 0);
        // With zero pages the PDF file is never created.
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"

/*
 * Runs the print, direct print, preview and page setup commands on one QPrinter per window.
 * windowPrinter keeps that printer in a hidden child object of the window, so settings chosen in
 * one command carry over to the next. runPrintCommand picks the rows, builds an EntryPrintJob and
 * hands it to the printer or to the preview.
 */
#include "zentorix/print/print_commands.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "zentorix/print/entry_print_job.h"

namespace zentorix::print {

namespace {

class PrinterHolder : public QObject {
    Q_OBJECT
public:
    explicit PrinterHolder(QObject* parent) : QObject(parent) {}
    QPrinter printer{QPrinter::HighResolution};
};

}  // namespace

QPrinter& windowPrinter(QWidget& window) {
    auto* holder = window.findChild<PrinterHolder*>(QString(), Qt::FindDirectChildrenOnly);
    // Looked up among direct children only; created on first use and deleted with the window.
    if (!holder) holder = new PrinterHolder(&window);  // owned by the window
    return holder->printer;
}

void runPrintCommand(QWidget& window, const PrintSource& source, core::Prompt& prompt, PrintCommand command) {
    QPrinter& printer = windowPrinter(window);
    printer.setDocName(printJobName(source.texts, source.currentPath));
    // Every page of what is printed; the dialog may narrow it to the selection.
    printer.setPrintRange(QPrinter::AllPages);
    PrintSource printed = source;
    if (command == PrintCommand::Print) {
        QPrintDialog dialog(&printer, &window);
        // Only the whole list or the selection can be chosen, and Selection is offered only when
        // rows are selected.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, !source.selectedIds.empty());
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (dialog.exec() != QDialog::Accepted) return;
        if (printer.printRange() == QPrinter::Selection) printed.ids = source.selectedIds;
        // The selection is a choice for this job only.
        printer.setPrintRange(QPrinter::AllPages);
    }
    EntryPrintJob job(std::move(printed), prompt);
    job.setProgressParent(&window, true);
    if (command == PrintCommand::Preview) {
        QPrintPreviewDialog preview(&printer, &window);
        preview.setWindowTitle(source.applicationTitle);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&job](QPrinter* previewPrinter) { job.print(*previewPrinter); });
        preview.exec();
        return;
    }
    // Reached after an accepted Print dialog, and directly for PrintDirect with no dialog at all.
    job.print(printer);
}

void runPrintSetup(QWidget& window) {
    QPageSetupDialog dialog(&windowPrinter(window), &window);
    dialog.exec();
}

}  // namespace zentorix::print

#include "print_commands.moc"

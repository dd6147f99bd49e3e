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
    if (!holder) holder = new PrinterHolder(&window);  // owned by the window
    return holder->printer;
}

void runPrintCommand(QWidget& window, const PrintSource& source, core::Prompt& prompt, PrintCommand command) {
    QPrinter& printer = windowPrinter(window);
    printer.setDocName(printJobName(source.currentPath));
    // All pages are always printed.
    printer.setPrintRange(QPrinter::AllPages);
    EntryPrintJob job(source, prompt);
    job.setProgressParent(&window, true);
    switch (command) {
        case PrintCommand::Print: {
            QPrintDialog dialog(&printer, &window);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
            dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
            dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
            if (dialog.exec() != QDialog::Accepted) return;
            job.print(printer);
            break;
        }
        case PrintCommand::PrintDirect:
            job.print(printer);
            break;
        case PrintCommand::Preview: {
            QPrintPreviewDialog preview(&printer, &window);
            preview.setWindowTitle(source.applicationTitle);
            QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                             [&job](QPrinter* previewPrinter) { job.print(*previewPrinter); });
            preview.exec();
            break;
        }
    }
}

void runPrintSetup(QWidget& window) {
    QPageSetupDialog dialog(&windowPrinter(window), &window);
    dialog.exec();
}

}  // namespace zentorix::print

#include "print_commands.moc"

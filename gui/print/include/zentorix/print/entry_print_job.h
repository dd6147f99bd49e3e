#pragma once

// One print job of the listed entries: the paper question, the pagination
// pass (with its progress dialog) and the pages. The pass records where
// every page starts, and each page is drawn from its own start, whatever
// order the pages are asked for in.

#include <optional>

#include "zentorix/core/prompt.h"
#include "zentorix/print/entry_block_formatter.h"
#include "zentorix/print/page_layout.h"
#include "zentorix/print/print_job.h"

class QPainter;
class QPrinter;
class QWidget;

namespace zentorix::print {

class EntryPrintJob {
public:
    EntryPrintJob(PrintSource source, core::Prompt& prompt);
    EntryPrintJob(const EntryPrintJob&) = delete;
    EntryPrintJob& operator=(const EntryPrintJob&) = delete;

    // Shows the pagination progress dialog over parent; without one (or
    // when false) the pass runs silently.
    void setProgressParent(QWidget* parent, bool show) {
        progressParent_ = parent;
        showProgress_ = show;
    }

    // Paper question, page frame and the pagination pass on this printer.
    // False when the user cancelled the pass.
    bool paginate(QPrinter& printer);
    // Paginates, then draws every page; false when the printer cannot start
    // the job (the user was told) or the pass was cancelled.
    bool print(QPrinter& printer);

    const PageLayout& layout() const { return layout_; }
    int pageCount() const { return static_cast<int>(layout_.pages.size()); }
    const PageFrame& frame() const { return frame_; }
    // Draws page index (0-based) with the painter in units.
    void drawPage(QPainter& painter, int index) const;
    // Scales a painter on device so that one unit is 1/96 inch.
    static void scaleToUnits(QPainter& painter);

    const PaperCheck& paperCheck() const { return paperCheck_; }
    const PrintSource& source() const { return source_; }

private:
    PrintSource source_;
    core::Prompt& prompt_;
    PaperCheck paperCheck_;
    QFont font_;
    PageFrame frame_;
    std::optional<EntryBlockFormatter> formatter_;
    PageLayout layout_;
    QWidget* progressParent_ = nullptr;
    bool showProgress_ = false;
};

// A4 portrait is what the printout is laid out for.
bool isA4Portrait(const QPrinter& printer);

}  // namespace zentorix::print

/*
 * Runs one printout of the listed entries on a QPrinter. paginate settles the paper and the page
 * frame, builds a fresh EntryBlockFormatter for that frame, and lays the rows out into pages, with
 * an optional progress dialog that can cancel the pass. print then draws each page through
 * drawPage, which formats each placed block again and draws only the sections that fall on that
 * page. Since drawPage reads only layout_ and formatter_, pages can be drawn in any order, but
 * only after paginate has run on a printer.
 */
#include "zentorix/print/entry_print_job.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <memory>

namespace zentorix::print {

namespace {

const char kPreparing[] = "Prepare for printing.\nPlease wait ...";

}  // namespace

bool isA4Portrait(const QPrinter& printer) {
    QPageLayout layout = printer.pageLayout();
    return layout.pageSize().id() == QPageSize::A4 && layout.orientation() == QPageLayout::Portrait;
}

EntryPrintJob::EntryPrintJob(PrintSource source, core::Prompt& prompt)
    : source_(std::move(source)), prompt_(prompt), paperCheck_(prompt, source_.texts), font_(printFont()) {}

void EntryPrintJob::scaleToUnits(QPainter& painter) {
    QPaintDevice* device = painter.device();
    // Example: at 600 dpi with 96 units per inch, each unit becomes 6.25 device pixels.
    painter.scale(device->logicalDpiX() / double(kUnitsPerInch), device->logicalDpiY() / double(kUnitsPerInch));
}

bool EntryPrintJob::paginate(QPrinter& printer) {
    // When the paper check asks to switch, the printer is set to A4 portrait before the frame is
    // measured, so the layout uses the new size.
    if (paperCheck_.switchToA4(isA4Portrait(printer))) {
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    // The printable area, in units.
    QRectF printable = printer.pageLayout().paintRect(QPageLayout::Inch);
    frame_ = pageFrame(static_cast<int>(printable.width() * kUnitsPerInch),
                       static_cast<int>(printable.height() * kUnitsPerInch));
    // Rebuilt on every pass, because the content position depends on this printer's frame.
    formatter_.emplace(source_, font_, frame_.content.left(), frame_.content.width());
    layout_ = PageLayout{};
    int rows = static_cast<int>(source_.ids.size());
    // layout_ is reset first, so an empty list leaves no pages and does not count as a cancel.
    if (rows == 0) return true;

    std::unique_ptr<QProgressDialog> progress;
    if (showProgress_ && progressParent_) {
        progress = std::make_unique<QProgressDialog>(QString::fromLatin1(kPreparing),
                                                     source_.texts(StringId::CancelButton), 0, 100, progressParent_);
        progress->setWindowTitle(source_.applicationTitle);
        // Modal to its window: the list must not change under the pass.
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoReset(false);
        progress->setValue(0);
    }
    int shown = 0;
    LayoutProgress step = [&](int done, int total) {
        if (!progress) return true;
        // The 64-bit product avoids overflow, and the dialog is updated only when the whole
        // percent changes. Example: 37 of 120 gives 30.
        int percent = static_cast<int>(100LL * done / total);
        if (percent != shown) {
            shown = percent;
            progress->setValue(percent);
        }
        // False asks layoutPages to stop; paginate then reports the cancel.
        return !progress->wasCanceled();
    };
    const EntryBlockFormatter& formatter = *formatter_;
    layout_ = layoutPages(
        rows, frame_.bodyHeight(),
        [&formatter](int row, std::vector<int>& heights) { formatter.measure(row, heights); }, step);
    return !layout_.cancelled;
}

bool EntryPrintJob::print(QPrinter& printer) {
    if (!paginate(printer)) return false;
    if (layout_.pages.empty()) return true;  // an empty list prints nothing
    QPainter painter;
    if (!painter.begin(&printer)) {
        prompt_.message(source_.texts(StringId::PrintJobStartFailed), core::PromptButtons::Ok,
                        core::PromptIcon::Exclamation);
        return false;
    }
    scaleToUnits(painter);
    for (int page = 0; page < pageCount(); ++page) {
        // A failed newPage stops the drawing; painter.end() still closes the job.
        if (page > 0 && !printer.newPage()) break;
        drawPage(painter, page);
    }
    return painter.end();
}

void EntryPrintJob::drawPage(QPainter& painter, int index) const {
    // Does nothing before paginate or for an index outside the pages; save and restore keep the
    // caller's painter state.
    if (!formatter_ || index < 0 || index >= pageCount()) return;
    painter.save();
    painter.setFont(font_);
    painter.setPen(QPen(Qt::black, 0.5));
    painter.setBackgroundMode(Qt::TransparentMode);
    // A section taller than a page is cut at the content's end.
    painter.setClipRect(frame_.content);
    QString header =
        pageHeaderText(source_.texts, source_.currentPath, static_cast<int>(source_.ids.size()), index + 1);
    painter.drawText(QRectF(frame_.content.left(), frame_.content.top(), frame_.content.width(), kLineHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, header);
    // Each block part starts where the pagination pass put it.
    int bodyTop = frame_.bodyTop();
    for (const PagePiece& piece : layout_.pages[static_cast<std::size_t>(index)].pieces) {
        PrintBlock block = formatter_->format(piece.row);
        formatter_->draw(painter, block, piece.firstSection, piece.endSection, bodyTop + piece.top);
    }
    painter.restore();
}

}  // namespace zentorix::print

/*
 * Builds the print job's texts and page geometry from plain values and the language lookup, and
 * keeps the answer to the one paper question in PaperCheck.
 */
#include "zentorix/print/print_job.h"

#include <QFileInfo>
#include <algorithm>

namespace zentorix::print {

QString printJobName(const TextLookup& texts, const QString& currentPath) {
    QString name = currentPath.isEmpty() ? texts(StringId::UntitledDocument) : QFileInfo(currentPath).fileName();
    return texts(StringId::AppTitle) + QStringLiteral(" - ") + name;
}

PageFrame pageFrame(int widthUnits, int heightUnits) {
    PageFrame frame;
    frame.page = QRect(0, 0, widthUnits, heightUnits);
    int left = 8 * kUnit;
    int right = 4 * kUnit;
    int top = 4 * kLineHeight;
    int bottom = 3 * kLineHeight;
    // Clamped at zero so a tiny page gives an empty content rectangle, not a negative size: the
    // margins take 40 units across and 56 down, so a width of 50 would leave -10, which is stored
    // as 0.
    frame.content = QRect(left, top, std::max(0, widthUnits - left - right), std::max(0, heightUnits - top - bottom));
    return frame;
}

QString pageHeaderText(const TextLookup& texts, const QString& currentPath, int totalRows, int page) {
    // Joined, not formatted: a path may hold '%'.
    return texts(StringId::PrintHeaderFileCaption) + QStringLiteral(" : ") + currentPath + QLatin1Char('(') +
           texts(StringId::PrintHeaderEntriesCaption) + QStringLiteral(": ") + QString::number(totalRows) +
           QStringLiteral(")  ") + texts(StringId::PrintPageNumber).arg(page);
}

bool PaperCheck::switchToA4(bool paperIsA4Portrait) {
    // The question is skipped on A4 portrait paper. Once it has been answered, later calls return
    // false even after a Yes, so only the asking call switches the printer.
    if (paperIsA4Portrait || answer_) return false;
    core::PromptAnswer answer = prompt_.message(texts_(StringId::PaperNotA4PortraitQuestion),
                                                core::PromptButtons::YesNo, core::PromptIcon::Question);
    answer_ = answer == core::PromptAnswer::Yes;
    return *answer_;
}

}  // namespace zentorix::print

#pragma once

// The parts of a print job that need no widgets: its name, the page frame,
// the page header and the paper question.

#include <QRect>
#include <QString>
#include <optional>
#include <utility>

#include "zentorix/core/prompt.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::print {

// Printing measures in units of 1/96 inch at every resolution.
inline constexpr int kUnitsPerInch = 96;
inline constexpr int kUnit = 5;        // horizontal step
inline constexpr int kLineHeight = 8;  // one printed line
// The body of a page starts three lines below the content top: the header
// line and room under it.
inline constexpr int kBodyOffset = 3 * kLineHeight;

// The program's title, " - " and the file name, or the untitled text for an
// unnamed phonebook (empty path). A PDF printout is named after it.
QString printJobName(const TextLookup& texts, const QString& currentPath);

// The page's rectangles in units: the whole printable area, and the content
// inside the margins (top 4 lines, bottom 3 lines, left 8 units, right 4).
struct PageFrame {
    QRect page;
    QRect content;

    int bodyTop() const { return content.top() + kBodyOffset; }
    int bodyHeight() const { return content.height() - kBodyOffset; }
};
PageFrame pageFrame(int widthUnits, int heightUnits);

// The header line of page (1-based): the file path and the number of all
// listed rows, the same on every page.
QString pageHeaderText(const TextLookup& texts, const QString& currentPath, int totalRows, int page);

// Asks whether to print on A4 portrait when the paper is something else; a
// job asks at most once, however often its pages are laid out again.
class PaperCheck {
public:
    PaperCheck(core::Prompt& prompt, TextLookup texts) : prompt_(prompt), texts_(std::move(texts)) {}

    // True when the printer should be switched to A4 portrait now.
    bool switchToA4(bool paperIsA4Portrait);
    bool asked() const { return answer_.has_value(); }

private:
    core::Prompt& prompt_;
    TextLookup texts_;
    std::optional<bool> answer_;
};

}  // namespace zentorix::print

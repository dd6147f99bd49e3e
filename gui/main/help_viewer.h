#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <vector>

class QTextBrowser;

namespace zentorix::gui {

// The help pages of a language: <program directory>/help/ZNHELPJ for
// Japanese, ZNHELPE for every other language.
QString helpBookFolder(const QString& programDirectory, const QString& language);
// The page of a context id in a help book, or the book's index when the
// context has no page of its own.
QString helpPagePath(const QString& bookFolder, int contextId);

// Where a window of size goes so that it does not cover anchor: on the
// right of it when there is room on the screen (available), else on the
// left, else narrowed into the side with more room down to minimumWidth.
// Its top is the anchor's, moved up as far as the screen's bottom asks.
// When even that cannot leave the anchor uncovered, it stands at the
// screen's edge and ends above the areas of keepClear (the anchor's buttons)
// it would cover, on the side where at least minimumHeight is left; only
// when neither side allows that does it cover them.
QRect placeBeside(const QRect& anchor, const QSize& size, const QRect& available, int minimumWidth,
                  const std::vector<QRect>& keepClear = {}, int minimumHeight = 0);
// The screen areas of the visible buttons of a window.
std::vector<QRect> buttonAreas(const QWidget* window);

// A window of its own that shows the help pages, with links between them.
class HelpViewer : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 360;
    static constexpr int kMinimumHeight = 240;

    explicit HelpViewer(QWidget* parent = nullptr);
    void showPage(const QString& path);
    // Shows the help for a window. Asked from a modal dialog, it stays
    // usable while the dialog is open (a dialog blocks every other window)
    // and stands beside the dialog instead of over it.
    void showFor(QWidget* requester);
    QString shownPage() const { return shownPage_; }
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
    QString shownPage_;
};

}  // namespace zentorix::gui

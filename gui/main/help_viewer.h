#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace zentorix::gui {

// The help pages of a language: <program directory>/help/ZNHELPJ for
// Japanese, ZNHELPE for every other language.
QString helpBookFolder(const QString& programDirectory, const QString& language);
// The page of a context id in a help book, or the book's index when the
// context has no page of its own.
QString helpPagePath(const QString& bookFolder, int contextId);

// A window of its own that shows the help pages, with links between them.
class HelpViewer : public QDialog {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    void showPage(const QString& path);
    QString shownPage() const { return shownPage_; }
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
    QString shownPage_;
};

}  // namespace zentorix::gui
